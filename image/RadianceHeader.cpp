#include "image/RadianceHeader.h"

int SkipPictureHeader(FILE* stream) {
  // Only a newline at the start of a line ends the header, however long the
  // lines before it are.
  bool lineStart = true;
  for (;;) {
    const int c = getc_unlocked(stream);
    if (c == EOF) return -1;
    if (c == '\n') {
      if (lineStart) return 0;
      lineStart = true;
    } else {
      lineStart = false;
    }
  }
}
