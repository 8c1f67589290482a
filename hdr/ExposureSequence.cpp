/*
 * Keeps a table of photographs with their exposure scales, from loading to the input of the merge.
 * Append puts a row at the end with its brightness key and does not sort, so SortByBrightness has
 * to follow before scales are worked out: PreviousScale, ApplyStep and MeasureSequenceScales all
 * relate a row to the one above it. Reads and writes of a scale go through the selected channel,
 * which leaves the other channels' scales alone. ResolveMergeExposures comes last, checks the
 * scales and hands out pointers into the rows.
 */
#include "hdr/ExposureSequence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hdr/Formatted.h"
#include "image/FileFormats.h"

namespace {

// Loading large photographs should cost little more than decoding them, so
// the key's sum takes eight bytes at a time: each word adds its bytes pairwise into
// four 16-bit lanes, which 128 words cannot overflow (2 × 255 × 128 < 2^16).
uint64_t SumBytes(const unsigned char* p, size_t n) {
  constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFull, kEvenLanes = 0x0000FFFF0000FFFFull;
  uint64_t total = 0;
  size_t i = 0;
  while (n - i >= 8) {
    // Each block ends after at most 128 words, so the lanes are emptied into total before they
    // could overflow. For n = 20 there is one block of 2 words, and the last 4 bytes are left to
    // the loop at the end.
    const size_t words = std::min<size_t>((n - i) / 8, 128);
    uint64_t lanes = 0;
    for (size_t w = 0; w < words; ++w, i += 8) {
      uint64_t v;
      // Copying through memcpy allows any alignment of p, and the byte order of the machine does
      // not matter because all eight bytes are only added up.
      std::memcpy(&v, p + i, 8);
      lanes += (v & kEvenBytes) + ((v >> 8) & kEvenBytes);
    }
    // Folds the four 16-bit lanes into two 32-bit ones; the next line adds those two as 64-bit
    // numbers.
    lanes = (lanes & kEvenLanes) + ((lanes >> 16) & kEvenLanes);
    total += (lanes & 0xFFFFFFFFull) + (lanes >> 32);
  }
  for (; i < n; ++i) total += p[i];
  return total;
}

}  // namespace

const SequenceTableStyle kCalibrationSequenceStyle = {
    {2.0f, float(std::pow(2.0, 0.5)), float(std::pow(2.0, 0.33333333333))}, false};
const SequenceTableStyle kAssemblySequenceStyle = {{2.0f, 4.0f, 8.0f}, true};

const SequenceColumn kSequenceColumns[7] = {
    {"源文件", 120},   {"实际.尺度", 80}, {"Abs.尺度", 80}, {"Rel. Stops", 80},
    {"Abs. Stops", 80}, {"Sort", 60},     {"Notes", 300},
};

float& SequenceImage::Scale(SequenceChannel channel) {
  switch (channel) {
    case RedChannel: return scaleRed;
    case GreenChannel: return scaleGreen;
    case BlueChannel: return scaleBlue;
    default: return scaleCommon;
  }
}

float SequenceImage::Scale(SequenceChannel channel) const {
  // The cast only lets both overloads share one switch; the scale is read and returned by value.
  return const_cast<SequenceImage*>(this)->Scale(channel);
}

double MeanByteValue(const ByteImage& image) {
  if (image.IsEmpty() || image.width <= 0 || image.height <= 0) return 0;
  const size_t rowBytes = size_t(image.width) * 3;
  uint64_t total = 0;
  for (int y = 0; y < image.height; ++y) total += SumBytes(image.rows[y], rowBytes);
  return double(total) / (double(rowBytes) * double(image.height));
}

std::string SequenceFileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Two keys that are both NaN give false either way round and so count as equal, as the stable
// sort's comparison requires. Such a key can come from typed text, since the number conversion
// accepts "nan".
bool SequenceKeyBefore(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

double SequenceNumber(const char* text) { return text ? std::atof(text) : 0.0; }

float CustomStepFactor(double stops) { return float(std::pow(2.0, stops)); }

bool ExposureSequence::AddFile(const std::string& path, SequenceLoadMessage* message) {
  auto record = std::make_unique<SequenceImage>();
  record->path = path;
  record->name = SequenceFileName(path);
  // The extension is the file name's, so a point in a folder's name is none.
  const size_t point = record->name.find_last_of('.');
  // For "a.b.jpg" the lookup gets "jpg", the text after the last point.
  const FileFormat* format =
      point == std::string::npos ? nullptr : FindByteFormatByExtension(record->name.c_str() + point + 1);
  if (!format) {
    if (message) *message = {"未知文件类型", path};
    return false;
  }
  // A photograph that did not load would only make the merge fail later with a
  // size mismatch that names no file; say which one now and add no row.
  if (!ReadByteFileFormat(*format, &record->image, path.c_str()) || record->image.IsEmpty()) {
    if (message) *message = {"无法读取图片文件", path};
    return false;
  }
  Append(std::move(record));
  return true;
}

void ExposureSequence::Append(std::unique_ptr<SequenceImage> image) {
  image->key = MeanByteValue(image->image);
  rows_.push_back(std::move(image));
}

void ExposureSequence::SortByBrightness() {
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const std::unique_ptr<SequenceImage>& a, const std::unique_ptr<SequenceImage>& b) {
                     return SequenceKeyBefore(a->key, b->key);
                   });
}

void ExposureSequence::Remove(int row) {
  if (row >= 0 && row < RowCount()) rows_.erase(rows_.begin() + row);
}

float ExposureSequence::Scale(int row) const { return Row(row).Scale(channel_); }

float ExposureSequence::PreviousScale(int row) const { return row > 0 ? Scale(row - 1) : 1.0f; }

void ExposureSequence::SetScale(int row, float scale) { Row(row).Scale(channel_) = scale; }

std::string ExposureSequence::CellText(int row, int column) const {
  if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return {};
  const SequenceImage& r = Row(row);
  const float cur = Scale(row);
  // With a scale of 8 below a row of 2, columns 1 to 4 read 4.0000, 8.0000, 2.0000 and 3.0000.
  const float rel = cur / PreviousScale(row);
  switch (column) {
    case kSequenceNameColumn: return r.name;
    case 1: return Formatted("%2.4f", double(rel));
    case 2: return Formatted("%2.4f", double(cur));
    case 3: return Formatted("%2.4f", std::log2(double(rel)));
    case 4: return Formatted("%2.4f", std::log2(double(cur)));
    case kSequenceKeyColumn: return Formatted("%2.2f", r.key);
    default: return r.notes;
  }
}

// Only this row's absolute scale is stored, so an edit also shifts the relative values shown in
// the row below. Typing 1 into column 3 under a row of scale 2 stores 2^1 × 2 = 4. Text that is no
// number stores a scale of 0 through columns 1 and 2, which ResolveMergeExposures refuses, but
// counts as 0 stops, a factor of 1, through columns 3 and 4.
bool ExposureSequence::CommitEdit(int row, int column, const char* text) {
  if (row < 0 || row >= RowCount() || !IsEditableColumn(column)) return false;
  const double x = SequenceNumber(text);
  const float prev = PreviousScale(row);
  switch (column) {
    case 1: SetScale(row, float(x) * prev); return false;
    case 2: SetScale(row, float(x)); return false;
    case 3: SetScale(row, float(std::pow(2.0, x)) * prev); return false;
    case 4: SetScale(row, float(std::pow(2.0, x))); return false;
    default: Row(row).key = x; return true;
  }
}

void ExposureSequence::ApplyStep(float step) {
  float scale = 1.0f;
  for (int row = 0; row < RowCount(); ++row) {
    SetScale(row, scale);
    // A step of 2 gives rows 1, 2, 4, 8.
    scale *= step;
  }
}

void MeasureSequenceScales(ExposureSequence& sequence, float lo, float hi, const float* red,
                           const float* green, const float* blue) {
  if (sequence.Empty()) return;
  sequence.SetScale(0, 1.0f);
  float scale = 1.0f;
  for (int row = 1; row < sequence.RowCount(); ++row) {
    float overlap = 0;
    const float ratio = MeasureExposureRatio(lo, hi, sequence.Row(row - 1).image, sequence.Row(row).image,
                                             red, green, blue, sequence.Channel(), &overlap);
    // Ratios of 2 and then 4 give the scales 1, 2 and 8. A ratio of 0 spoils every later row too,
    // as no further factor can bring the product back above 0.
    scale = ratio * scale;
    sequence.SetScale(row, scale);
    // No error estimate is made; the figure stays 1.
    sequence.Row(row).notes = Formatted("Overlap %1.2f%%; 错误 %1.2f", double(overlap) * 100, 1.0);
  }
}

bool ResolveMergeExposures(const ExposureSequence& sequence, std::vector<MergeExposure>* exposures,
                           std::string* message) {
  exposures->clear();
  if (sequence.Empty()) {
    *message = "没有图片：请先载入图片序列";
    return false;
  }
  const SequenceChannel channel = sequence.Channel();
  for (int row = 0; row < sequence.RowCount(); ++row) {
    const SequenceImage& r = sequence.Row(row);
    MergeExposure e;
    // This points into the row and copies no pixels, so the exposures are valid only while their
    // rows exist. Sorting moves just the owning pointers and keeps the addresses; Remove destroys
    // the image.
    e.image = &r.image;
    if (channel == AllChannels) {
      // With the common scale all three entries are equal, so a bad one is already caught at c = 0
      // and the message names no channel.
      e.scaleRed = e.scaleGreen = e.scaleBlue = r.scaleCommon;
    } else {
      e.scaleRed = r.scaleRed;
      e.scaleGreen = r.scaleGreen;
      e.scaleBlue = r.scaleBlue;
    }
    const float scales[3] = {e.scaleRed, e.scaleGreen, e.scaleBlue};
    static const char* const kChannelNames[3] = {"R", "G", "B"};
    for (int c = 0; c < 3; ++c) {
      if (std::isfinite(scales[c]) && scales[c] > 0) continue;
      // A failed measurement (ratio 0) or a typed value the merge cannot divide by.
      *message = Formatted("第 %d 行 (%s) 的%s尺度 %g 无效：尺度必须是大于 0 的有限数", row + 1, r.name.c_str(),
                        channel == AllChannels ? "" : kChannelNames[c], double(scales[c]));
      // Drops the rows collected so far, so that a caller never gets part of a sequence.
      exposures->clear();
      return false;
    }
    exposures->push_back(e);
  }
  return true;
}
