/*
 * Checks the table of photographs and exposure scales: its cell texts, edits, sorting and loading,
 * and the two steps that use the finished rows. SetChannel decides which scale the columns show
 * and which one presets, edits and measuring change. MeasureSequenceScales derives scales from the
 * images, building up from row 0, so the rows have to be sorted darkest first before it runs.
 * ResolveMergeExposures then turns the scales into input for AssembleHDR, or refuses them with a
 * message naming the row. Most sequences here are small uniform grey images, whose mean byte is
 * known beforehand.
 */
#include "hdr/ExposureSequence.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/GammaTable.h"
#include "tests/common/TestSupport.h"
#include "tests/hdr/SyntheticBracket.h"

namespace {

using synthetic::MakePhoto;
using synthetic::Rgb;

// Leaves the key unset. Rows built this way still show their grey value in column 5 once appended,
// so the key comes from the pixels and not from the caller.
std::unique_ptr<SequenceImage> GreyRow(const std::string& name, unsigned char value, int width = 4,
                                       int height = 3) {
  auto row = std::make_unique<SequenceImage>();
  row->name = row->path = name;
  auto photo = MakePhoto(width, height, [value](int, int) { return Rgb{value, value, value}; });
  row->image.Allocate(width, height);
  // Copies 3 × width bytes per row, which leaves out any padding at the end of a stored row.
  for (int y = 0; y < height; ++y)
    std::copy(photo->rows[y], photo->rows[y] + 3 * width, row->image.rows[y]);
  return row;
}

ExposureSequence Rows(int count, const SequenceTableStyle& style = kAssemblySequenceStyle) {
  ExposureSequence sequence(style);
  // Grey values 10, 20, 30 and so on put the rows in sorted order from the start; beyond 25 rows
  // the byte would wrap.
  for (int i = 0; i < count; ++i) sequence.Append(GreyRow("r" + std::to_string(i), (unsigned char)(10 * (i + 1))));
  return sequence;
}

// Column 1 is the scale relative to the row above and column 2 the scale itself; 3 and 4 are the
// base-2 logarithms of those two, in stops. A row at 4 below one at 2 reads 2, 4, 1, 2.
std::vector<std::string> Columns1To4(const ExposureSequence& s, int row) {
  return {s.CellText(row, 1), s.CellText(row, 2), s.CellText(row, 3), s.CellText(row, 4)};
}

// One gamma 2.2 table, which the tests pass for all three channels.
struct GammaCurves {
  float table[256];
  GammaCurves() { BuildGammaTable(2.2f, table); }
};

TEST(ExposureSequenceTest, OneStopPresetOnThreeRows) {
  for (const SequenceTableStyle* style : {&kCalibrationSequenceStyle, &kAssemblySequenceStyle}) {
    ExposureSequence s = Rows(3, *style);
    s.ApplyPreset(0);
    using V = std::vector<std::string>;
    EXPECT_EQ(Columns1To4(s, 0), (V{"1.0000", "1.0000", "0.0000", "0.0000"}));
    EXPECT_EQ(Columns1To4(s, 1), (V{"2.0000", "2.0000", "1.0000", "1.0000"}));
    EXPECT_EQ(Columns1To4(s, 2), (V{"2.0000", "4.0000", "1.0000", "2.0000"}));
    EXPECT_EQ(s.CellText(0, 0), "r0");
    EXPECT_EQ(s.CellText(2, 5), "30.00");
  }
  EXPECT_EQ(Rows(1, kCalibrationSequenceStyle).ColumnCount(), 6);
  EXPECT_EQ(Rows(1, kAssemblySequenceStyle).ColumnCount(), 7);
  EXPECT_EQ(Rows(1, kCalibrationSequenceStyle).CellText(0, 6), "");  // no notes column
}

TEST(ExposureSequenceTest, PresetAndCustomStepsOfEachTable) {
  // The same preset number means a different step in each table: 1, 1/2 and 1/3 stops for
  // calibration, but 1, 2 and 3 stops for assembly.
  struct Case {
    const SequenceTableStyle* style;
    int preset;
    double step;
  } cases[] = {
      {&kCalibrationSequenceStyle, 0, 2},   {&kCalibrationSequenceStyle, 1, std::pow(2.0, 0.5)},
      {&kCalibrationSequenceStyle, 2, std::pow(2.0, 0.33333333333)},
      {&kAssemblySequenceStyle, 0, 2},      {&kAssemblySequenceStyle, 1, 4},
      {&kAssemblySequenceStyle, 2, 8},
  };
  for (const Case& c : cases) {
    ExposureSequence s = Rows(4, *c.style);
    s.ApplyPreset(c.preset);
    // Row n is at step^n. The tolerance grows with it because float errors are relative: the
    // assembly table's last preset reaches 8³ = 512.
    for (int row = 0; row < 4; ++row) EXPECT_NEAR(s.Scale(row), std::pow(c.step, row), 1e-5 * std::pow(c.step, row));
  }
  ExposureSequence s = Rows(3);
  // A custom step is given in stops: 1.5 becomes 2^1.5, about 2.828, which puts row 2 at about 8.
  s.ApplyStep(CustomStepFactor(1.5));
  EXPECT_FLOAT_EQ(s.Scale(2), float(std::pow(2.0, 1.5)) * float(std::pow(2.0, 1.5)));
  EXPECT_EQ(s.CellText(2, 3), "1.5000");
}

TEST(ExposureSequenceTest, PresetsAndEditsActOnTheSelectedChannelOnly) {
  ExposureSequence s = Rows(3);
  s.SetChannel(GreenChannel);
  s.ApplyPreset(1);  // factor 4
  // Column 2 sets the scale itself, so green in row 2 goes from the preset's 16 to 5. Against the
  // 4 above it, that is the 1.2500 column 1 shows at the end.
  s.CommitEdit(2, 2, "5");
  for (int row = 0; row < 3; ++row) {
    const SequenceImage& r = s.Row(row);
    EXPECT_EQ(r.scaleCommon, 1.0f);
    EXPECT_EQ(r.scaleRed, 1.0f);
    EXPECT_EQ(r.scaleBlue, 1.0f);
  }
  EXPECT_EQ(s.Row(1).scaleGreen, 4.0f);
  EXPECT_EQ(s.Row(2).scaleGreen, 5.0f);
  EXPECT_EQ(s.CellText(2, 2), "5.0000");
  // The columns show the channel selected: back on all channels they read 1.
  s.SetChannel(AllChannels);
  EXPECT_EQ(s.CellText(2, 2), "1.0000");
  s.SetChannel(GreenChannel);
  EXPECT_EQ(s.CellText(2, 1), "1.2500");
}

TEST(ExposureSequenceTest, EditRulesOfEachColumn) {
  // Four rows at 1, 2, 4, 8; each case edits row 2 (the row above is at 2).
  struct Case {
    int column;
    const char* text;
    float scale;          // row 2's new scale
    const char* belowRel;  // row 3's column 1 afterwards
  } cases[] = {
      {1, "3", 6, "1.3333"},     {2, "3", 3, "2.6667"},    {3, "1", 4, "2.0000"},
      {3, "2", 8, "1.0000"},     {4, "1", 2, "4.0000"},    {2, "abc", 0, "inf"},
      {3, "-1", 1, "8.0000"},
  };
  // Column 1 multiplies the row above (3 × 2 = 6), column 2 sets the scale, column 3 adds stops to
  // the row above (2 × 2^1 = 4) and column 4 sets stops from 1 (2^1 = 2). Text that is no number
  // counts as 0, so row 3 then reads 8 / 0 = inf.
  for (const Case& c : cases) {
    ExposureSequence s = Rows(4);
    s.ApplyPreset(0);
    // Scale edits return false; an edit of the key in column 5 returns true, which tells the
    // caller that the order may have changed.
    EXPECT_FALSE(s.CommitEdit(2, c.column, c.text));
    EXPECT_FLOAT_EQ(s.Scale(2), c.scale) << c.column << " " << c.text;
    EXPECT_EQ(s.CellText(3, 1), c.belowRel) << c.column << " " << c.text;
    EXPECT_EQ(s.Scale(3), 8.0f);  // only relative columns of the row below change
  }
  // Row 0 is relative to 1.
  ExposureSequence s = Rows(2);
  s.CommitEdit(0, 3, "2");
  EXPECT_EQ(s.Scale(0), 4.0f);
  // Row 1 is still at 1, and against row 0's new 4 that is log2(1/4) = −2 stops.
  EXPECT_EQ(s.CellText(1, 3), "-2.0000");
  // The name and notes are not edited; Enter on the last row leads nowhere.
  EXPECT_FALSE(s.IsEditableColumn(0));
  EXPECT_FALSE(s.IsEditableColumn(6));
  EXPECT_FALSE(s.CommitEdit(0, 0, "x"));
  EXPECT_EQ(s.CellText(0, 0), "r0");
  EXPECT_EQ(s.RowBelow(0), 1);
  EXPECT_EQ(s.RowBelow(1), -1);
}

TEST(ExposureSequenceTest, KeyEditsSortStrictlyAndStably) {
  ExposureSequence s = Rows(4);  // keys 10, 20, 30, 40
  EXPECT_TRUE(s.CommitEdit(0, 5, "35"));
  // The keys are now 35, 20, 30 and 40, so r0 belongs between r2 and r3.
  s.SortByBrightness();
  EXPECT_EQ(s.Row(2).name, "r0");
  EXPECT_EQ(s.Row(3).name, "r3");
  // Equal keys keep their order, both ways round; a key that is no number goes last.
  s.CommitEdit(0, 5, "30");  // r1 now equals r2
  // Row numbers follow the sorted order: row 0 is now r1, while row 3 is still r3.
  s.CommitEdit(3, 5, "nan");
  s.SortByBrightness();
  std::vector<std::string> names;
  for (int i = 0; i < s.RowCount(); ++i) names.push_back(s.Row(i).name);
  EXPECT_EQ(names, (std::vector<std::string>{"r1", "r2", "r0", "r3"}));
  // Sorting a sorted table must change nothing; r1 and r2 share the key 30 and would show a swap.
  s.SortByBrightness();
  names.clear();
  for (int i = 0; i < s.RowCount(); ++i) names.push_back(s.Row(i).name);
  EXPECT_EQ(names, (std::vector<std::string>{"r1", "r2", "r0", "r3"}));
  // Placing NaN after the numbers and level with itself keeps this a strict weak ordering, which
  // the standard sorts require. A plain less-than would make NaN equivalent to both 1 and 2
  // although those two differ.
  EXPECT_TRUE(SequenceKeyBefore(1, std::nan("")));
  EXPECT_FALSE(SequenceKeyBefore(std::nan(""), 1));
  EXPECT_FALSE(SequenceKeyBefore(std::nan(""), std::nan("")));
  EXPECT_FALSE(SequenceKeyBefore(2, 2));
}

TEST(ExposureSequenceTest, RemovingRows) {
  ExposureSequence s = Rows(3);
  s.ApplyPreset(0);
  s.Remove(0);
  EXPECT_EQ(s.RowCount(), 2);
  EXPECT_EQ(s.Row(0).name, "r1");
  EXPECT_EQ(s.CellText(0, 1), "2.0000");  // now relative to 1
  s.Remove(5);                             // outside: nothing
  s.Remove(1);
  s.Remove(0);
  EXPECT_TRUE(s.Empty());
  // A row outside the table reads as empty text.
  EXPECT_EQ(s.CellText(0, 1), "");
}

TEST(ExposureSequenceTest, KeyIsTheMeanChannelByteWithoutPadding) {
  // Width 1: three bytes of pixel and one of padding per stored row.
  auto photo = MakePhoto(1, 2, [](int, int y) { return y == 0 ? Rgb{30, 60, 90} : Rgb{0, 0, 0}; });
  // The loop below writes to index 3, which lies inside the row only if it is padded to four
  // bytes.
  ASSERT_EQ(photo->stride, 4);
  for (int y = 0; y < 2; ++y) photo->rows[y][3] = 255;
  // The mean is (30 + 60 + 90 + 0 + 0 + 0) / 6 = 30; counting the two padding bytes of 255 would
  // give 86.25.
  EXPECT_DOUBLE_EQ(MeanByteValue(*photo), 30.0);
  // An image without pixels has the key 0 instead of a division by zero.
  EXPECT_EQ(MeanByteValue(ByteImage()), 0.0);
  EXPECT_EQ(SequenceFileName("/a/b.c/d.ppm"), "d.ppm");
  // Both kinds of slash separate folders, whatever platform the test runs on.
  EXPECT_EQ(SequenceFileName("C:\\x\\y.bmp"), "y.bmp");
  EXPECT_EQ(SequenceFileName("plain"), "plain");
}

// Files of every format the loader takes, at different brightness.
class SequenceFilesTest : public ::testing::Test {
 protected:
  static std::string Write(const std::string& name, unsigned char value) {
    // Green rises by one per column up to value + 7, so value must not exceed 248 or the byte
    // wraps.
    auto photo = MakePhoto(8, 6, [value](int x, int) { return Rgb{value, (unsigned char)(value + x), value}; });
    const std::string path = testsupport::TempPath(name);
    // The comparison is case-sensitive and JPEG is the fallback, so both "jpg" and "JPEG" reach
    // WriteJPEG.
    const std::string ext = name.substr(name.find_last_of('.') + 1);
    int ok = 0;
    if (ext == "ppm") ok = photo->WritePPM(path.c_str());
    else if (ext == "bmp") ok = photo->WriteBMP(path.c_str());
    else if (ext == "tif") ok = photo->WriteTIFF(path.c_str());
    else ok = photo->WriteJPEG(path.c_str());
    EXPECT_TRUE(ok) << name;
    return path;
  }
};

TEST_F(SequenceFilesTest, LoadsEachFormatAndShowsThemDarkestFirst) {
  const std::vector<std::string> paths = {Write("mid.tif", 120), Write("dark.ppm", 20), Write("bright.JPEG", 220),
                                          Write("dim.bmp", 60)};
  ExposureSequence s(kAssemblySequenceStyle);
  SequenceLoadMessage message;
  for (const std::string& p : paths) EXPECT_TRUE(s.AddFile(p, &message)) << p;
  s.SortByBrightness();
  ASSERT_EQ(s.RowCount(), 4);
  EXPECT_EQ(s.Row(0).name, "dark.ppm");
  EXPECT_EQ(s.Row(1).name, "dim.bmp");
  EXPECT_EQ(s.Row(2).name, "mid.tif");
  EXPECT_EQ(s.Row(3).name, "bright.JPEG");
  EXPECT_EQ(s.Row(0).path, paths[1]);
  // PPM is lossless, so this key can be checked to 1e-9; for the JPEG rows only the order is
  // tested.
  EXPECT_NEAR(s.Row(0).key, 20 + 3.5 / 3, 1e-9);  // green adds x, mean 3.5
  // A later load sorts with the rows already there.
  EXPECT_TRUE(s.AddFile(Write("darkest.jpg", 5), &message));
  s.SortByBrightness();
  EXPECT_EQ(s.Row(0).name, "darkest.jpg");
  EXPECT_EQ(s.Row(0).scaleCommon, 1.0f);
  EXPECT_EQ(s.Row(0).scaleBlue, 1.0f);
}

TEST_F(SequenceFilesTest, RefusedFilesGetAMessageNamingThemAndNoRow) {
  const std::string broken = testsupport::TempPath("broken.ppm");
  // The header promises 8 × 6 × 3 = 144 bytes of pixels and only five follow.
  ASSERT_TRUE(testsupport::WriteFileText(broken, "P6\n8 6\n255\nshort"));
  const std::string missing = testsupport::TempPath("missing.bmp");
  struct Case {
    std::string path, text;
  } cases[] = {
      {testsupport::TempPath("picture.png"), "未知文件类型"},
      {testsupport::TempPath("noextension"), "未知文件类型"},
      {testsupport::TempPath("float.hdr"), "未知文件类型"},  // not an 8-bit sequence format
      {broken, "无法读取图片文件"},
      {missing, "无法读取图片文件"},
  };
  ExposureSequence s(kCalibrationSequenceStyle);
  // The first three paths are never written here, yet their message differs from the one for
  // missing.bmp: the extension is judged before the file is read.
  for (const Case& c : cases) {
    SequenceLoadMessage message;
    EXPECT_FALSE(s.AddFile(c.path, &message)) << c.path;
    EXPECT_EQ(message.text, c.text);
    EXPECT_EQ(message.caption, c.path);
  }
  EXPECT_TRUE(s.Empty());
}

TEST(ExposureSequenceTest, CalculateOnIdenticalImages) {
  GammaCurves g;
  ExposureSequence s(kAssemblySequenceStyle);
  s.Append(GreyRow("a", 128));
  s.Append(GreyRow("b", 128));
  // Scales other than 1 show that measuring overwrites both rows, row 0 included.
  s.SetScale(0, 7);
  s.SetScale(1, 9);
  MeasureSequenceScales(s, 0.05f, 0.80f, g.table, g.table, g.table);
  EXPECT_EQ(s.Scale(0), 1.0f);
  EXPECT_EQ(s.Scale(1), 1.0f);
  EXPECT_EQ(s.CellText(1, 6), "Overlap 100.00%; 错误 1.00");
  EXPECT_EQ(s.CellText(0, 6), "");  // row 0 is never measured
}

TEST(ExposureSequenceTest, CalculateOnOneChannelAndAFailedPair) {
  GammaCurves g;
  ExposureSequence s(kAssemblySequenceStyle);
  s.Append(GreyRow("a", 100));
  s.Append(GreyRow("b", 100));
  s.Append(GreyRow("c", 255));  // saturated: no pair qualifies
  s.Append(GreyRow("d", 255));
  s.SetChannel(RedChannel);
  MeasureSequenceScales(s, 0.05f, 0.80f, g.table, g.table, g.table);
  EXPECT_EQ(s.Row(1).scaleRed, 1.0f);
  // A pair without usable pixels gives a step of 0, and each scale is the running product of the
  // steps: 1 × 1 × 0 = 0.
  EXPECT_EQ(s.Row(2).scaleRed, 0.0f);
  EXPECT_EQ(s.Row(3).scaleRed, 0.0f);  // the product stays 0
  // The failed pair still gets its note, with an overlap of 0.
  EXPECT_EQ(s.CellText(2, 6), "Overlap 0.00%; 错误 1.00");
  EXPECT_EQ(s.CellText(3, 4), "-inf");
  // Measuring writes to the selected channel only, so the common and green scales keep their 1.
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(s.Row(row).scaleCommon, 1.0f);
    EXPECT_EQ(s.Row(row).scaleGreen, 1.0f);
  }
  // Generate refuses the 0, naming the first row the merge cannot use.
  std::vector<MergeExposure> exposures;
  std::string message;
  EXPECT_FALSE(ResolveMergeExposures(s, &exposures, &message));
  // Messages count rows from 1, so row index 2 appears as 3.
  EXPECT_NE(message.find("第 3 行 (c)"), std::string::npos) << message;
  // A refusal leaves no exposures behind, not even those of the two usable rows before the bad
  // one.
  EXPECT_TRUE(exposures.empty());
}

TEST(ExposureSequenceTest, GenerateResolvesScalesByTheSelectedChannel) {
  ExposureSequence s = Rows(2);
  SequenceImage& r = s.Row(1);
  r.scaleCommon = 2;
  r.scaleRed = 3;
  r.scaleGreen = 5;
  r.scaleBlue = 7;
  std::vector<MergeExposure> e;
  std::string message;
  ASSERT_TRUE(ResolveMergeExposures(s, &e, &message));
  ASSERT_EQ(e.size(), 2u);
  // The exposure points to the row's own image, so the row must outlive it.
  EXPECT_EQ(e[1].image, &r.image);
  EXPECT_EQ(e[1].scaleRed, 2.0f);
  EXPECT_EQ(e[1].scaleGreen, 2.0f);
  EXPECT_EQ(e[1].scaleBlue, 2.0f);
  // Selecting a single channel switches the merge to all three separate scales; which channel it
  // is makes no difference.
  for (SequenceChannel c : {RedChannel, GreenChannel, BlueChannel}) {
    s.SetChannel(c);
    ASSERT_TRUE(ResolveMergeExposures(s, &e, &message));
    EXPECT_EQ(e[1].scaleRed, 3.0f);
    EXPECT_EQ(e[1].scaleGreen, 5.0f);
    EXPECT_EQ(e[1].scaleBlue, 7.0f);
  }
}

TEST(ExposureSequenceTest, GenerateRefusesScalesTheMergeCannotUse) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    SequenceChannel channel;
    float common, red, green, blue;
    bool accepted;
  } cases[] = {
      {AllChannels, 0, 1, 1, 1, false},     {AllChannels, -2, 1, 1, 1, false},
      {AllChannels, inf, 1, 1, 1, false},   {AllChannels, std::nanf(""), 1, 1, 1, false},
      {AllChannels, 2, 0, -1, inf, true},   // the per-channel scales are not used
      {BlueChannel, 0, 1, 1, 1, true},      // nor the common one
      {RedChannel, 1, 1, 0, 1, false},      // green is used with any single channel
      {GreenChannel, 1, 1, 1, -0.5f, false},
  };
  for (const Case& c : cases) {
    // Row 0 keeps its scales of 1, so a refusal must name the second row.
    ExposureSequence s = Rows(2);
    s.Row(1).scaleCommon = c.common;
    s.Row(1).scaleRed = c.red;
    s.Row(1).scaleGreen = c.green;
    s.Row(1).scaleBlue = c.blue;
    s.SetChannel(c.channel);
    std::vector<MergeExposure> e;
    std::string message;
    EXPECT_EQ(ResolveMergeExposures(s, &e, &message), c.accepted) << c.channel << " " << c.common;
    if (!c.accepted) {
      EXPECT_NE(message.find("第 2 行 (r1)"), std::string::npos) << message;
    }
  }
  ExposureSequence empty(kAssemblySequenceStyle);
  std::vector<MergeExposure> e;
  std::string message;
  // An empty table is refused too, with a message although there is no row to name.
  EXPECT_FALSE(ResolveMergeExposures(empty, &e, &message));
  EXPECT_FALSE(message.empty());
}

TEST(ExposureSequenceTest, CalculateThenGenerateOfASyntheticBracket) {
  synthetic::Response gamma[3];
  synthetic::PowerLaws(2.2, 2.2, 2.2, gamma);
  synthetic::Bracket bracket = synthetic::MakeBracket(64, 48, 5, gamma, 0.0);
  ExposureSequence s(kAssemblySequenceStyle);
  // Loaded brightest first; the sort puts them right.
  for (int k = 4; k >= 0; --k) {
    auto row = std::make_unique<SequenceImage>();
    row->name = "e" + std::to_string(k);
    const ByteImage& p = *bracket.photos[size_t(k)];
    row->image.Allocate(p.width, p.height);
    // Whole strides are copied, so both images need the same stride; 64 pixels take 192 bytes.
    for (int y = 0; y < p.height; ++y) std::copy(p.rows[y], p.rows[y] + p.stride, row->image.rows[y]);
    s.Append(std::move(row));
  }
  // Sorting has to come first: measuring puts row 0 at 1, and the true scales start from the
  // darkest photograph.
  s.SortByBrightness();
  GammaCurves g;
  MeasureSequenceScales(s, 0.05f, 0.80f, g.table, g.table, g.table);
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(s.Row(row).name, "e" + std::to_string(row));
    // The measured scales are products of up to four steps, so errors add up along the rows; the
    // last must still be within 1 %.
    EXPECT_NEAR(s.Scale(row) / bracket.scales[size_t(row)], 1.0, 0.01) << row;
  }
  std::vector<MergeExposure> e;
  std::string message;
  ASSERT_TRUE(ResolveMergeExposures(s, &e, &message));
  FloatImage fromTable, direct;
  ASSERT_EQ(AssembleHDR(e.data(), int(e.size()), g.table, g.table, g.table, fromTable), HdrMergeResult::Success);
  std::vector<MergeExposure> truth;
  for (int k = 0; k < 5; ++k) {
    MergeExposure x;
    x.image = bracket.pointers[size_t(k)];
    x.scaleRed = x.scaleGreen = x.scaleBlue = bracket.scales[size_t(k)];
    truth.push_back(x);
  }
  // Pixels and curves are those of the first merge, so a difference can come only from the scales.
  ASSERT_EQ(AssembleHDR(truth.data(), 5, g.table, g.table, g.table, direct), HdrMergeResult::Success);
  ASSERT_EQ(fromTable.width, 64);
  ASSERT_EQ(fromTable.height, 48);
  // The measured steps give the merge of the true steps, to the measurement's error.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_NEAR(fromTable.rows[y][x].g, direct.rows[y][x].g, 0.01 * direct.rows[y][x].g + 1e-6) << x << "," << y;
}

}  // namespace
