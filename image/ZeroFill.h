#pragma once
// Zeroing large stretches of a pixel block without touching them: the rows a
// short or damaged file leaves unread must read as black, yet clearing them
// with memset would make a few kilobytes of file cost the whole image in memory.
#include <cstddef>

// Sets bytes bytes from start to zero. Whole pages inside the range are handed
// back to the kernel, which maps zero pages on the next touch (private
// anonymous memory, which malloc's is); the ragged ends, small ranges and any
// page the kernel declines are cleared with memset.
void ZeroFill(void* start, size_t bytes);
