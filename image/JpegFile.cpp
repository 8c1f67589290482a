// JPEG files through libjpeg; what is read and refused is in JpegFile.h.
// Writes baseline RGB: quality 95 from the float image, 75 from the 8-bit one.
#include "image/JpegFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include <jpeglib.h>

#include "image/AtomicFile.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"
#include "image/GammaTable.h"
#include "image/ImageLimits.h"
#include "image/ImageMessages.h"

namespace {

// libjpeg hands the exit a pointer to the manager, so the jump buffer rides
// right behind it in the same record.
struct JpegErrorRecord {
  jpeg_error_mgr manager;
  std::jmp_buf recovery;
};

// libjpeg's own output prints to the terminal; a user must see the warning.
void JpegOutputMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  ImageMessage(text, "JPEG Error");
}

void InstallErrorRecord(JpegErrorRecord* record, j_common_ptr cinfo) {
  cinfo->err = jpeg_std_error(&record->manager);
  record->manager.error_exit = JpegErrorExit;
  record->manager.output_message = JpegOutputMessage;
}

// A header may claim 65500 × 65500 pixels in a few bytes, and libjpeg happily
// decodes missing data as grey. A Huffman-coded file spends at least one bit on
// every 8 × 8 block of its full-resolution component, so no real file holds
// more than 512 pixels per byte; twice that bounds what we allocate by what the
// file can hold. (Arithmetic-coded flat pictures could beat it; none are seen.)
constexpr uint64_t kJpegPixelsPerFileByte = 1024;

}  // namespace

void JpegErrorExit(jpeg_common_struct* cinfo) {
  JpegErrorRecord* record = reinterpret_cast<JpegErrorRecord*>(cinfo->err);
  std::longjmp(record->recovery, 1);
}

unsigned char* ReadJpegRgb(const char* path, int* width, int* height) {
  *width = *height = 0;
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return nullptr;
  struct stat info;
  const uint64_t fileBytes = fstat(fileno(file), &info) == 0 ? uint64_t(info.st_size) : 0;

  jpeg_decompress_struct cinfo;
  JpegErrorRecord error;
  InstallErrorRecord(&error, reinterpret_cast<j_common_ptr>(&cinfo));
  // Changed after setjmp and needed after the jump, so it must not live in a register.
  unsigned char* volatile buffer = nullptr;
  if (setjmp(error.recovery)) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    std::free(buffer);
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);

  bool usable = cinfo.out_color_space == JCS_RGB || cinfo.out_color_space == JCS_GRAYSCALE;
  uint64_t bytes = 0;
  usable = usable && ImageByteCount(cinfo.image_width, cinfo.image_height, 3, &bytes) &&
           uint64_t(cinfo.image_width) * cinfo.image_height <= fileBytes * kJpegPixelsPerFileByte;
  if (usable) {
    jpeg_start_decompress(&cinfo);
    usable = (cinfo.output_components == 1 || cinfo.output_components == 3) &&
             cinfo.output_width == cinfo.image_width && cinfo.output_height == cinfo.image_height;
  }
  unsigned char* pixels = nullptr;
  if (usable) {
    pixels = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
    buffer = pixels;
    usable = pixels != nullptr;
  }
  if (!usable) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return nullptr;
  }

  const size_t rowBytes = size_t(cinfo.output_width) * 3;
  const int components = cinfo.output_components;
  JSAMPARRAY line = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                               cinfo.output_width * JDIMENSION(components), 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    unsigned char* out = pixels + size_t(cinfo.output_scanline) * rowBytes;
    if (jpeg_read_scanlines(&cinfo, line, 1) != 1) break;
    const unsigned char* in = line[0];
    if (components == 3) {
      std::memcpy(out, in, rowBytes);
    } else {
      for (JDIMENSION x = 0; x < cinfo.output_width; ++x, out += 3) out[0] = out[1] = out[2] = in[x];
    }
  }
  const int decodedWidth = int(cinfo.output_width), decodedHeight = int(cinfo.output_height);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  *width = decodedWidth;
  *height = decodedHeight;
  return pixels;
}

int WriteJpegRgb(const char* path, const unsigned char* buffer, int width, int height, int colour,
                 int quality) {
  (void)colour;
  if (!buffer || width <= 0 || height <= 0) return 0;
  // Made before the recovery point: the jump must not skip its destructor.
  AtomicFile out(path);
  if (!out.ok()) return 0;

  jpeg_compress_struct cinfo;
  JpegErrorRecord error;
  InstallErrorRecord(&error, reinterpret_cast<j_common_ptr>(&cinfo));
  if (setjmp(error.recovery)) {
    jpeg_destroy_compress(&cinfo);
    return 0;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out.stream());
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t rowBytes = size_t(width) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(buffer + size_t(cinfo.next_scanline) * rowBytes);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Flushes and checks the stream; a short write ends in the error exit.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return out.commit() ? 1 : 0;
}

unsigned char* PackRows(const unsigned char* rows, int width, int stride, int height) {
  uint64_t bytes = 0;
  if (!rows || !ImageByteCount(width, height, 3, &bytes) || int64_t(stride) < 3 * int64_t(width))
    return nullptr;
  unsigned char* packed = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
  if (!packed) return nullptr;
  const size_t rowBytes = size_t(width) * 3;
  for (int y = 0; y < height; ++y)
    std::memcpy(packed + size_t(y) * rowBytes, rows + size_t(y) * size_t(stride), rowBytes);
  return packed;
}

int FlipRows(unsigned char* buffer, int rowBytes, int rowCount) {
  if (!buffer || rowBytes < 0 || rowCount < 0) return 0;
  if (rowBytes == 0 || rowCount < 2) return 1;
  unsigned char* spare = static_cast<unsigned char*>(std::malloc(size_t(rowBytes)));
  if (!spare) return 0;
  for (int top = 0, bottom = rowCount - 1; top < bottom; ++top, --bottom) {
    unsigned char* a = buffer + size_t(top) * size_t(rowBytes);
    unsigned char* b = buffer + size_t(bottom) * size_t(rowBytes);
    std::memcpy(spare, a, size_t(rowBytes));
    std::memcpy(a, b, size_t(rowBytes));
    std::memcpy(b, spare, size_t(rowBytes));
  }
  std::free(spare);
  return 1;
}

int SwapRedBlue(unsigned char* buffer, int width, int height) {
  if (!buffer || width < 0 || height < 0) return 0;
  unsigned char* p = buffer;
  for (int64_t i = 0, n = int64_t(width) * height; i < n; ++i, p += 3) {
    const unsigned char t = p[0];
    p[0] = p[2];
    p[2] = t;
  }
  return 1;
}

int FloatImage::ReadJPEGWithCurves(const char* path, const float* red, const float* green,
                                   const float* blue) {
  int w = 0, h = 0;
  unsigned char* rgb = ReadJpegRgb(path, &w, &h);
  if (!rgb) return 0;
  SetSize(w, h);
  if (!rows) {
    std::free(rgb);
    return 0;
  }
  const unsigned char* p = rgb;
  for (int y = 0; y < height; ++y) {
    FloatPixel* out = rows[y];
    for (int x = 0; x < width; ++x, p += 3) out[x] = FloatPixel(red[p[0]], green[p[1]], blue[p[2]]);
  }
  std::free(rgb);
  return 1;
}

int FloatImage::ReadJPEG(const char* path, float gamma) {
  SetGammaTable(gamma);
  return ReadJPEGWithCurves(path, GammaTable.value, GammaTable.value, GammaTable.value);
}

int FloatImage::WriteJPEG(const char* path, float exposure, float gamma) const {
  uint64_t bytes = 0;
  if (!rows || !ImageByteCount(width, height, 3, &bytes)) return 0;
  unsigned char* table = static_cast<unsigned char*>(std::malloc(65536));
  unsigned char* rgb = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
  int result = 0;
  if (table && rgb) {
    BuildFloatToByteTable(table, exposure, gamma);
    const size_t rowBytes = size_t(width) * 3;
    for (int y = 0; y < height; ++y) FloatRowToRgbBytes(table, rows[y], width, rgb + size_t(y) * rowBytes);
    result = WriteJpegRgb(path, rgb, width, height, 1, 95);
  }
  std::free(rgb);
  std::free(table);
  return result;
}

int ByteImage::ReadJPEG(const char* path) {
  int w = 0, h = 0;
  unsigned char* rgb = ReadJpegRgb(path, &w, &h);
  if (!rgb) return 0;
  Allocate(w, h);
  if (!rows || width != w || height != h) {
    std::free(rgb);
    return 0;
  }
  const size_t rowBytes = size_t(w) * 3;
  for (int y = 0; y < h; ++y) {
    const unsigned char* in = rgb + size_t(y) * rowBytes;
    unsigned char* out = rows[h - 1 - y];
    for (int x = 0; x < w; ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
    // The padding goes into BMP files and the clipboard; keep it defined.
    std::memset(out, 0, size_t(stride) - rowBytes);
  }
  std::free(rgb);
  return 1;
}

int ByteImage::WriteJPEG(const char* path) const {
  unsigned char* rgb = PackRows(Bits(), width, stride, height);
  if (!rgb) return 0;
  int result = 0;
  // The stored rows run bottom up, blue first; the file wants top down, red first.
  if (FlipRows(rgb, 3 * width, height) && SwapRedBlue(rgb, width, height))
    result = WriteJpegRgb(path, rgb, width, height, 1, 75);
  std::free(rgb);
  return result;
}
