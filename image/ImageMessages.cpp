/*
 * Routes messages through one replaceable function pointer; a null handler is swapped for the
 * stderr one, so the pointer is never null when ImageMessage calls it.
 */
#include "image/ImageMessages.h"

#include <cstdio>

namespace {
void StderrHandler(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
}
ImageMessageHandler g_handler = StderrHandler;
}  // namespace

ImageMessageHandler SetImageMessageHandler(ImageMessageHandler handler) {
  ImageMessageHandler old = g_handler;
  g_handler = handler ? handler : StderrHandler;
  return old;
}

void ImageMessage(const char* text, const char* caption) { g_handler(text, caption); }
