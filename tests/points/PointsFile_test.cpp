// The points file: the exact text written, the reader's header and line rules,
// its messages, import with and without overwrite, and Octave as an outside
// reader of what we write.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "points/PointTexts.h"
#include "points/PointsFile.h"
#include "tests/common/TestSupport.h"
#include "tests/image/MessageCapture.h"
#include "tests/image/SaveFixtures.h"
#include <unistd.h>

namespace {

// Writes point models to text, reads texts back, and compares the bytes, the resulting rows and
// the messages shown. TwoDocuments fills the usual model and kGolden is the exact text it must
// give; Write puts a text of a test's own into a temporary file. The list of open documents ties
// the titles in a file to documents in both directions. Loading replaces the model's points, while
// importing merges into them by name after a question about overwriting. Messages collects what
// the user would be told, so a test can also require silence.
const int kDocA = 1, kDocB = 2, kDocC = 3;
const PointDocument A = &kDocA;
const PointDocument B = &kDocB;
const PointDocument C = &kDocC;

// The open documents as the window would list them: b.hdr first.
const std::vector<OpenPointDocument> kOpen = {{B, "b.hdr"}, {A, "A.hdr"}};

struct Messages {
  std::vector<std::pair<std::string, std::string>> shown;  // text, caption ("" for the app's title)
  // The returned callback keeps a pointer to this object, so the Messages must outlive every call
  // that was given the sink.
  PointsFileMessage Sink() {
    return [this](const std::string& text, const char* caption) {
      shown.emplace_back(text, caption ? caption : "");
    };
  }
};

// Two points; "Second" only in b.hdr.
void TwoDocuments(PointModel* model) {
  // Receives the new row, so that the next call adds a second position to it instead of making
  // another row.
  NamedPoint* first = nullptr;
  model->AddPoint(nullptr, B, "First", 10.5f, 20.25f, &first, nullptr, false, false, false);
  model->AddPoint(first, A, nullptr, 1, 2, nullptr, nullptr, false, false, false);
  model->AddPoint(nullptr, B, "Second", 30.125f, 40, nullptr, nullptr, false, false, false);
}

// Each Points block is one document, in the order of File_Names, and each line in it is one point,
// in the order of Point_Names. A.hdr comes first although kOpen and the model's first position
// both start with b.hdr. Second has no position in A.hdr, so the second line of block 1 is NaN
// NaN, which keeps the lines in step with the names.
const char kGolden[] =
    "File_Names = {\n"
    "'A.hdr'\n"
    "'b.hdr'\n"
    "};\n"
    "\n"
    "Point_Names = {\n"
    "'First'\n"
    "'Second'\n"
    "};\n"
    "\n"
    "Points(:,:,1) = [\n"
    "1.000000 2.000000\n"
    "NaN NaN\n"
    "];\n"
    "\n"
    "Points(:,:,2) = [\n"
    "10.500000 20.250000\n"
    "30.125000 40.000000\n"
    "];\n"
    "\n";

TEST(PointsFile, WritesTheGoldenTextForTwoDocuments) {
  PointModel model;
  TwoDocuments(&model);
  EXPECT_EQ(PointsFileText(model, kOpen), kGolden);
  const std::string path = testsupport::TempPath("golden.m");
  Messages messages;
  ASSERT_TRUE(WritePointsFile(path.c_str(), model, kOpen, messages.Sink()));
  // The file is compared byte by byte, so line ends changed on the way to disk would be noticed.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(testsupport::ReadFileBytes(path, &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kGolden);
  EXPECT_TRUE(messages.shown.empty());
}

TEST(PointsFile, NoPositionsWritesTheTwoListsOnlyAndLoadingItRemovesEveryPoint) {
  PointModel empty;
  empty.AddPoint(nullptr, nullptr, "lonely", 0, 0, nullptr, nullptr, false, false, false);
  // A point without positions is still listed by name, but no title is written for a document in
  // which no point lies, and so no block either.
  EXPECT_EQ(PointsFileText(empty, kOpen),
            "File_Names = {\n};\n\nPoint_Names = {\n'lonely'\n};\n\n");
  PointModel none;
  const std::string path = testsupport::TempPath("none.m");
  Messages messages;
  ASSERT_TRUE(WritePointsFile(path.c_str(), none, kOpen, messages.Sink()));
  PointModel model;
  TwoDocuments(&model);
  // Two empty lists make a complete file: no titles means no blocks to wait for, so the load
  // succeeds and leaves the model empty.
  EXPECT_TRUE(LoadPointsFile(path.c_str(), model, kOpen, messages.Sink()));
  EXPECT_EQ(model.RowCount(), 0);
  EXPECT_TRUE(messages.shown.empty());
}

TEST(PointsFile, RoundTripRestoresNamesAndPositions) {
  PointModel model;
  TwoDocuments(&model);
  const std::string path = testsupport::TempPath("round.m");
  Messages messages;
  ASSERT_TRUE(WritePointsFile(path.c_str(), model, kOpen, messages.Sink()));
  PointModel loaded;
  // A row from before the load, in a document that is not among the open ones; it must disappear
  // all the same.
  loaded.AddPoint(nullptr, C, "gone", 1, 1, nullptr, nullptr, false, false, false);
  ASSERT_TRUE(LoadPointsFile(path.c_str(), loaded, kOpen, messages.Sink()));
  ASSERT_EQ(loaded.RowCount(), 2);
  const NamedPoint* first = loaded.Rows()[0];
  const NamedPoint* second = loaded.Rows()[1];
  EXPECT_EQ(first->name, "First");
  EXPECT_EQ(first->data[first->EntryIndexOf(A)].x, 1);
  // The coordinates are binary fractions that fit into six decimals, so they come back exactly and
  // can be compared with EXPECT_EQ.
  EXPECT_EQ(first->data[first->EntryIndexOf(B)].y, 20.25);
  // A NaN line gives no entry at all, rather than an entry holding NaN.
  EXPECT_EQ(second->EntryIndexOf(A), -1);
  EXPECT_EQ(second->data[second->EntryIndexOf(B)].x, 30.125);
  EXPECT_EQ(loaded.NameCounter(), 0);  // loading names its rows itself
  EXPECT_TRUE(messages.shown.empty());
}

std::string Write(const std::string& name, const std::string& text) {
  const std::string path = testsupport::TempPath(name);
  EXPECT_TRUE(testsupport::WriteFileText(path, text));
  return path;
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Puts a CR before each LF and changes nothing else.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(PointsFile, ReaderAcceptsCrLfLineEnds) {
  const std::string path = Write("crlf.m", WithCrLf(kGolden));
  PointModel model;
  Messages messages;
  ASSERT_TRUE(LoadPointsFile(path.c_str(), model, kOpen, messages.Sink()));
  ASSERT_EQ(model.RowCount(), 2);
  EXPECT_EQ(model.Rows()[1]->name, "Second");  // no CR left in the name
  EXPECT_EQ(model.Rows()[1]->data[0].y, 40);
  EXPECT_TRUE(messages.shown.empty());
}

TEST(PointsFile, AnUnknownTitleGivesOneMessageAndTheOtherDocumentStillLoads) {
  const std::vector<OpenPointDocument> onlyA = {{A, "A.hdr"}, {C, "B.HDR"}};  // titles match exactly
  PointModel model;
  Messages messages;
  const std::string path = Write("unknown.m", kGolden);
  // An unknown title is reported but does not count as a failure, so the result is still true.
  ASSERT_TRUE(LoadPointsFile(path.c_str(), model, onlyA, messages.Sink()));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].first, pointtexts::kDocumentNotOpen);
  EXPECT_EQ(messages.shown[0].second, "'b.hdr");  // the line from its quote, without its last character
  ASSERT_EQ(model.RowCount(), 2);
  EXPECT_EQ(model.Rows()[0]->count, 1);
  EXPECT_EQ(model.Rows()[0]->data[0].document, A);
  // Second had its one position in b.hdr; its row is made from the name list and stays without a
  // position.
  EXPECT_EQ(model.Rows()[1]->count, 0);
}

// Everything the reader checks, one file each; loaded into a model holding one
// point "keep" in A.
struct ReaderCase {
  const char* what;
  std::string text;
  bool complete;                  // false: "加载文件出错"
  std::vector<std::string> rows;  // "name" or "name x,y" for a position in A
};

std::string Describe(const NamedPoint* p) {
  const int e = p->EntryIndexOf(A);
  if (e < 0) return p->name;
  char text[96];
  // %g prints 1 as "1" and -2.5 as "-2.5", which keeps the expected rows short; snprintf cuts a
  // text that would not fit.
  std::snprintf(text, sizeof text, "%s %g,%g", p->name.c_str(), p->data[e].x, p->data[e].y);
  return text;
}

TEST(PointsFile, ReaderRules) {
  // One title and two names, so a reader of this head expects one block and takes at most two
  // lines from it.
  const std::string head = "File_Names = {\n'A.hdr'\n};\n\nPoint_Names = {\n'p'\n'q'\n};\n\n";
  // The expected rows show when the old point goes: a file that fails before the header of the
  // name list leaves "keep 5,6", one that fails later has already replaced it. The headers are
  // looked for in order, so a name list without a title list before it is not reached. The number
  // in a block's header is not checked, as "Points(:,:,9" shows; blocks belong to titles by their
  // order.
  const std::vector<ReaderCase> cases = {
      {"a space after the name list's brace: not a header",
       "File_Names = {\n'A.hdr'\n};\nPoint_Names = { \n'p'\n};\nPoints(:,:,1) = [\n1 2\n];\n",
       false, {"keep 5,6"}},
      {"lines before a header are skipped; text after File_Names' brace is allowed",
       "% comment\nFile_Names = {   \n'A.hdr'\nnot an item\n};\nstray\nPoint_Names = {\n'p'\n};\nPoints(:,:,9\n3 4\n];\n",
       true, {"p 3,4"}},
      {"a block with fewer lines than names", head + "Points(:,:,1) = [\n1 2\n];\n", true,
       {"p 1,2", "q"}},
      {"a block with more lines: the extra ones are ignored",
       head + "Points(:,:,1) = [\n1 2\n3 4\n5 6\n];\n", true, {"p 1,2", "q 3,4"}},
      {"NaN, empty and odd lines count but give nothing",
       head + "Points(:,:,1) = [\nNaN NaN\n1 2\n];\n", true, {"p", "q 1,2"}},
      {"an empty line counts as a line", head + "Points(:,:,1) = [\n\n7 8\n];\n", true,
       {"p", "q 7,8"}},
      {"the file ends inside the last block: what was read stays",
       head + "Points(:,:,1) = [\n1 2\n", false, {"p 1,2", "q"}},
      {"the file ends before the block", head, false, {"p", "q"}},
      {"the file ends inside the name list: the names read so far stay",
       "File_Names = {\n'A.hdr'\n};\nPoint_Names = {\n'p'\n", false, {"p"}},
      {"no title list at all", "Point_Names = {\n'p'\n};\n", false, {"keep 5,6"}},
      {"the same title twice: the first block's positions stay",
       "File_Names = {\n'A.hdr'\n'A.hdr'\n};\nPoint_Names = {\n'p'\n};\n"
       "Points(:,:,1) = [\n1 2\n];\nPoints(:,:,2) = [\n3 4\n];\n",
       true, {"p 1,2"}},
      {"signs, exponents and trailing text",
       head + "Points(:,:,1) = [\n  -1.5e1\t+2.5 trailing\n.5 -0.25E+1\n];\n", true,
       {"p -15,2.5", "q 0.5,-2.5"}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    PointModel model;
    model.AddPoint(nullptr, A, "keep", 5, 6, nullptr, nullptr, false, false, false);
    Messages messages;
    const std::string path = Write("case.m", c.text);
    EXPECT_EQ(LoadPointsFile(path.c_str(), model, kOpen, messages.Sink()), c.complete);
    // The return value and the messages go together: a complete file is silent, an incomplete one
    // gives exactly one message under the app's own title.
    if (c.complete) {
      EXPECT_TRUE(messages.shown.empty());
    } else {
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].first, pointtexts::kLoadError);
      EXPECT_EQ(messages.shown[0].second, "");
    }
    std::vector<std::string> rows;
    for (const NamedPoint* p : model.Rows()) rows.push_back(Describe(p));
    EXPECT_EQ(rows, c.rows);
  }
}

TEST(PointsFile, LineNumbersTable) {
  // A line gives a position when it starts, after optional white space, with two decimal numbers
  // that have white space between them and fit into a float. "1,2" and "1-2" fail for lack of the
  // white space. Refusing nan is what turns the writer's NaN NaN into no position.
  const struct { const char* line; bool gives; float x, y; } cases[] = {
      {"1 2", true, 1, 2},
      {"  3.5   -4", true, 3.5f, -4},
      {"1e3 2E-1", true, 1000, 0.2f},
      {"NaN NaN", false, 0, 0},
      {"nan 1", false, 0, 0},
      {"inf inf", false, 0, 0},
      {"1", false, 0, 0},
      {"1,2", false, 0, 0},
      {"1-2", false, 0, 0},
      {"+-1 2", false, 0, 0},
      {". 1", false, 0, 0},
      {"0x10 1", false, 0, 0},  // the 0 and then "x10": no white space after the first number
      {"1e99 1", false, 0, 0},  // beyond a float
      {"", false, 0, 0},
      {"0.1 0.30000001192092896", true, 0.1f, 0.3f},  // the nearest float
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    float x = -1, y = -1;
    EXPECT_EQ(ParsePointsFileLine(c.line, &x, &y), c.gives);
    // The outputs are compared only for lines that give numbers; what a refused line leaves in
    // them is not laid down here.
    if (c.gives) {
      EXPECT_EQ(x, c.x);
      EXPECT_EQ(y, c.y);
    }
  }
}

TEST(PointsFile, ImportMergesByNameWithOverwriteYesOrNo) {
  // FIRST meets the existing "first" regardless of case, while New has no counterpart, so one file
  // covers both the merge and the plain addition.
  const std::string path = Write("import.m",
                                 "File_Names = {\n'A.hdr'\n};\nPoint_Names = {\n'FIRST'\n'New'\n};\n"
                                 "Points(:,:,1) = [\n7 8\n9 10\n];\n");
  for (OverwriteAnswer answer : {OverwriteAnswer::Yes, OverwriteAnswer::No}) {
    SCOPED_TRACE(answer == OverwriteAnswer::Yes ? "Yes" : "No");
    PointModel model;
    model.AddPoint(nullptr, A, "first", 1, 2, nullptr, nullptr, false, false, false);
    int asked = 0;
    Messages messages;
    EXPECT_TRUE(ImportPointsFile(path.c_str(), model, kOpen, [&] { ++asked; return answer; },
                                 messages.Sink()));
    // The question is put once for the whole import, not once per name.
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(model.RowCount(), 2);
    // With Yes the position moves to (7,8) but the row keeps its own spelling; with No it stays at
    // (1,2).
    EXPECT_EQ(Describe(model.Rows()[0]), answer == OverwriteAnswer::Yes ? "first 7,8" : "first 1,2");
    // The answer concerns existing positions; a new name is added either way.
    EXPECT_EQ(Describe(model.Rows()[1]), "New 9,10");
    EXPECT_TRUE(messages.shown.empty());
  }
}

// Two rows of one name (in different case): the file's name goes to the first
// of them in list order, which a sort may change.
TEST(PointsFile, ImportMovesTheFirstRowInListOrderAmongEqualNames) {
  const std::string path = Write("import-twice.m",
                                 "File_Names = {\n'A.hdr'\n};\nPoint_Names = {\n'corner'\n};\n"
                                 "Points(:,:,1) = [\n7 8\n];\n");
  for (bool sorted : {false, true}) {
    SCOPED_TRACE(sorted ? "sorted by X, descending" : "as made");
    PointModel model;
    model.AddPoint(nullptr, A, "Corner", 1, 2, nullptr, nullptr, false, false, false);
    model.AddPoint(nullptr, A, "CORNER", 3, 4, nullptr, nullptr, false, false, false);
    if (sorted) {
      model.SetCurrentDocument(A);
      model.SortByColumn(kColumnX);
      // The first sort is ascending and gives Corner (x = 1) before CORNER (x = 3); repeating it
      // reverses them. The two lie more than a pixel apart, so they do not tie.
      model.SortByColumn(kColumnX);
      ASSERT_EQ(model.Rows()[0]->name, "CORNER");
    }
    Messages messages;
    EXPECT_TRUE(ImportPointsFile(path.c_str(), model, kOpen, [] { return OverwriteAnswer::Yes; },
                                 messages.Sink()));
    ASSERT_EQ(model.RowCount(), 2);
    // The file's position goes to whichever row is on top, and the other one must keep its own.
    EXPECT_EQ(Describe(model.Rows()[0]), sorted ? "CORNER 7,8" : "Corner 7,8");
    EXPECT_EQ(Describe(model.Rows()[1]), sorted ? "Corner 1,2" : "CORNER 3,4");
  }
}

TEST(PointsFile, ImportCancelChangesNothingAndAnEmptyListIsNotAsked) {
  const std::string path = Write("import2.m", kGolden);
  PointModel model;
  model.AddPoint(nullptr, A, "First", 1, 1, nullptr, nullptr, false, false, false);
  Messages messages;
  // Cancel returns false without a message, which sets it apart from a failed read, where false
  // comes with one.
  EXPECT_FALSE(ImportPointsFile(path.c_str(), model, kOpen, [] { return OverwriteAnswer::Cancel; },
                                messages.Sink()));
  EXPECT_EQ(model.RowCount(), 1);
  EXPECT_TRUE(messages.shown.empty());

  PointModel empty;
  bool asked = false;
  // With no points in the model nothing could be overwritten, so the import goes ahead without the
  // question and adds both names.
  EXPECT_TRUE(ImportPointsFile(path.c_str(), empty, kOpen, [&] { asked = true; return OverwriteAnswer::Yes; },
                               messages.Sink()));
  EXPECT_FALSE(asked);
  EXPECT_EQ(empty.RowCount(), 2);
  // A file without a title list is reported before anything is asked.
  const std::string bad = Write("import3.m", "nothing here\n");
  EXPECT_FALSE(ImportPointsFile(bad.c_str(), model, kOpen, [&] { asked = true; return OverwriteAnswer::Yes; },
                                messages.Sink()));
  // The flag is still false from the import above, so this check covers both calls.
  EXPECT_FALSE(asked);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].first, pointtexts::kLoadError);
}

TEST(PointsFile, FilesThatCannotBeOpenedOrWrittenAreReported) {
  Messages messages;
  PointModel model;
  TwoDocuments(&model);
  // The folder does not exist, so opening fails for reading and for writing alike.
  const std::string missing = testsupport::TempPath("no/such/folder/points.m");
  EXPECT_FALSE(LoadPointsFile(missing.c_str(), model, kOpen, messages.Sink()));
  // A null question will do here, because the open fails before there is anything to ask.
  EXPECT_FALSE(ImportPointsFile(missing.c_str(), model, kOpen, nullptr, messages.Sink()));
  EXPECT_FALSE(WritePointsFile(missing.c_str(), model, kOpen, messages.Sink()));
  ASSERT_EQ(messages.shown.size(), 3u);
  EXPECT_EQ(messages.shown[0].first, "读取文件时出错 (" + missing + ")");
  EXPECT_EQ(messages.shown[2].first, "错误节能文件 (" + missing + ")");
  EXPECT_EQ(model.RowCount(), 2);  // nothing was read
}

TEST(PointsFile, OctaveLoadsTheFile) {
  REQUIRE_TOOL("octave-cli");
  PointModel model;
  TwoDocuments(&model);
  const std::string path = testsupport::TempPath("points.m");
  Messages messages;
  ASSERT_TRUE(WritePointsFile(path.c_str(), model, kOpen, messages.Sink()));
  // Octave runs the file as a script and prints what it then holds. The three sizes must be 2 2 2:
  // points, x and y, documents. Points(1,2,2) is the y of First in b.hdr, 20.25, and the final 1
  // says that both numbers of Second in A.hdr are NaN.
  const std::string script =
      "source('" + path + "');"
      "printf('%d %d %d\\n', size(Points, 1), size(Points, 2), size(Points, 3));"
      "printf('%s|%s|%s|%s\\n', File_Names{1}, File_Names{2}, Point_Names{1}, Point_Names{2});"
      "printf('%g %g %g %g %d\\n', Points(1, 1, 1), Points(1, 2, 2), Points(2, 1, 2), Points(2, 2, 2),"
      " isnan(Points(2, 1, 1)) && isnan(Points(2, 2, 1)));";
  std::string output;
  // The script is full of single quotes, so it has to be quoted for the shell to arrive as one
  // argument.
  ASSERT_EQ(testsupport::RunCommand("octave-cli --no-gui --quiet --eval " + testsupport::ShellQuote(script),
                                    &output),
            0)
      << output;
  // A search instead of a full comparison, so that other output from Octave does not matter.
  EXPECT_NE(output.find("2 2 2\nA.hdr|b.hdr|First|Second\n1 20.25 30.125 40 1\n"), std::string::npos)
      << output;
}

// A save of the points file that was killed while writing it in place left a
// backup: loading and importing the file name it.
TEST(PointsFile, LoadAndImportNameTheBackupOfAnInterruptedSave) {
  const std::string path = Write("interrupted.m", kGolden), second = testsupport::TempPath("interrupted-link.m");
  // Gives the file a second name through a hard link. The loop below opens it by that name, yet
  // the message must name the backup found for the first one.
  ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
  ASSERT_TRUE(savefixtures::LeaveInterruptedSave(path, std::string(16 << 20, 'x')));
  const std::vector<std::string> backups = savefixtures::BackupsOf(path);
  ASSERT_EQ(backups.size(), 1u);
  // The backup holds the text from before the interrupted save, which is what makes it worth
  // naming.
  EXPECT_EQ(testsupport::ReadFileText(backups[0]), kGolden);
  for (bool import : {false, true}) {
    // These messages arrive through the capture and not through the sink; a new capture per pass
    // keeps the count at one.
    MessageCapture capture;
    PointModel model;
    Messages messages;
    if (import)
      ImportPointsFile(second.c_str(), model, kOpen, nullptr, messages.Sink());
    else
      LoadPointsFile(second.c_str(), model, kOpen, messages.Sink());
    ASSERT_EQ(capture.messages().size(), 1u) << import;
    EXPECT_NE(capture.messages()[0].text.find(backups[0]), std::string::npos) << capture.dump();
  }
}

}  // namespace
