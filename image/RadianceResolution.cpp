/*
 * Turns the text line after a picture's header into a scanline length, a scanline count and
 * orientation flags. The parser finds both axes and their sizes; the axis named first then decides
 * which size is the count.
 */
#include "image/RadianceResolution.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The number right after a letter, as atoi would read it, or -1 when there is
// none or it does not fit an int.
long NumberAfter(const char* letter) {
  // strtol never clears errno, so a stale ERANGE would reject a good number.
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(letter + 1, &end, 10);
  if (end == letter + 1 || errno == ERANGE || n > INT_MAX || n < INT_MIN) return -1;
  return n;
}

}  // namespace

int ParseResolutionString(ResolutionRecord* record, const char* text) {
  if (!text) return 0;
  const char* x = std::strrchr(text, 'X');
  const char* y = std::strrchr(text, 'Y');
  if (!x || !y) return 0;
  int flags = 0;
  if (y < x) flags |= kResolutionYMajor;
  if (x > text && x[-1] == '-') flags |= kResolutionXDecreasing;
  if (y > text && y[-1] == '-') flags |= kResolutionYDecreasing;
  const long xres = NumberAfter(x);
  const long yres = NumberAfter(y);
  if (xres <= 0 || yres <= 0) return 0;
  // Written only once both sizes pass, so a failed parse leaves the record untouched.
  record->flags = flags;
  record->xResolution = int(xres);
  record->yResolution = int(yres);
  return 1;
}

int ReadResolutionLine(int* scanlineLength, int* scanlineCount, FILE* stream) {
  char line[32];
  if (!std::fgets(line, sizeof line, stream)) return -1;
  ResolutionRecord r;
  if (!ParseResolutionString(&r, line)) return -1;
  // "+X 768 -Y 512" names X first: 768 scanlines of 512 pixels, flags 2.
  if (r.flags & kResolutionYMajor) {
    *scanlineLength = r.xResolution;
    *scanlineCount = r.yResolution;
  } else {
    *scanlineLength = r.yResolution;
    *scanlineCount = r.xResolution;
  }
  // 0 is a valid result ("+X 768 +Y 512"), so only a negative one means failure.
  return r.flags;
}
