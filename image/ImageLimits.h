#pragma once
// One size check for every reader: sizes from files, dialogs, clipboard data and
// plug-ins are untrusted, so the byte count is formed in 64 bits and bounded
// before anything is allocated.
#include <cstdint>

// Largest width or height accepted anywhere.
constexpr int64_t kMaxImageDimension = int64_t(1) << 20;
// Largest single pixel allocation accepted anywhere (16 GiB).
constexpr uint64_t kMaxImageBytes = uint64_t(1) << 34;

// True when width and height are positive, within kMaxImageDimension, and
// width × height × bytesPerPixel fits kMaxImageBytes; the count goes to *bytes
// (when not null). False leaves *bytes alone.
bool ImageByteCount(int64_t width, int64_t height, int64_t bytesPerPixel, uint64_t* bytes = nullptr);
