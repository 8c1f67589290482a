#pragma once
// One size check for every reader: sizes from files, dialogs, clipboard data and
// plug-ins are untrusted, so the byte count is formed in 64 bits and bounded
// before anything is allocated.
#include <cstdint>

// Largest width or height accepted anywhere.
constexpr int64_t kMaxImageDimension = int64_t(1) << 20;
// Largest single pixel allocation accepted anywhere (16 GiB).
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 34;

// The most bytes one image may take: half of the machine's physical memory, never
// more than kMaxImageBytes. A picture beyond it is refused rather than attempted,
// since attempting it would take the machine's memory from everything else.
uint64_t ImageByteBudget();
// Replaces the budget (tests and fuzzers lower it; 0 restores the default) and
// returns the previous one. Values above kMaxImageBytes are taken as that cap.
uint64_t SetImageByteBudget(uint64_t bytes);

// True when width and height are positive, within kMaxImageDimension, and
// width × height × bytesPerPixel fits the budget; the count goes to *bytes
// (when not null). False leaves *bytes alone.
bool ImageByteCount(int64_t width, int64_t height, int64_t bytesPerPixel, uint64_t* bytes = nullptr);

// ImageByteCount for a reader of the file at path: a size that is only refused
// for the bytes it needs is also shown to the user through ImageMessage as
// "<file name> is too large to open: <W> × <H> pixels need <N> GB".
bool ImageByteCountToOpen(const char* path, int64_t width, int64_t height, int64_t bytesPerPixel,
                          uint64_t* bytes = nullptr);
// How many pictures ImageByteCountToOpen has refused with its message on this
// thread: a caller compares it before and after a read, so that a refusal the
// user was already told of gets no second, vaguer message.
uint64_t ImageTooLargeRefusals();
