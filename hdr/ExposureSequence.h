#pragma once
// The exposure-sequence table both sequence dialogs show: one row per 8-bit
// photograph with its four exposure scales and its brightness key, ordered
// darkest first, with the texts of its columns, the rules for editing a cell,
// the preset and custom exposure steps, and, for the assembly, the measured
// scales and the exposures handed to the merge. The dialogs keep their list
// control in step with it; everything here is tested without windows.
#include <memory>
#include <string>
#include <vector>

#include "hdr/HdrMerge.h"
#include "hdr/SequenceChannel.h"
#include "image/ByteImage.h"

// One row's record.
struct SequenceImage {
  std::string name;  // the path's text after its last separator
  std::string path;
  float scaleCommon = 1, scaleRed = 1, scaleGreen = 1, scaleBlue = 1;
  ByteImage image;
  double key = 0;     // mean channel byte: the order of the rows
  std::string notes;  // the assembly table's last column

  float& Scale(SequenceChannel channel);
  float Scale(SequenceChannel channel) const;
};

// The mean of every channel byte of every pixel (row padding not counted); 0
// for an empty image.
double MeanByteValue(const ByteImage& image);

// The file name of a path: its text after the last '/' or '\'.
std::string SequenceFileName(const std::string& path);

// Whether a row keyed a comes before one keyed b: ascending, and a key that
// is no number after every number, so that the order stays strict.
bool SequenceKeyBefore(double a, double b);

// How the two sequence tables differ.
struct SequenceTableStyle {
  float presetSteps[3];  // the factors of the three preset buttons
  bool notesColumn;      // the assembly's column 6, written only by Calculate
};
extern const SequenceTableStyle kCalibrationSequenceStyle;  // 1, 1/2 and 1/3 stop
extern const SequenceTableStyle kAssemblySequenceStyle;     // 1, 2 and 3 stops

struct SequenceColumn {
  const char* header;
  int width;  // pixels
};
constexpr int kSequenceNameColumn = 0, kSequenceKeyColumn = 5, kSequenceNotesColumn = 6;
extern const SequenceColumn kSequenceColumns[7];

// What a loader tells the user about a file it could not add.
struct SequenceLoadMessage {
  std::string text, caption;
};

// The number a cell, a limit or a prompt's text reads as: the C library's
// conversion, so text that is no number reads as 0.
double SequenceNumber(const char* text);

// The factor of a custom step of stops stops: 2^stops in single precision.
float CustomStepFactor(double stops);

class ExposureSequence {
 public:
  explicit ExposureSequence(const SequenceTableStyle& style) : style_(style) {}

  const SequenceTableStyle& Style() const { return style_; }
  int ColumnCount() const { return style_.notesColumn ? 7 : 6; }
  int RowCount() const { return int(rows_.size()); }
  bool Empty() const { return rows_.empty(); }
  SequenceImage& Row(int row) { return *rows_[size_t(row)]; }
  const SequenceImage& Row(int row) const { return *rows_[size_t(row)]; }

  SequenceChannel Channel() const { return channel_; }
  // Changes which scales the columns show and edits and steps change.
  void SetChannel(SequenceChannel channel) { channel_ = channel; }

  // Reads the file through the format table's 8-bit loaders and appends its
  // row. False, adding nothing, for an extension no loader takes ("未知文件类型"
  // under the path) and for a file that cannot be read (a message naming it).
  bool AddFile(const std::string& path, SequenceLoadMessage* message);
  // Appends a row made by the caller; its key is computed from its image.
  void Append(std::unique_ptr<SequenceImage> image);
  // Rows ascending by key, rows of equal keys in their earlier order.
  void SortByBrightness();
  void Remove(int row);

  // The selected channel's scale of the row, and of the row above (1 for row 0).
  float Scale(int row) const;
  float PreviousScale(int row) const;
  void SetScale(int row, float scale);

  // The text of a cell; empty for a row or column outside the table.
  std::string CellText(int row, int column) const;

  // Columns 1 to 5 take typed text; the name and the notes do not.
  bool IsEditableColumn(int column) const { return column >= 1 && column <= kSequenceKeyColumn; }
  // Applies the text typed into an editable cell to the row (relative or
  // absolute scale, in factors or stops, or the key). Returns true when the
  // key changed, so the rows must be sorted again.
  bool CommitEdit(int row, int column, const char* text);
  // The row Enter moves the editor to after an edit of row, or -1 on the last.
  int RowBelow(int row) const { return row + 1 < RowCount() ? row + 1 : -1; }

  // The selected channel's scales become step^row.
  void ApplyStep(float step);
  // Preset button 0, 1 or 2.
  void ApplyPreset(int preset) { ApplyStep(style_.presetSteps[preset]); }

 private:
  SequenceTableStyle style_;
  SequenceChannel channel_ = AllChannels;
  std::vector<std::unique_ptr<SequenceImage>> rows_;
};

// Calculate: row 0's scale of the selected channel becomes 1 and each later
// row's the running product of the measured ratios to its predecessor; the
// notes of rows 1 on say the overlap. Curves: red, green, blue.
void MeasureSequenceScales(ExposureSequence& sequence, float lo, float hi, const float* red,
                           const float* green, const float* blue);

// Generate: the exposures in table order with the scales the merge uses (the
// common scale for all three channels with channel 0, else each row's red,
// green and blue scales). False with *message set for an empty table or when a
// scale the merge would use is 0, negative or not finite (naming the row).
bool ResolveMergeExposures(const ExposureSequence& sequence, std::vector<MergeExposure>* exposures,
                           std::string* message);
