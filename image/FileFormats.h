#pragma once
// The one table of file formats: which extensions name a format, how it is
// read and written, where it sits in the Save As chooser, and whether its
// pictures are 8-bit and so wait for a response curve after loading. Loading
// and saving by name, Save As, the plug-ins' temporary files and the
// exposure-sequence loaders all walk it; a new format is one more row.
#include <functional>

#include "image/ByteImage.h"
#include "image/FloatImage.h"

// The Save As chooser's codes; the order of its buttons is the dialog's own.
enum class SaveFormat {
  None = 0,
  Radiance = 1,
  FloatTiff = 2,
  Pfm = 3,
  RawFloat = 4,
  Flx = 5,
  Bmp = 6,
  Jpeg = 7,
  ByteTiff = 8,
  Ppm = 9,
  Tga = 10,
  Fim = 11,
};

// What a headerless float file does not say about itself.
struct RawFloatLayout {
  int width = 0, height = 0;
  int rgb = 1;        // nonzero: three channels; zero: one
  int swapBytes = 0;  // nonzero: the other byte order
};

struct LoadOptions {
  // 8-bit readers: with curves, byte value -> linear light by the three tables
  // (red, green, blue); otherwise by (i/255)^gamma.
  bool withCurves = false;
  float gamma = 0.0f;
  const float* curves[3] = {nullptr, nullptr, nullptr};
  // Asked for the layout of a headerless float file; false cancels the load.
  std::function<bool(RawFloatLayout*)> askRawLayout;
};

// The one shape of every reader in the table: nonzero on success. A reader
// that learns the size of the file's samples stores it in *bits (TIFF's gamma
// form does; the rest leave it). Writers return nonzero on success.
using FormatReader = int (*)(FloatImage* image, const char* path, const LoadOptions& options, int* bits);
using FormatWriter = int (*)(const FloatImage& image, const char* path);
// Writes the picture as shown on screen (8-bit formats only).
using DisplayWriter = int (*)(ByteImage& shown, const char* path);
// Reads the file's bytes into an 8-bit image, as the exposure sequences load
// their photographs.
using ByteReader = int (ByteImage::*)(const char* path);

struct FileFormat {
  // The names a file of this format ends in, compared without case; a row
  // with none is reached only through the Save As chooser.
  const char* extensions[2];
  // The reader (null: not read); for a format of 8-bit pictures its gamma form,
  // which sets the gamma table itself.
  FormatReader read;
  FormatReader readWithCurves;  // the curve form of an 8-bit format's reader; null for the rest
  FormatWriter write;          // null: not written from the float image
  SaveFormat saveFormat;       // None: not offered by Save As
  const char* saveAsExtension;  // the extension Save As proposes
  const char* saveAsFilter;     // the file dialog's filter for Save As
  DisplayWriter writeShown;    // non-null: Save As asks whether to write the display
  bool eightBit;               // its pictures are 8-bit and get the response-curve question
  // The exposure sequences' loader: the names it accepts for this format
  // (".jpeg" too, which opening by name does not know) and its reader; none
  // for the formats a sequence does not take.
  const char* byteExtensions[2];
  ByteReader readBytes;
};

// Every row, in the order extensions are compared.
const FileFormat* FileFormatsBegin();
const FileFormat* FileFormatsEnd();

// The row whose extensions hold ext (without the point); null when none does.
const FileFormat* FindFileFormatByExtension(const char* ext);
// The row whose byteExtensions hold ext; null when no sequence loader takes it.
const FileFormat* FindByteFormatByExtension(const char* ext);
constexpr SaveFormat kLastSaveFormat = SaveFormat::Fim;

// The row Save As offers under code; null for None and for codes out of range.
const FileFormat* FindFileFormat(SaveFormat code);

// The one read path of the table: path through the row's reader, its curve
// form when options ask for curves and the row has one, else its reader.
// Nonzero on success; *eightBit says whether the picture was 8-bit (always for
// the 8-bit rows, as the file says for TIFF), success or not.
// Every open of a picture the user names goes through these two (the second
// the row's 8-bit reader), under the read guard of image/SaveGuard.h: a shared
// lock for the read, and the message when an interrupted save left a backup.
int ReadFileFormat(const FileFormat& format, FloatImage* image, const char* path, const LoadOptions& options,
                   bool* eightBit);
int ReadByteFileFormat(const FileFormat& format, ByteImage* image, const char* path);
