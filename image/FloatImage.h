#pragma once
// The one in-memory image: three 32-bit float channels of linear light, row 0 at
// the top, all pixels in one block. Readers and writers of each file format are
// members declared here and defined in that format's own source file.
#include <cstdint>

#include "image/BitmapInfoHeader.h"

struct FloatPixel {
  float r, g, b;
  FloatPixel() = default;
  FloatPixel(float red, float green, float blue) : r(red), g(green), b(blue) {}
  double Luminance() const { return 0.299f * double(r) + 0.587f * double(g) + 0.114f * double(b); }
  void Scale(float s) {
    r = float(double(r) * s);
    g = float(double(g) * s);
    b = float(double(b) * s);
  }
};

class FloatImage {
 public:
  FloatPixel** rows = nullptr;
  int32_t width = 0;
  int32_t height = 0;

  FloatImage() = default;
  FloatImage(const FloatImage& source);
  FloatImage& operator=(const FloatImage& source);
  ~FloatImage();

  bool IsEmpty() const { return rows == nullptr; }
  FloatPixel* Pixels() const { return rows ? rows[0] : nullptr; }
  int64_t PixelCount() const { return int64_t(width) * height; }

  // Keeps the pixels when the size is unchanged; otherwise fresh black pixels,
  // whose memory is only taken as rows are written. Refuses negative, overflowing
  // or absurd sizes and sizes beyond the image budget (the image stays empty).
  void SetSize(int width, int height);
  void Free();
  void Swap(FloatImage& other);

  void SwapByteOrder();
  void ScaleChannels(float r, float g, float b);
  void Scale(float s);
  void Vignette(float inner, float outer);
  void SepiaTint(float r, float g, float b);
  void Rotate90();
  void Convolve(const FloatImage& kernel);
  void CopyRectTo(FloatImage& destination, int dstX, int dstY, int srcX, int srcY, int width,
                  int height) const;

  // Radiance RGBE (RadianceFile.cpp): 1 standard orientation, 2 any other, 0 failure.
  int ReadRadiance(const char* path);
  int WriteRadiance(const char* path) const;

  // PFM and headerless raw samples (PfmFile.cpp, RawFile.cpp).
  int ReadPFM(const char* path);
  int WritePFM(const char* path) const;
  int WriteRawFloat(const char* path) const;
  int ReadRaw8(const char* path, int width, int height, int rgb, float gamma, int headerBytes);
  int ReadRawS16(const char* path, int width, int height, int rgb, int swap, int headerBytes);
  int ReadRawU16(const char* path, int width, int height, int rgb, int swap, int headerBytes);
  int ReadRawS32(const char* path, int width, int height, int rgb, int swap, int headerBytes);
  int ReadRawU32(const char* path, int width, int height, int rgb, int swap, int headerBytes);
  int ReadRawFloat(const char* path, int width, int height, int rgb, int swap, int headerBytes);

  // BMP and packed bitmaps (BmpFile.cpp).
  int ReadBMPWithCurves(const char* path, const float* red, const float* green, const float* blue);
  int ReadBMP(const char* path, float gamma);
  int WriteBMP(const char* path, float exposure, float gamma) const;
  // packed: the 40-byte info header (little-endian), colour table and pixels in
  // one buffer of packedBytes bytes, as the clipboard hands it over.
  int FromDIBWithCurves(const unsigned char* packed, uint64_t packedBytes, const float* red,
                        const float* green, const float* blue);
  int FromDIB(const unsigned char* packed, uint64_t packedBytes, float gamma);

  // PPM (PpmFile.cpp).
  int ReadPPMWithCurves(const char* path, const float* red, const float* green, const float* blue);
  int ReadPPM(const char* path, float gamma);
  int WritePPM(const char* path, float exposure, float gamma) const;

  // JPEG (JpegFile.cpp).
  int ReadJPEGWithCurves(const char* path, const float* red, const float* green, const float* blue);
  int ReadJPEG(const char* path, float gamma);
  int WriteJPEG(const char* path, float exposure, float gamma) const;

  // TIFF (TiffFloatFile.cpp): 8-, 16- and 32-bit float, LogL and LogLuv readers;
  // the writer writes 32-bit float.
  int ReadTIFFWithCurves(const char* path, const float* red, const float* green, const float* blue);
  int ReadTIFF(const char* path, float gamma, int* bits);
  int WriteTIFF(const char* path) const;

  // Halving and doubling (FloatImageResize.cpp). Each builds its result in a new
  // image and swaps it in; an odd last column or row is dropped by the halvings,
  // which sum and leave the scaling to the caller. A result that cannot be
  // allocated leaves the image as it was and returns false.
  bool HalfSizeSum();
  bool HalfSizeXSum();
  bool HalfSizeYSum();
  // The same followed by Scale(scale), in one pass and with the same bits.
  bool HalfSizeSumScaled(float scale);
  bool HalfSizeXSumScaled(float scale);
  bool HalfSizeYSumScaled(float scale);
  bool DoubleSize();

  // Gaussian blur cascade (FloatImageBlur.cpp), in place. units = width²: twice
  // the variance per axis. Box sums and (1, 2, 1) passes keep their exact sums
  // in single precision; the passes' scaling is deferred to every sixth pass.
  // Rows and columns are split over threads with bit-identical results.
  void GaussianBlur(int units);
  void BoxBlur(int n);
  void BoxSumRows(int n);
  void BoxSumColumns(int n);
  void Blur121Rows();
  void Blur121Columns();

  // Sub-pixel refinement of an extremum found at the integer pixel (x, y)
  // (FloatImageExtremum.cpp): inside the image, each axis becomes the pixel's
  // centre plus the vertex offset of the parabola through the luminances of the
  // pixel and its two neighbours on that axis, 0 when the three give no parabola
  // (a zero denominator). On the outermost rows and columns both stay the
  // integers, without the half pixel.
  void RefineExtremumSubpixel(float& x, float& y) const;
};
