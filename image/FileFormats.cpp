/*
 * Adapts codecs with differing signatures and success codes to the function-pointer shapes of one
 * constant table, then looks rows up in it and reads through them. A lookup by extension or by
 * Save As code walks the rows and returns a pointer into the table, or null. The caller hands that
 * row to one of the two read functions, which takes a read guard on the path before calling the
 * row's reader. Null fields in a row mark what its format does not support, so they must be tested
 * before use. Nothing here keeps state between calls.
 */
#include "image/FileFormats.h"

#include <iterator>
#include <strings.h>

#include "image/FimFile.h"
#include "image/FlxFile.h"
#include "image/SaveGuard.h"
#include "image/TgaFile.h"
#include "image/TimFile.h"

namespace {

// 8-bit writers from the float image use the default display: exposure 1, gamma 2.2.
constexpr float kDefaultExposure = 1.0f, kDefaultGamma = 2.2f;

// Readers, one line each; the choice between an 8-bit reader's gamma form and
// its curve form is ReadFileFormat's.
int ReadRadiance(FloatImage* image, const char* path, const LoadOptions&, int*) { return image->ReadRadiance(path); }
int ReadPfm(FloatImage* image, const char* path, const LoadOptions&, int*) { return image->ReadPFM(path); }
// The FIM codec reports success as 0.
int ReadFim(FloatImage* image, const char* path, const LoadOptions&, int*) { return ReadFimImage(image, path) == 0; }
int ReadFlx(FloatImage* image, const char* path, const LoadOptions&, int*) { return ReadFLX(path, image); }
// The layout is asked for while ReadFileFormat already holds its read guard on the path. Layout
// fields the callback leaves alone keep their defaults: three channels and no byte swap, but a
// width and height of 0.
int ReadRawFloat(FloatImage* image, const char* path, const LoadOptions& options, int*) {
  RawFloatLayout layout;
  // The empty test comes first because calling an empty std::function throws.
  if (!options.askRawLayout || !options.askRawLayout(&layout)) return 0;
  return image->ReadRawFloat(path, layout.width, layout.height, layout.rgb, layout.swapBytes, 0);
}
// This is the one adapter that passes bits on. A reported 8 makes ReadFileFormat call the picture
// 8-bit although the TIFF row's own flag is false.
int ReadTiff(FloatImage* image, const char* path, const LoadOptions& o, int* bits) {
  return image->ReadTIFF(path, o.gamma, bits);
}
// Chosen only when withCurves is set. The three pointers start out null and are passed on as they
// are, so whoever sets the flag must set all three.
int ReadTiffCurves(FloatImage* image, const char* path, const LoadOptions& o, int*) {
  return image->ReadTIFFWithCurves(path, o.curves[0], o.curves[1], o.curves[2]);
}
// LoadOptions starts gamma at 0, and (i/255)^0 is 1 for every byte value, so the caller has to set
// it. With 2.2, byte 128 becomes about 0.22.
int ReadBmp(FloatImage* image, const char* path, const LoadOptions& o, int*) { return image->ReadBMP(path, o.gamma); }
int ReadBmpCurves(FloatImage* image, const char* path, const LoadOptions& o, int*) {
  return image->ReadBMPWithCurves(path, o.curves[0], o.curves[1], o.curves[2]);
}
int ReadPpm(FloatImage* image, const char* path, const LoadOptions& o, int*) { return image->ReadPPM(path, o.gamma); }
int ReadPpmCurves(FloatImage* image, const char* path, const LoadOptions& o, int*) {
  return image->ReadPPMWithCurves(path, o.curves[0], o.curves[1], o.curves[2]);
}
int ReadJpeg(FloatImage* image, const char* path, const LoadOptions& o, int*) { return image->ReadJPEG(path, o.gamma); }
int ReadJpegCurves(FloatImage* image, const char* path, const LoadOptions& o, int*) {
  return image->ReadJPEGWithCurves(path, o.curves[0], o.curves[1], o.curves[2]);
}
int ReadTga(FloatImage* image, const char* path, const LoadOptions& o, int*) { return LoadTGA(path, image, o.gamma); }
int ReadTgaCurves(FloatImage* image, const char* path, const LoadOptions& o, int*) {
  return LoadTGAWithCurves(path, image, o.curves[0], o.curves[1], o.curves[2]);
}
int ReadTimFile(FloatImage* image, const char* path, const LoadOptions& o, int*) { return ReadTim(path, image, o.gamma); }
int ReadTimCurves(FloatImage* image, const char* path, const LoadOptions& o, int*) {
  return ReadTimWithCurves(path, image, o.curves[0], o.curves[1], o.curves[2]);
}

int WriteRadiance(const FloatImage& image, const char* path) { return image.WriteRadiance(path); }
int WritePfm(const FloatImage& image, const char* path) { return image.WritePFM(path); }
// Turned round as in ReadFim: the codec's 0 becomes 1 and any other code becomes 0, since callers
// take nonzero as success.
int WriteFim(const FloatImage& image, const char* path) { return WriteFimImage(&image, path) == 0 ? 1 : 0; }
int WriteFlx(const FloatImage& image, const char* path) { return WriteFLX(path, &image); }
int WriteRawFloat(const FloatImage& image, const char* path) { return image.WriteRawFloat(path); }
int WriteFloatTiff(const FloatImage& image, const char* path) { return image.WriteTIFF(path); }
// Converts with the fixed defaults, whatever exposure or gamma is on view; WriteShownBmp is the
// way to save the picture as displayed.
int WriteBmp(const FloatImage& image, const char* path) {
  return image.WriteBMP(path, kDefaultExposure, kDefaultGamma);
}
int WritePpm(const FloatImage& image, const char* path) {
  return image.WritePPM(path, kDefaultExposure, kDefaultGamma);
}
int WriteJpeg(const FloatImage& image, const char* path) {
  return image.WriteJPEG(path, kDefaultExposure, kDefaultGamma);
}
int WriteTga(const FloatImage& image, const char* path) {
  return SaveTGA(path, &image, kDefaultExposure, kDefaultGamma);
}

// The shown image already holds display bytes, so these writers take no exposure or gamma.
int WriteShownBmp(ByteImage& shown, const char* path) { return shown.WriteBMP(path); }
int WriteShownJpeg(ByteImage& shown, const char* path) { return shown.WriteJPEG(path); }
int WriteShownTiff(ByteImage& shown, const char* path) { return shown.WriteTIFF(path); }
int WriteShownPpm(ByteImage& shown, const char* path) { return shown.WritePPM(path); }

// Extensions are distinct, so the first match is the only one.
const FileFormat kFileFormats[] = {
    {{"hdr", "pic"}, ReadRadiance, nullptr, WriteRadiance, SaveFormat::Radiance, "hdr",
     "Radiance 文件 (*.hdr, *.pic)|*.hdr;*.pic|所有文件  (*.*)|*.*||", nullptr, false,
     {nullptr, nullptr}, nullptr},
    {{"pfm", nullptr}, ReadPfm, nullptr, WritePfm, SaveFormat::Pfm, "pfm",
     "Portable Floatmap 文件 (*.pfm)|*.pfm|所有文件  (*.*)|*.*||", nullptr, false,
     {nullptr, nullptr}, nullptr},
    {{"fim", nullptr}, ReadFim, nullptr, WriteFim, SaveFormat::Fim, "fim", "FIM 文件 (*.fim)|*.fim|所有文件 (*.*)|*.*||",
     nullptr, false, {nullptr, nullptr}, nullptr},
    {{"flx", nullptr}, ReadFlx, nullptr, WriteFlx, SaveFormat::Flx, "flx", "FLX 文件 (*.flx)|*.flx|所有文件  (*.*)|*.*||",
     nullptr, false, {nullptr, nullptr}, nullptr},
    // Save As proposes ".raw", which loading and saving by name do not know.
    {{"float", nullptr}, ReadRawFloat, nullptr, WriteRawFloat, SaveFormat::RawFloat, "raw",
     "Raw Binary 文件 (*.raw, *.float)|*.raw;*.float|所有文件  (*.*)|*.*||", nullptr, false,
     {nullptr, nullptr}, nullptr},
    // Float or 8-bit, as the file says; saving by name writes floats.
    {{"tif", "tiff"}, ReadTiff, ReadTiffCurves, WriteFloatTiff, SaveFormat::FloatTiff, "tif",
     "HDR TIFF 文件 (*.tif, *.tiff)|*.tif;*.tiff|所有文件  (*.*)|*.*||", nullptr, false,
     {"tif", "tiff"}, &ByteImage::ReadTIFF},
    {{"bmp", nullptr}, ReadBmp, ReadBmpCurves, WriteBmp, SaveFormat::Bmp, "bmp",
     "Windows BMP 文件 (*.bmp)|*.bmp|所有文件  (*.*)|*.*||", WriteShownBmp, true,
     {"bmp", nullptr}, &ByteImage::ReadBMP},
    {{"ppm", nullptr}, ReadPpm, ReadPpmCurves, WritePpm, SaveFormat::Ppm, "ppm",
     "Portable Pixmap 文件 (*.ppm)|*.ppm|所有文件  (*.*)|*.*||", WriteShownPpm, true,
     {"ppm", nullptr}, &ByteImage::ReadPPM},
    {{"jpg", nullptr}, ReadJpeg, ReadJpegCurves, WriteJpeg, SaveFormat::Jpeg, "jpg",
     "JPEG 文件 (*.jpg, *.jpeg)|*.jpg;*.jpeg|所有文件  (*.*)|*.*||", WriteShownJpeg, true,
     {"jpg", "jpeg"}, &ByteImage::ReadJPEG},
    // Save As writes Targa from the float image without asking.
    {{"tga", nullptr}, ReadTga, ReadTgaCurves, WriteTga, SaveFormat::Tga, "tga", "Targa 文件 (*.tga)|*.tga|所有文件  (*.*)|*.*||",
     nullptr, true, {nullptr, nullptr}, nullptr},
    {{"tim", nullptr}, ReadTimFile, ReadTimCurves, nullptr, SaveFormat::None, nullptr, nullptr, nullptr, true,
     {nullptr, nullptr}, nullptr},
    // 8-bit TIFF is written only from the display image; declining the
    // question leaves nothing to write, and the save fails.
    {{nullptr, nullptr}, nullptr, nullptr, nullptr, SaveFormat::ByteTiff, "tif",
     "LDR TIFF 文件 (*.tif, *.tiff)|*.tif;*.tiff|所有文件  (*.*)|*.*||", WriteShownTiff, true,
     {nullptr, nullptr}, nullptr},
};

}  // namespace

// Forms a half-open range with FileFormatsEnd. It includes the TIM row, which has no writer, and
// the last row, which has no extensions and no reader.
const FileFormat* FileFormatsBegin() { return std::begin(kFileFormats); }
const FileFormat* FileFormatsEnd() { return std::end(kFileFormats); }

int ReadFileFormat(const FileFormat& format, FloatImage* image, const char* path, const LoadOptions& options,
                   bool* eightBit) {
  // Needs a name: an unnamed temporary would be destroyed at the end of this statement, before the
  // reader opens the file.
  const ReadGuard guard(path);
  // With curves asked for, "tif" gets ReadTiffCurves, while "hdr" has no curve form and falls back
  // to ReadRadiance. The last row has neither, so reader is null and the result is 0.
  const FormatReader reader = options.withCurves && format.readWithCurves ? format.readWithCurves : format.read;
  // Starts at 0 because readers other than ReadTiff leave it alone, and then the row's flag alone
  // decides: true for BMP, false for PFM.
  int bits = 0;
  const int result = reader ? reader(image, path, options, &bits) : 0;
  *eightBit = format.eightBit || bits == 8;
  return result;
}

// ext must not be null and carries no point: "HDR" finds the Radiance row, ".hdr" finds nothing.
// Unused name slots are null and must be skipped, as strcasecmp needs two real strings.
const FileFormat* FindFileFormatByExtension(const char* ext) {
  for (const FileFormat& f : kFileFormats)
    for (const char* name : f.extensions)
      if (name && strcasecmp(ext, name) == 0) return &f;
  return nullptr;
}

// "jpeg" finds the JPEG row here but nothing in FindFileFormatByExtension. Testing readBytes as
// well means a returned row can go straight to ReadByteFileFormat.
const FileFormat* FindByteFormatByExtension(const char* ext) {
  for (const FileFormat& f : kFileFormats)
    for (const char* name : f.byteExtensions)
      if (name && f.readBytes && strcasecmp(ext, name) == 0) return &f;
  return nullptr;
}

const FileFormat* FindFileFormat(SaveFormat code) {
  // The TIM row carries None, so without this test None would return it.
  if (code == SaveFormat::None) return nullptr;
  // Compares codes instead of indexing, since the rows are not in code order: Fim is 11 but sits
  // third.
  for (const FileFormat& f : kFileFormats)
    if (f.saveFormat == code) return &f;
  return nullptr;
}

int ReadByteFileFormat(const FileFormat& format, ByteImage* image, const char* path) {
  const ReadGuard guard(path);
  // readBytes is called without a null test, unlike the reader in ReadFileFormat, so the row must
  // have one. The parentheses are required because a call binds tighter than ->*.
  return (image->*format.readBytes)(path);
}
