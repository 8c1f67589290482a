/*
 * Checks the parser for a plug-in's usage text, from the text alone and without starting a
 * program. Most of the grammar is in one table of texts with the flags and option rows expected
 * from them, which a single test walks through. Separate tests cover the length limit, the report
 * of the OPTIONS line and the splitting of a choice list. The table is built at start-up from the
 * helpers above it, so their order in the file matters.
 */
#include "plugins/PluginUsage.h"

#include <gtest/gtest.h>

namespace {

using K = PluginOptionKind;

// The expected fields of one PluginOption. Rows are compared by position, so they must stand in
// the order of the option lines.
struct Row {
  K kind;
  std::string name, description, defaultValue, bracketText;
};

// The first member is only a label, shown with a failure to tell which text was being parsed.
struct UsageCase {
  const char* what;
  std::string text;
  bool takesInput, producesOutput;
  std::vector<Row> rows;
};

// The title line is needed, as a USAGE line is not found when it comes first. The text stops right
// after the OPTIONS line, so whatever a case appends is read as option lines.
std::string Head(const std::string& usage = "USAGE: p") { return "Title\n" + usage + "\nOPTIONS:\n"; }

// Made by count, because a literal holding just a NUL would be appended as an empty string. It
// must be defined before the table, which uses it during initialization.
const std::string kNul(1, '\0');

// In "-e[f=1.5] Exposure" the name is what stands before the bracket, the bracket text is "f=1.5",
// its first letter makes the row a Float, the default follows the "=" and the rest is the
// description. Only Int, Float, String and the two file kinds keep a default: "int=3" gives 3,
// while "p=x" and "set=1" give none. An unknown bracket such as "x=1" falls back to a Flag but
// keeps its bracket text. The empty line that closes most texts ends the options.
const UsageCase kCases[] = {
    {"the example: both files and one float row", "Tone map\nUSAGE: tonemap [input.pfm] [output.pfm]\nOPTIONS:\n-e[f=1.5] Exposure\n\n",
     true, true, {{K::Float, "-e", "Exposure", "1.5", "f=1.5"}}},
    {"choice list", Head() + "-mode{fast|slow|best} Speed\n\n", false, false,
     {{K::ChoiceList, "-mode", "Speed", "", "fast|slow|best"}}},
    {"plain flag", Head() + "-v Verbose output\n\n", false, false, {{K::Flag, "-v", "Verbose output", "", ""}}},
    {"'=' after '[' is a flag without default", Head() + "-v[=1]\n\n", false, false, {{K::Flag, "-v", "", "", "=1"}}},
    {"a blank before the bracket makes a flag", Head() + "-e [f]\n\n", false, false, {{K::Flag, "-e", "[f]", "", ""}}},
    {"no blank, tab or bracket: empty name", Head() + "verbose\n\n", false, false, {{K::Flag, "", "verbose", "", ""}}},
    {"a tab separates too, white space is trimmed", Head() + "  \t-e\t[f]  \n\n", false, false,
     {{K::Flag, "-e", "[f]", "", ""}}},
    {"CR LF: a lone CR is a row; only a bare newline ends the options",
     "T\r\nUSAGE: p\r\nOPTIONS:\r\n-v Verbose\r\n\r\n-w[f=2]\tWidth\r\n\n", false, false,
     {{K::Flag, "-v", "Verbose", "", ""}, {K::Flag, "", "", "", ""}, {K::Float, "-w", "Width", "2", "f=2"}}},
    {"USAGE on the first line is not found", "USAGE: p [input.pfm]\nOPTIONS:\n-v V\n\n", false, false, {}},
    {"no OPTIONS line: no rows and no files", "T\nUSAGE: p [input.pfm] [output.pfm]\n-v V\n\n", false, false, {}},
    {"no USAGE line", "T\nOPTIONS:\n-v V\n\n", false, false, {}},
    {"OPTION is compared over six characters", "T\nUSAGE: p\nOPTIONAL:\n-v V\n\n", false, false,
     {{K::Flag, "-v", "V", "", ""}}},
    {"the usage block ends before OPTIONS", "T\nUSAGE: p\n  [output.pfm] more\nOPTIONS:\n-x [input.pfm]\n\n", false,
     true, {{K::Flag, "-x", "[input.pfm]", "", ""}}},
    {"a last line without newline is not read", Head() + "-v V\n-w W", false, false, {{K::Flag, "-v", "V", "", ""}}},
    // The help field shows the text up to its first NUL; the rows come from what it shows.
    {"a NUL ends the text: the line after it is not read", Head() + "-v V\n" + kNul + "-w W\n\n", false, false,
     {{K::Flag, "-v", "V", "", ""}}},
    {"a NUL in the usage block hides the files and the options", "T\nUSAGE: p" + kNul + " [input.pfm]\nOPTIONS:\n-v V\n\n",
     false, false, {}},
    {"the letters decide: s with e third is a selection", Head() + "-n[set=1] N\n-s[string=a] S\n\n", false, false,
     {{K::Selection, "-n", "N", "", "set=1"}, {K::String, "-s", "S", "a", "string=a"}}},
    {"bracket kinds and which keep a default",
     Head() + "-a[int=3] A\n-b[i=3] B\n-c[input=a.pfm] C\n-d[o=result.pfm] D\n-e[p=x] E\n-f[sel] F\n"
              "-g[s=abc def] G\n-h[str] H\n-i[x=1] I\n-j[] J\n-k[f]\n-l{a||b|} L\n-m[f=1\n\n",
     false, false,
     {{K::Int, "-a", "A", "3", "int=3"},
      {K::Flag, "-b", "B", "", "i=3"},
      {K::InputFile, "-c", "C", "a.pfm", "input=a.pfm"},
      {K::OutputFile, "-d", "D", "result.pfm", "o=result.pfm"},
      {K::Image, "-e", "E", "", "p=x"},
      {K::Selection, "-f", "F", "", "sel"},
      {K::String, "-g", "G", "abc def", "s=abc def"},
      {K::String, "-h", "H", "", "str"},
      {K::Flag, "-i", "I", "", "x=1"},
      {K::Flag, "-j", "J", "", ""},
      {K::Float, "-k", "", "", "f"},
      {K::ChoiceList, "-l", "L", "", "a||b|"},
      {K::Float, "-m", "", "1", "f=1"}}},
};

TEST(PluginUsage, GrammarCases) {
  for (const UsageCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const PluginUsage usage = ParsePluginUsage(c.text);
    EXPECT_EQ(usage.takesInput, c.takesInput);
    EXPECT_EQ(usage.producesOutput, c.producesOutput);
    // Stops this test on a wrong count, since the loop below indexes both lists by the expected
    // one.
    ASSERT_EQ(usage.options.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      SCOPED_TRACE("row " + std::to_string(i));
      const PluginOption& o = usage.options[i];
      // Compared as integers so that a failure prints the numbers of both kinds.
      EXPECT_EQ(int(o.kind), int(c.rows[i].kind));
      EXPECT_EQ(o.name, c.rows[i].name);
      EXPECT_EQ(o.description, c.rows[i].description);
      EXPECT_EQ(o.defaultValue, c.rows[i].defaultValue);
      EXPECT_EQ(o.bracketText, c.rows[i].bracketText);
    }
  }
}

// Only the first 16,384 characters count: option lines cut by the cap, or
// wholly beyond it, are not seen.
TEST(PluginUsage, TextIsCutAtTheCapacity) {
  std::string text = Head();
  const size_t head = text.size();
  const std::string line = "-o1234 xyz\n";
  while (text.size() < kPluginTextCapacity + 1000) text += line;
  const size_t expectedRows = (kPluginTextCapacity - head) / line.size();
  // If the lines fitted exactly, the limit would fall between two of them and the cut line would
  // go untested.
  ASSERT_NE((kPluginTextCapacity - head) % line.size(), 0u) << "the cap must cut a line";
  EXPECT_EQ(ParsePluginUsage(text).options.size(), expectedRows);
  // The same lines well under the limit are all read, so the smaller count above comes from the
  // limit and not from repeated names.
  EXPECT_EQ(ParsePluginUsage(text.substr(0, head + 3 * line.size()) + "\n").options.size(), 3u);
}

// The dialog lays out rows (and moves its buttons under them) only when the
// OPTIONS line is there, even when no option follows it.
TEST(PluginUsage, OptionsLineIsReportedEvenWithoutRows) {
  const PluginUsage none = ParsePluginUsage("T\nUSAGE: p [output.pfm]\nOPTIONS:\n\n");
  EXPECT_TRUE(none.hasOptionsLine);
  EXPECT_TRUE(none.producesOutput);
  EXPECT_TRUE(none.options.empty());
  EXPECT_FALSE(ParsePluginUsage("T\nUSAGE: p [output.pfm]\n-v V\n\n").hasOptionsLine);
  // The OPTIONS line is there, but it counts only after a USAGE line has been found, and one on
  // the first line is not.
  EXPECT_FALSE(ParsePluginUsage("USAGE: p\nOPTIONS:\n-v V\n\n").hasOptionsLine);
}

// Empty items between bars or before the first one are kept, so the later items keep their places.
// A bar at the end adds nothing: "a||b|" gives three items, not four. Empty bracket text gives no
// items at all, rather than one empty item.
TEST(PluginUsage, ChoiceItems) {
  const struct {
    std::string bracket;
    std::vector<std::string> items;
  } cases[] = {
      {"fast|slow|best", {"fast", "slow", "best"}},
      {"a||b|", {"a", "", "b"}},
      {"|a", {"", "a"}},
      {"one", {"one"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(PluginChoiceItems(c.bracket), c.items) << c.bracket;
}

}  // namespace
