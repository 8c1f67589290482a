// JPEG files through libjpeg; what is read and refused is in JpegFile.h.
// Writes baseline RGB: quality 95 from the float image, 75 from the 8-bit one.
#include "image/JpegFile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include <jpeglib.h>
#include <jerror.h>

#include "image/AtomicFile.h"
#include "image/ByteImage.h"
#include "image/FloatImage.h"
#include "image/GammaTable.h"
#include "image/ImageLimits.h"
#include "image/ZeroFill.h"
#include "image/ImageMessages.h"
#include "image/ParallelRows.h"
#include "image/RowBands.h"

namespace {

// libjpeg hands the exit a pointer to the manager, so the jump buffer rides
// right behind it in the same record.
struct JpegErrorRecord {
  jpeg_error_mgr manager;
  std::jmp_buf recovery;
  void (*emitMessage)(j_common_ptr, int) = nullptr;  // libjpeg's own
  bool dataEnded = false;  // the entropy-coded data ran out (end of file or a marker)
};

// libjpeg's own output prints to the terminal; a user must see the warning.
void JpegOutputMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  ImageMessage(text, "JPEG Error");
}

// Notes when the data behind the picture ends: libjpeg then goes on producing
// grey rows from nothing, which we neither want nor want to pay for.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
  JpegErrorRecord* record = reinterpret_cast<JpegErrorRecord*>(cinfo->err);
  if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER))
    record->dataEnded = true;
  record->emitMessage(cinfo, level);
}

void InstallErrorRecord(JpegErrorRecord* record, j_common_ptr cinfo) {
  cinfo->err = jpeg_std_error(&record->manager);
  record->manager.error_exit = JpegErrorExit;
  record->manager.output_message = JpegOutputMessage;
  record->emitMessage = record->manager.emit_message;
  record->manager.emit_message = JpegEmitMessage;
}

// A header may claim 65500 × 65500 pixels in a few bytes, and libjpeg happily
// decodes missing data as grey. A Huffman-coded scan spends at least one bit on
// every 8 × 8 block of its full-resolution component, so no file holds more than
// 512 pixels per byte. The flattest pictures libjpeg writes (one colour, 4096 ×
// 4096, quality 1 and 100 alike) hold 85 (grey) and 64 (colour) pixels per byte
// with the standard tables, 255 and 170 with optimised tables, 255 and 170
// progressive; the bound is the one-bit limit, which leaves other encoders'
// progressive files room. Arithmetic coding has no such floor (126 bytes for a
// one-colour picture of 4096 × 4096 or of 16384 × 16384), so those files are
// bounded by the image budget alone.
constexpr uint64_t kJpegPixelsPerFileByte = 512;

// Where the rows of a decoded picture go, top row first.
class JpegRowSink {
 public:
  virtual ~JpegRowSink() = default;
  // libjpeg's output size, before it decodes anything; false refuses the file
  // (path is for the budget's message).
  virtual bool Begin(const char* path, int width, int height) = 0;
  // Row y as width pixels of components (1: grey, 3: red, green, blue) bytes;
  // called for several rows at once on several threads.
  virtual void Row(int y, const unsigned char* pixels, int components) = 0;
  // The data ended before row y: rows y and after must read black.
  virtual void Missing(int y) = 0;
  // A fatal error after Begin: release what Begin took.
  virtual void Abandon() = 0;
};

// Row hand-overs throw nothing; what they might is dropped with the picture.
void WaitQuietly(BackgroundWork* background) {
  try {
    background->Wait();
  } catch (...) {
  }
}

// background converts one band while the next decodes; it is the caller's, so
// that it outlives a jump back to the recovery point, which waits for it.
bool DecodeJpegAlongside(const char* path, JpegRowSink* sink, BackgroundWork* background) {
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return false;
  struct stat info;
  const uint64_t fileBytes = fstat(fileno(file), &info) == 0 ? uint64_t(info.st_size) : 0;

  jpeg_decompress_struct cinfo;
  JpegErrorRecord error;
  InstallErrorRecord(&error, reinterpret_cast<j_common_ptr>(&cinfo));
  // Changed after setjmp and needed after the jump, so it must not live in a register.
  volatile bool begun = false;
  if (setjmp(error.recovery)) {
    WaitQuietly(background);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    if (begun) sink->Abandon();
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);

  bool usable = cinfo.out_color_space == JCS_RGB || cinfo.out_color_space == JCS_GRAYSCALE;
  if (usable) {
    // The size libjpeg will give, bounded and taken before jpeg_start_decompress:
    // for a progressive file that call already sizes and clears coefficient memory.
    jpeg_calc_output_dimensions(&cinfo);
    const uint64_t pixels = uint64_t(cinfo.output_width) * cinfo.output_height;
    usable = (cinfo.output_components == 1 || cinfo.output_components == 3) &&
             (cinfo.arith_code || pixels <= fileBytes * kJpegPixelsPerFileByte) &&
             sink->Begin(path, int(cinfo.output_width), int(cinfo.output_height));
    begun = usable;
  }
  if (usable) {
    const JDIMENSION width = cinfo.output_width, height = cinfo.output_height;
    jpeg_start_decompress(&cinfo);
    usable = cinfo.output_width == width && cinfo.output_height == height &&
             (cinfo.output_components == 1 || cinfo.output_components == 3);
  }
  if (!usable) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    if (begun) sink->Abandon();
    return false;
  }

  // A single-scan file decodes as it reads; a multi-scan one has read all its
  // data in jpeg_start_decompress, and what it lacked is already in its rows.
  const bool decodesAsItReads = !jpeg_has_multiple_scans(&cinfo);
  error.dataEnded = false;
  // Rows are decoded into a band of a few MiB; while the next band decodes, the
  // last one is handed over on several threads. Ended data is looked for after
  // every row.
  const int components = cinfo.output_components;
  const size_t rowBytes = size_t(cinfo.output_width) * size_t(components);
  const int band = row_bands_detail::BandRows(int(cinfo.output_height), rowBytes);
  const int minRows = row_bands_detail::MinRowsPerTask(rowBytes);
  JSAMPARRAY buffers[2];
  for (JSAMPARRAY& b : buffers)
    b = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, JDIMENSION(rowBytes),
                                   JDIMENSION(band));
  bool complete = true, stopped = false;
  for (int k = 0; !stopped && cinfo.output_scanline < cinfo.output_height; k ^= 1) {
    JSAMPARRAY lines = buffers[k];
    const int first = int(cinfo.output_scanline);
    int n = 0;
    while (n < band && cinfo.output_scanline < cinfo.output_height) {
      if (jpeg_read_scanlines(&cinfo, lines + n, 1) != 1) {
        stopped = true;
        break;
      }
      ++n;
      if (decodesAsItReads && error.dataEnded && cinfo.output_scanline < cinfo.output_height) {
        complete = false;
        stopped = true;
        break;
      }
    }
    // The band before this one was handed over from the other buffer.
    background->Wait();
    background->Start([sink, lines, first, n, components, minRows] {
      ParallelRows(n, minRows, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) sink->Row(first + i, lines[i], components);
      });
    });
  }
  background->Wait();
  if (!complete) sink->Missing(int(cinfo.output_scanline));
  // libjpeg refuses to finish a picture whose rows were not all taken.
  if (complete) jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return true;
}

bool DecodeJpeg(const char* path, JpegRowSink* sink) {
  BackgroundWork background;
  return DecodeJpegAlongside(path, sink, &background);
}

// The exchange buffer of ReadJpegRgb.
class RgbBufferSink : public JpegRowSink {
 public:
  unsigned char* pixels = nullptr;
  int width = 0, height = 0;
  bool Begin(const char* path, int w, int h) override {
    uint64_t bytes = 0;
    if (!ImageByteCountToOpen(path, w, h, 3, &bytes)) return false;
    // Zero pages: rows the data never reaches stay black without being written.
    pixels = static_cast<unsigned char*>(std::calloc(size_t(bytes), 1));
    width = w;
    height = h;
    return pixels != nullptr;
  }
  void Row(int y, const unsigned char* in, int components) override {
    unsigned char* out = pixels + size_t(y) * size_t(width) * 3;
    if (components == 3) {
      std::memcpy(out, in, size_t(width) * 3);
      return;
    }
    for (int x = 0; x < width; ++x, out += 3) out[0] = out[1] = out[2] = in[x];
  }
  void Missing(int) override {}
  void Abandon() override {
    std::free(pixels);
    pixels = nullptr;
  }
};

// Rows go straight through the curves into the float image.
class FloatImageSink : public JpegRowSink {
 public:
  FloatImageSink(FloatImage* image, const float* red, const float* green, const float* blue)
      : image_(image), red_(red), green_(green), blue_(blue) {}
  bool Begin(const char* path, int w, int h) override {
    if (!ImageByteCountToOpen(path, w, h, sizeof(FloatPixel))) return false;
    reused_ = image_->rows && image_->width == w && image_->height == h;
    image_->SetSize(w, h);
    return image_->rows != nullptr;
  }
  void Row(int y, const unsigned char* p, int components) override {
    FloatPixel* out = image_->rows[y];
    const int w = image_->width;
    if (components == 3) {
      for (int x = 0; x < w; ++x, p += 3) out[x] = FloatPixel(red_[p[0]], green_[p[1]], blue_[p[2]]);
      return;
    }
    for (int x = 0; x < w; ++x) out[x] = FloatPixel(red_[p[x]], green_[p[x]], blue_[p[x]]);
  }
  // A fresh block is black already; its untouched rows take no memory.
  void Missing(int y) override {
    if (reused_)
      ZeroFill(image_->rows[y], size_t(image_->height - y) * size_t(image_->width) * sizeof(FloatPixel));
  }
  void Abandon() override { image_->Free(); }

 private:
  FloatImage* image_;
  const float *red_, *green_, *blue_;
  bool reused_ = false;
};

// Rows go bottom up and blue first into the 8-bit image.
class ByteImageSink : public JpegRowSink {
 public:
  explicit ByteImageSink(ByteImage* image) : image_(image) {}
  bool Begin(const char* path, int w, int h) override {
    if (!ImageByteCountToOpen(path, w, h, 3)) return false;
    image_->Allocate(w, h);
    return image_->rows && image_->width == w && image_->height == h;
  }
  void Row(int y, const unsigned char* in, int components) override {
    unsigned char* out = image_->rows[image_->height - 1 - y];
    const int w = image_->width;
    if (components == 1) {
      for (int x = 0; x < w; ++x, out += 3) out[0] = out[1] = out[2] = in[x];
      return;
    }
    for (int x = 0; x < w; ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  void Missing(int y) override {
    for (; y < image_->height; ++y) std::memset(image_->rows[image_->height - 1 - y], 0, size_t(image_->width) * 3);
  }
  void Abandon() override { image_->Free(); }

 private:
  ByteImage* image_;
};

}  // namespace

void JpegErrorExit(jpeg_common_struct* cinfo) {
  JpegErrorRecord* record = reinterpret_cast<JpegErrorRecord*>(cinfo->err);
  std::longjmp(record->recovery, 1);
}

unsigned char* ReadJpegRgb(const char* path, int* width, int* height) {
  *width = *height = 0;
  RgbBufferSink sink;
  if (!DecodeJpeg(path, &sink)) return nullptr;
  *width = sink.width;
  *height = sink.height;
  return sink.pixels;
}

namespace {

// Where the rows of a picture to encode come from, top row first, red first.
class JpegRowSource {
 public:
  virtual ~JpegRowSource() = default;
  // Points rows[0 .. n) at rows first .. first + n − 1 (3 × width bytes each),
  // valid until the next call; false when they cannot be had.
  virtual bool Rows(int first, int n, JSAMPROW* rows) = 0;
};

// Threads that make a band: the conversion of a row costs about half of what
// libjpeg spends on it, so a few threads keep well ahead of the codec; more
// would only crowd the codec's own core, which is what the write waits for.
constexpr int kConversionThreads = 4;

// Rows made a band at a time on a few threads by make(y, rgb); while libjpeg
// encodes one band, the next is made alongside.
template <class Make>
class ConvertedRows : public JpegRowSource {
 public:
  ConvertedRows(int width, int height, const Make& make)
      : rowBytes_(size_t(width) * 3), height_(height), band_(row_bands_detail::BandRows(height, rowBytes_)),
        minRows_(std::max(row_bands_detail::MinRowsPerTask(rowBytes_),
                          std::max(1, band_ / kConversionThreads))),
        make_(make) {
    ready_ = static_cast<unsigned char*>(std::malloc(size_t(band_) * rowBytes_));
    spare_ = static_cast<unsigned char*>(std::malloc(size_t(band_) * rowBytes_));
  }
  ~ConvertedRows() override {
    WaitQuietly();
    std::free(ready_);
    std::free(spare_);
  }
  ConvertedRows(const ConvertedRows&) = delete;
  ConvertedRows& operator=(const ConvertedRows&) = delete;
  bool ok() const { return ready_ && spare_; }
  int band() const { return band_; }
  bool Rows(int first, int n, JSAMPROW* rows) override {
    if (pendingFirst_ == first) {
      WaitQuietly();
      std::swap(ready_, spare_);
    } else {
      Fill(ready_, first, n);
    }
    pendingFirst_ = -1;
    for (int i = 0; i < n; ++i) rows[i] = ready_ + size_t(i) * rowBytes_;
    const int next = first + n;
    if (next < height_) {
      pendingFirst_ = next;
      next_.Start([this, next] { Fill(spare_, next, std::min(band_, height_ - next)); });
    }
    return true;
  }

 private:
  void Fill(unsigned char* buffer, int first, int n) const {
    ParallelRows(n, minRows_, [&](int begin, int end) {
      for (int i = begin; i < end; ++i) make_(first + i, buffer + size_t(i) * rowBytes_);
    });
  }
  // make_ throws nothing.
  void WaitQuietly() {
    try {
      next_.Wait();
    } catch (...) {
    }
  }

  const size_t rowBytes_;
  const int height_;
  const int band_;
  const int minRows_;
  const Make& make_;
  unsigned char* ready_ = nullptr;
  unsigned char* spare_ = nullptr;
  int pendingFirst_ = -1;
  BackgroundWork next_;
};

// Rows of a packed buffer, in place.
class PackedRows : public JpegRowSource {
 public:
  PackedRows(const unsigned char* buffer, int width) : buffer_(buffer), rowBytes_(size_t(width) * 3) {}
  bool Rows(int first, int n, JSAMPROW* rows) override {
    for (int i = 0; i < n; ++i) rows[i] = const_cast<JSAMPROW>(buffer_ + size_t(first + i) * rowBytes_);
    return true;
  }

 private:
  const unsigned char* buffer_;
  const size_t rowBytes_;
};

constexpr size_t kStreamBufferBytes = size_t(1) << 20;

// Baseline RGB at the given quality, band rows handed to libjpeg at a time.
int EncodeJpeg(const char* path, int width, int height, int quality, JpegRowSource* source, int band) {
  if (width <= 0 || height <= 0 || band <= 0) return 0;
  JSAMPROW* rows = static_cast<JSAMPROW*>(std::malloc(sizeof(JSAMPROW) * size_t(band)));
  if (!rows) return 0;
  // Made before the recovery point: the jump must not skip its destructor.
  AtomicFile out(path);
  if (!out.ok()) {
    std::free(rows);
    return 0;
  }

  jpeg_compress_struct cinfo;
  JpegErrorRecord error;
  InstallErrorRecord(&error, reinterpret_cast<j_common_ptr>(&cinfo));
  if (setjmp(error.recovery)) {
    jpeg_destroy_compress(&cinfo);
    std::free(rows);
    return 0;
  }
  jpeg_create_compress(&cinfo);
  // libjpeg hands the stream 4 KiB at a time; a larger buffer saves most of
  // the system calls of a picture of many MiB.
  std::setvbuf(out.stream(), nullptr, _IOFBF, kStreamBufferBytes);
  jpeg_stdio_dest(&cinfo, out.stream());
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  bool made = true;
  while (made && cinfo.next_scanline < cinfo.image_height) {
    const int first = int(cinfo.next_scanline);
    const int n = std::min(band, height - first);
    made = source->Rows(first, n, rows);
    for (int done = 0; made && done < n;)
      done += int(jpeg_write_scanlines(&cinfo, rows + done, JDIMENSION(n - done)));
  }
  if (!made) {
    jpeg_destroy_compress(&cinfo);
    std::free(rows);
    return 0;
  }
  // Flushes and checks the stream; a short write ends in the error exit.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::free(rows);
  return out.commit() ? 1 : 0;
}

// Encodes the rows make(y, rgb) produces, converted on several threads.
template <class Make>
int EncodeConvertedJpeg(const char* path, int width, int height, int quality, const Make& make) {
  if (!ImageByteCount(width, height, 3)) return 0;
  ConvertedRows<Make> source(width, height, make);
  if (!source.ok()) return 0;
  return EncodeJpeg(path, width, height, quality, &source, source.band());
}

}  // namespace

int WriteJpegRgb(const char* path, const unsigned char* buffer, int width, int height, int colour,
                 int quality) {
  (void)colour;
  if (!buffer || width <= 0 || height <= 0) return 0;
  PackedRows source(buffer, width);
  return EncodeJpeg(path, width, height, quality, &source, std::min(height, 64));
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
  FloatImageSink sink(this, red, green, blue);
  return DecodeJpeg(path, &sink) ? 1 : 0;
}

int FloatImage::ReadJPEG(const char* path, float gamma) {
  SetGammaTable(gamma);
  return ReadJPEGWithCurves(path, GammaTable.value, GammaTable.value, GammaTable.value);
}

int FloatImage::WriteJPEG(const char* path, float exposure, float gamma) const {
  if (!rows || !ImageByteCount(width, height, 3)) return 0;
  unsigned char* table = static_cast<unsigned char*>(std::malloc(65536));
  if (!table) return 0;
  BuildFloatToByteTable(table, exposure, gamma);
  const auto make = [this, table](int y, unsigned char* rgb) { FloatRowToRgbBytes(table, rows[y], width, rgb); };
  const int result = EncodeConvertedJpeg(path, width, height, 95, make);
  std::free(table);
  return result;
}

int ByteImage::ReadJPEG(const char* path) {
  ByteImageSink sink(this);
  return DecodeJpeg(path, &sink) ? 1 : 0;
}

int ByteImage::WriteJPEG(const char* path) const {
  if (!rows) return 0;
  // The stored rows run bottom up, blue first; the file wants top down, red first.
  const auto make = [this](int y, unsigned char* rgb) {
    const unsigned char* in = rows[height - 1 - y];
    for (int x = 0; x < width; ++x, in += 3, rgb += 3) {
      rgb[0] = in[2];
      rgb[1] = in[1];
      rgb[2] = in[0];
    }
  };
  return EncodeConvertedJpeg(path, width, height, 75, make);
}
