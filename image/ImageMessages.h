#pragma once
// The image library has no GUI. The few messages it must show a user (libjpeg's
// warnings, libtiff's errors and warnings) go through one callback that the
// application points at its message box; by default they go to stderr.

using ImageMessageHandler = void (*)(const char* text, const char* caption);

// Installs handler (null restores the stderr default); returns the previous one.
ImageMessageHandler SetImageMessageHandler(ImageMessageHandler handler);

// Shows text under caption through the current handler.
void ImageMessage(const char* text, const char* caption);
