#pragma once
// The arithmetic of the picture exchanges with other programs: the part of the
// display image that Copy takes, the packed bitmap it hands over, the check of
// a bitmap that Paste receives, and the merge of the pixels an external
// editor changed back into the floating-point image.
#include <cstdint>
#include <vector>

#include "app/viewmodel/ViewGeometry.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"
#include "image/SelectionCorners.h"

// The selection corners' rectangle (right and bottom one past the last pixel)
// clipped to a picture of width × height; empty when nothing remains, also
// when x1 < x0 or y1 < y0.
ViewRect CopyRectangle(const SelectionCorners& corners, int width, int height);

// The packed bitmap (40-byte header, then the rows bottom first, each padded
// to 4 bytes) of the part r of display, in the orientation of the screen;
// empty when r is empty or no memory could be had.
std::vector<unsigned char> PackedBitmapOfRect(const ByteImage& display, const ViewRect& r);

// Whether a packed bitmap of length bytes is one the paste converts: its
// header is read only when the length holds one; the rows are checked against
// the length by FloatImage::FromDIB, which reads nothing when they do not fit.
enum class PastedBitmap { Usable, Damaged, UnsupportedDepth };
PastedBitmap CheckPastedBitmap(const unsigned char* packed, uint64_t length);
extern const char kPasteDamagedMessage[];
extern const char kPasteDepthMessage[];

// The external editor's messages that are followed by a file's full path.
extern const char kEditWriteMessage[];       // a temporary file could not be written
extern const char kEditUnreadableMessage[];  // the edited file could not be read back
extern const char kEditSizeMessage[];        // the edited file has another size
extern const char kEditFolderMessage[];      // no private temporary folder could be made

// Every position where edited and reference differ in any channel takes the
// edited pixel divided by exposure; the others keep their values exactly.
// All three must have one size (false, and nothing changes, otherwise).
bool MergeEditedPixels(FloatImage* image, const FloatImage& edited, const FloatImage& reference,
                       float exposure);
