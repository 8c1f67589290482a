/*
 * The tests parse a usage text with ParsePluginUsage, pair its options with row values by
 * position, and compare the argument list that BuildPluginCommand returns. Small helpers build one
 * kind of row value each and leave the other fields at their defaults, which stand for an
 * untouched row. Nothing is started and no file is written: image rows only yield a path and the
 * image meant for it. Comparing whole vectors also catches an argument that was split, merged or
 * added.
 */
#include "plugins/PluginArguments.h"

#include <gtest/gtest.h>

#include "image/FloatImage.h"

namespace {

using Args = std::vector<std::string>;

PluginRowValue Checked() {
  PluginRowValue v;
  v.checked = true;
  return v;
}
PluginRowValue Text(const std::string& text) {
  PluginRowValue v;
  v.text = text;
  return v;
}
// Index 0 is the untouched state of a list or image row, so a real choice starts at 1. The image
// is held as a plain pointer and must outlive the command built from it.
PluginRowValue Selected(int index, const FloatImage* image = nullptr) {
  PluginRowValue v;
  v.selectedIndex = index;
  v.image = image;
  return v;
}

PluginViewArea Area(int width, int height) {
  PluginViewArea area;
  area.width = width;
  area.height = height;
  return area;
}

// Both files, a checked flag -v and a float row -e holding 2.0.
TEST(PluginArguments, ExampleGivesFilesThenOptionsInRowOrder) {
  const PluginUsage usage = ParsePluginUsage(
      "Tone map\nUSAGE: tonemap [input.pfm] [output.pfm]\nOPTIONS:\n-v Verbose\n-e[f=1.5] Exposure\n\n");
  const PluginCommand command = BuildPluginCommand(usage, {Checked(), Text("2.0")}, Area(4, 4), "");
  // Files come before options whatever the rows hold. An empty folder gives bare file names,
  // without a leading slash.
  EXPECT_EQ(command.arguments, (Args{"LumivexTempOutFile.pfm", "LumivexTempInFile.pfm", "-v", "-e2.0"}));
  EXPECT_TRUE(command.imageFiles.empty());

  const PluginCommand inFolder = BuildPluginCommand(usage, {Checked(), Text("2.0")}, Area(4, 4), "/tmp/run");
  EXPECT_EQ(inFolder.arguments,
            (Args{"/tmp/run/LumivexTempOutFile.pfm", "/tmp/run/LumivexTempInFile.pfm", "-v", "-e2.0"}));
}

// Rows left as they are pass nothing: empty edits (whatever their default),
// unchecked boxes, the first item of a list.
TEST(PluginArguments, UntouchedRowsPassNothing) {
  const PluginUsage usage = ParsePluginUsage(
      "T\nUSAGE: p\nOPTIONS:\n-e[f=1.5] E\n-i[input=a.pfm] I\n-v V\n-m{fast|slow} M\n-img[p] P\n-r[sel] R\n\n");
  ASSERT_EQ(usage.options.size(), 6u);
  // Six default rows and no rows at all must give the same result, so a row list shorter than the
  // options is allowed.
  EXPECT_TRUE(BuildPluginCommand(usage, std::vector<PluginRowValue>(6), Area(8, 8), "").arguments.empty());
  EXPECT_TRUE(BuildPluginCommand(usage, {}, Area(8, 8), "").arguments.empty());

  // A typed 1.5 is passed even though it equals the default: what counts is that the edit is not
  // empty. Index 1 picks "slow", the second item, and the unselected 8 by 8 view becomes 0,0,7,7.
  const PluginCommand chosen =
      BuildPluginCommand(usage, {Text("1.5"), Text("b c.pfm"), Checked(), Selected(1), Selected(0), Checked()},
                         Area(8, 8), "");
  EXPECT_EQ(chosen.arguments, (Args{"-e1.5", "-ib c.pfm", "-v", "-mslow", "-r0,0,7,7"}));
}

TEST(PluginArguments, ImageRowsAreNumberedPerRun) {
  const PluginUsage usage = ParsePluginUsage("T\nUSAGE: p\nOPTIONS:\n-a[p] A\n-b[p] B\n-c[p] C\n\n");
  FloatImage first, second;
  const PluginCommand command =
      BuildPluginCommand(usage, {Selected(2, &second), Selected(0), Selected(2, &second)}, Area(1, 1), "/d");
  // Numbers go to rows that pass an image, not to row positions: -b is skipped and uses none, so
  // -c gets 001. The same image chosen twice still gets two files.
  EXPECT_EQ(command.arguments, (Args{"-a/d/LumivexTempOutFile000.pfm", "-c/d/LumivexTempOutFile001.pfm"}));
  ASSERT_EQ(command.imageFiles.size(), 2u);
  EXPECT_EQ(command.imageFiles[0].path, "/d/LumivexTempOutFile000.pfm");
  EXPECT_EQ(command.imageFiles[1].path, "/d/LumivexTempOutFile001.pfm");
  EXPECT_EQ(command.imageFiles[0].image, &second);
  EXPECT_EQ(command.imageFiles[1].image, &second);
}

TEST(PluginArguments, SelectionRow) {
  PluginViewArea area = Area(640, 480);
  // Corners are inclusive, so a width of 640 ends at 639. Without a selection the whole view is
  // used.
  EXPECT_EQ(PluginSelectionText(area), "0,0,639,479");
  area.hasSelection = true;
  area.x0 = 10, area.y0 = 20, area.x1 = 30, area.y1 = 40;
  EXPECT_EQ(PluginSelectionText(area), "10,20,30,40");
  const PluginUsage usage = ParsePluginUsage("T\nUSAGE: p\nOPTIONS:\n-r[sel] R\n\n");
  EXPECT_EQ(BuildPluginCommand(usage, {Checked()}, area, "").arguments, (Args{"-r10,20,30,40"}));
}

// Quotes, backslashes and blanks in a value stay inside its one argument.
TEST(PluginArguments, ValuesAreNeverSplitOrMerged) {
  const PluginUsage usage = ParsePluginUsage("T\nUSAGE: p\nOPTIONS:\n-s[s] S\n-t[s] T\n-c{a b|\"q\" \\x} C\n\n");
  const std::string hostile = "\"; rm -rf x; \"";
  const PluginCommand command =
      BuildPluginCommand(usage, {Text(hostile), Text("a\\\" b\\"), Selected(1)}, Area(1, 1), "");
  // Each value is glued to its option name and passed on as it stands, with no quoting added or
  // removed. The list is split at the bar only, so its second item keeps its quotes, blank and
  // backslash.
  EXPECT_EQ(command.arguments, (Args{"-s" + hostile, "-ta\\\" b\\", "-c\"q\" \\x"}));
}

// A flag without a name put only a blank on the command line.
TEST(PluginArguments, NamelessFlagPassesNothing) {
  const PluginUsage usage = ParsePluginUsage("T\nUSAGE: p\nOPTIONS:\nlonely\n\n");
  // The nameless line still counts as an option with a row; it is the command builder that leaves
  // it out.
  ASSERT_EQ(usage.options.size(), 1u);
  EXPECT_TRUE(BuildPluginCommand(usage, {Checked()}, Area(1, 1), "").arguments.empty());
}

}  // namespace
