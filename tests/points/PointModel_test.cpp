// The point model: adding points and positions, moving, renaming, deleting,
// sorting, the current document's columns and what happens when documents go.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "points/PointModel.h"

namespace {

// Drives a PointModel through its public calls and checks three results: the order of the rows,
// the text in their columns, and the sequence of calls made to a listener. Documents are told
// apart by address, so two constants are enough to act as two documents. Names copies the row
// order for comparison, and ExpectRowsNumbered checks that each point still knows its own index.
// Tests that look at events clear the list after their setup, so that what remains comes from the
// calls under test. The long random run compares the model's search by name with a plain walk of
// its rows.
const int kDocA = 1, kDocB = 2;
const PointDocument A = &kDocA;
const PointDocument B = &kDocB;

// Records what the window would be told.
class RecordingListener : public PointModelListener {
 public:
  // One list for all callbacks, so a test compares their order as well as their content.
  std::vector<std::string> events;
  void OnRowInserted(int row) override { events.push_back("insert " + std::to_string(row)); }
  void OnRowDeleted(int row) override { events.push_back("delete " + std::to_string(row)); }
  void OnAllRowsDeleted() override { events.push_back("delete all"); }
  void OnDrawPosition(const NamedPoint& p, const PointEntry& e) override {
    events.push_back("draw " + p.name + " " + Where(e));
  }
  void OnErasePosition(const NamedPoint& p, const PointEntry& e, bool repaint) override {
    // The repaint flag shows up as the exclamation mark: "erase! p A(1,2)" asks for a repaint,
    // "erase p A(1,2)" does not.
    events.push_back(std::string(repaint ? "erase! " : "erase ") + p.name + " " + Where(e));
  }
  void OnRepaintViews(PointDocument d) override { events.push_back(std::string("repaint ") + Doc(d)); }
  static const char* Doc(PointDocument d) { return d == A ? "A" : d == B ? "B" : "?"; }
  static std::string Where(const PointEntry& e) {
    // The casts drop any fraction, so 5.9 would be logged as 5; the tests that compare events use
    // whole coordinates.
    return std::string(Doc(e.document)) + "(" + std::to_string(int(e.x)) + "," + std::to_string(int(e.y)) + ")";
  }
};

std::vector<std::string> Names(const PointModel& model) {
  std::vector<std::string> names;
  // The names are copied, so a list taken before a sort or a delete can still be compared
  // afterwards.
  for (const NamedPoint* p : model.Rows()) names.push_back(p->name);
  return names;
}

void ExpectRowsNumbered(const PointModel& model) {
  // A point stores its own row number besides its place in the list; every reorder or removal has
  // to bring the two back together.
  for (int i = 0; i < model.RowCount(); ++i) EXPECT_EQ(model.Rows()[size_t(i)]->row, i);
}

TEST(PointModel, NewPointsAreNumberedByACounterThatLoadingDoesNotRestart) {
  PointModel model;
  model.AddPoint(nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, false, false, true);
  model.AddPoint(nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, false, false, true);
  EXPECT_EQ(Names(model), (std::vector<std::string>{"Pt_0", "Pt_1"}));
  // A null document makes a row that has no position at all.
  EXPECT_EQ(model.Rows()[0]->count, 0);
  // Emptying the model leaves the counter at 2, so the next unnamed point is Pt_2 and not Pt_0.
  model.DeleteAllPoints();
  model.AddPoint(nullptr, A, nullptr, 1, 2, nullptr, nullptr, false, false, true);
  EXPECT_EQ(Names(model), (std::vector<std::string>{"Pt_2"}));
}

// One existing row "Corner" with a position (5, 6) in A; then one AddPoint.
struct AddPointCase {
  const char* what;
  bool useRecord;        // pass the existing record
  PointDocument document;
  const char* name;
  bool findByName, overwrite, redraw;
  // In the table 0 stands for one outcome, an existing position that was not overwritten; a record
  // passed without a document changes nothing and still gives 1.
  int result;
  std::vector<std::string> names;     // rows afterwards
  double ax, ay;                      // the existing row's position in A afterwards
  std::vector<std::string> events;    // what the window is told
};

TEST(PointModel, AddPointCases) {
  // Every case adds (7,8) to a model holding Corner at (5,6). The redraw flag governs newly added
  // positions: the overwriting find-by-name case passes false and still expects an erase and a
  // draw, because a moved marker has to leave its old place.
  const std::vector<AddPointCase> cases = {
      {"no record, no name: a counted row without positions", false, nullptr, nullptr, false, false, true,
       1, {"Corner", "Pt_0"}, 5, 6, {"insert 1"}},
      {"a name without find-by-name always makes a row", false, A, "Corner", false, false, true,
       1, {"Corner", "Corner"}, 5, 6, {"insert 1", "draw Corner A(7,8)"}},
      {"find-by-name ignores case; existing position, overwrite off: 0, nothing moves", false, A, "cORNER",
       true, false, true, 0, {"Corner"}, 5, 6, {}},
      {"find-by-name, overwrite on: the position moves and is redrawn", false, A, "corner", true, true, false,
       1, {"Corner"}, 7, 8, {"erase! Corner A(5,6)", "draw Corner A(7,8)"}},
      {"find-by-name, other document: a second position, drawn", false, B, "CORNER", true, false, true,
       1, {"Corner"}, 5, 6, {"draw Corner B(7,8)"}},
      {"other document without redraw: not drawn", false, B, "corner", true, false, false,
       1, {"Corner"}, 5, 6, {}},
      {"unknown name with find-by-name: a new row", false, B, "Edge", true, false, true,
       1, {"Corner", "Edge"}, 5, 6, {"insert 1", "draw Edge B(7,8)"}},
      {"a record passed in: its position, no row", true, A, nullptr, false, true, true,
       1, {"Corner"}, 7, 8, {"erase! Corner A(5,6)", "draw Corner A(7,8)"}},
      {"a record and no document: nothing", true, nullptr, nullptr, false, false, true,
       1, {"Corner"}, 5, 6, {}},
  };
  for (const AddPointCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingListener listener;
    PointModel model(&listener);
    NamedPoint* corner = nullptr;
    model.AddPoint(nullptr, A, "Corner", 5, 6, &corner, nullptr, false, false, false);
    // Drops whatever the setup reported, so the comparison below covers the one call being tested.
    listener.events.clear();
    NamedPoint* out = nullptr;
    // No valid index is negative, so a -7 that survives proves the output was left alone.
    int entry = -7;
    EXPECT_EQ(model.AddPoint(c.useRecord ? corner : nullptr, c.document, c.name, 7, 8, &out, &entry,
                             c.findByName, c.overwrite, c.redraw),
              c.result);
    EXPECT_EQ(Names(model), c.names);
    EXPECT_EQ(corner->data[corner->EntryIndexOf(A)].x, c.ax);
    EXPECT_EQ(corner->data[corner->EntryIndexOf(A)].y, c.ay);
    EXPECT_EQ(listener.events, c.events);
    if (c.result == 0) {
      EXPECT_EQ(entry, -7);  // not written
    }
    // Without a document there is no position, hence no entry to look up in out->data.
    if (c.result == 1 && c.document) {
      ASSERT_NE(out, nullptr);
      ASSERT_GE(entry, 0);
      EXPECT_EQ(out->data[entry].document, c.document);
      EXPECT_EQ(out->data[entry].x, 7);
      // The texts have four decimals and are filled although no current document was set, also
      // when the position went into B.
      EXPECT_EQ(out->xText, "7.0000");
      EXPECT_EQ(out->yText, "8.0000");
    }
    // A point holds at most one position per document. Two rows of the same name may each have one
    // in A, so the count is made per row and not per name.
    for (const NamedPoint* p : model.Rows()) {
      for (PointDocument d : {A, B}) {
        int n = 0;
        for (int i = 0; i < p->count; ++i) n += p->data[i].document == d;
        EXPECT_LE(n, 1) << "two positions in one document";
      }
    }
  }
}

TEST(PointModel, ColumnsShowTheLastChangeUntilTheCurrentDocumentIsSet) {
  PointModel model;
  NamedPoint* p = nullptr;
  model.AddPoint(nullptr, A, "p", 1.25f, 2.5f, &p, nullptr, false, false, false);
  model.AddPoint(p, B, nullptr, 10, 20, nullptr, nullptr, false, false, false);
  EXPECT_EQ(p->xText, "10.0000");  // whatever the current document is
  model.SetCurrentDocument(A);
  EXPECT_EQ(p->xText, "1.2500");
  EXPECT_EQ(p->yText, "2.5000");
  // A is current, yet moving the position in B puts 11 into the columns: the last change wins
  // until the current document is set again.
  model.MovePointEntry(p, p->EntryIndexOf(B), 11, 21);
  EXPECT_EQ(p->xText, "11.0000");
  model.SetCurrentDocument(nullptr);
  EXPECT_EQ(p->xText, "");
  EXPECT_EQ(p->yText, "");
}

// Rows a..e with x positions in A; "none" has no position there.
PointModel* MakeSortable(PointModel* model) {
  const struct { const char* name; float x; } rows[] = {
      {"c", 30}, {"none", 0}, {"A", 10.5f}, {"b", 10}, {"e", 50}};
  for (const auto& r : rows) {
    // In B this row has x = 1, which would sort it first; its place at the end shows that
    // positions outside the current document do not count.
    if (std::string(r.name) == "none")
      model->AddPoint(nullptr, B, r.name, 1, 1, nullptr, nullptr, false, false, false);
    else
      model->AddPoint(nullptr, A, r.name, r.x, 0, nullptr, nullptr, false, false, false);
  }
  // Sorting by X reads the positions in the current document, so this has to come before
  // SortByColumn.
  model->SetCurrentDocument(A);
  return model;
}

TEST(PointModel, SortingByXTwiceReversesAndByNameStartsAscendingAgain) {
  PointModel model;
  MakeSortable(&model);
  model.SortByColumn(kColumnX);
  // A and b are less than a pixel apart: equal, so they keep their order; the
  // row without a position comes last.
  EXPECT_EQ(Names(model), (std::vector<std::string>{"A", "b", "c", "e", "none"}));
  ExpectRowsNumbered(model);
  model.SortByColumn(kColumnX);
  EXPECT_EQ(model.SortDirection(), -1);
  // A still stands before b: descending order flips the comparison and leaves equal rows as they
  // were, where reversing the whole list would give b, A.
  EXPECT_EQ(Names(model), (std::vector<std::string>{"none", "e", "c", "A", "b"}));
  ExpectRowsNumbered(model);
  // A change of column resets the direction to 1, although the previous sort ran descending.
  model.SortByColumn(kColumnName);
  EXPECT_EQ(model.SortDirection(), 1);
  EXPECT_EQ(Names(model), (std::vector<std::string>{"A", "b", "c", "e", "none"}));
  model.SortByColumn(kColumnName);
  EXPECT_EQ(Names(model), (std::vector<std::string>{"none", "e", "c", "b", "A"}));
}

TEST(PointModel, SortingIsStableWhenTheComparisonIsNotTransitive) {
  // 0.6 apart neighbours: x0 = x1 = x2 pairwise in the chain but x0 < x2.
  PointModel model;
  // The x values cycle through 0, 0.6, 1.2 up to 3.6. 0 ties with 0.6 and 0.6 with 1.2, but 0
  // sorts before 1.2, so this is not the strict weak ordering that std::sort and std::stable_sort
  // require.
  for (int i = 0; i < 40; ++i)
    model.AddPoint(nullptr, A, std::to_string(i).c_str(), float(i % 7) * 0.6f, float(i), nullptr,
                   nullptr, false, false, false);
  model.SetCurrentDocument(A);
  // The y values are exactly 1 apart, which is enough to count as different, so this sort gives
  // the order of creation.
  model.SortByColumn(kColumnY);
  std::vector<std::string> once = Names(model);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(once[size_t(i)], std::to_string(i));
  model.SortByColumn(kColumnX);
  EXPECT_EQ(model.RowCount(), 40);
  // Sorting an already sorted order by the same rule changes nothing.
  const std::vector<std::string> byX = Names(model);
  model.SortByColumn(kColumnName);
  // Y brings back the order 0 to 39, and since each of the three calls changes the column, each
  // sorts ascending. The X sort thus starts from the same list as before and must end in the same
  // one.
  model.SortByColumn(kColumnY);
  model.SortByColumn(kColumnX);
  EXPECT_EQ(Names(model), byX);
}

TEST(PointModel, DeletingSelectedRowsLeavesRowNumbersEqualToIndices) {
  RecordingListener listener;
  PointModel model(&listener);
  // Odd numbers go to A and even ones to B, so the selection below touches both documents.
  for (int i = 0; i < 6; ++i)
    model.AddPoint(nullptr, i % 2 ? A : B, nullptr, float(i), 0, nullptr, nullptr, false, false, false);
  // Pointers are collected before deleting, because the indices shift with each removed row.
  std::vector<NamedPoint*> selected = {model.Rows()[1], model.Rows()[3], model.Rows()[4]};
  listener.events.clear();
  model.DeletePoints(selected);
  EXPECT_EQ(Names(model), (std::vector<std::string>{"Pt_0", "Pt_2", "Pt_5"}));
  ExpectRowsNumbered(model);
  EXPECT_EQ(model.Points().count, 3);
  // All erases come first and without repaint, then the rows go, then each document is repainted
  // once. Rows 1, 3 and 4 are reported as 1, 2, 2, since each deletion moves the later rows up by
  // one.
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"erase Pt_1 A(1,0)", "erase Pt_3 A(3,0)", "erase Pt_4 B(4,0)",
                                      "delete 1", "delete 2", "delete 2", "repaint A", "repaint B"}));
  model.DeletePoint(model.Rows()[0], true);
  EXPECT_EQ(Names(model), (std::vector<std::string>{"Pt_2", "Pt_5"}));
  ExpectRowsNumbered(model);
}

// Finding a row by name (case ignored, the first in list order among equal
// names) checked against a walk of the list, through a long random run of
// every change that adds, renames, removes or reorders rows.
TEST(PointModel, FindByNameAgreesWithTheListThroughAddsRenamesDeletesAndSorts) {
  // The pool mixes spellings that differ in case, an empty name, names outside ASCII, and Pt_3,
  // which can collide with a generated name.
  const char* pool[] = {"corner", "CORNER", "Corner_2", "corner_2", "edge", "", "点", "É", "é", "Pt_3"};
  const int poolSize = int(sizeof pool / sizeof pool[0]);
  auto firstInList = [](const PointModel& model, const std::string& name) -> NamedPoint* {
    for (NamedPoint* row : model.Rows())
      if (CompareTextIgnoringCase(row->name, name) == 0) return row;
    return nullptr;
  };
  PointModel model;
  // The seed is fixed and pick uses a plain remainder, so every run goes through the same steps.
  std::mt19937 random(11);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  int found = 0, made = 0;
  for (int step = 0; step < 4000; ++step) {
    const std::string name = pool[pick(poolSize)];
    const int action = pick(20);
    if (action < 8) {
      // Looked up before AddPoint, which may append a row of that very name.
      NamedPoint* want = firstInList(model, name);
      NamedPoint* got = nullptr;
      const int rows = model.RowCount();
      model.AddPoint(nullptr, nullptr, name.c_str(), 0, 0, &got, nullptr, true, false, false);
      if (want) {
        ASSERT_EQ(got, want) << "step " << step << " name '" << name << "'";
        ASSERT_EQ(model.RowCount(), rows);
        ++found;
      } else {
        ASSERT_EQ(model.RowCount(), rows + 1) << "step " << step;
        ASSERT_EQ(got, model.Rows().back());
        ++made;
      }
    } else if (action < 11) {  // a second row of a name, or a "Pt_%d" row
      // One time in four the name is null and the model generates one; find-by-name is off, so
      // duplicates build up.
      model.AddPoint(nullptr, A, pick(4) ? name.c_str() : nullptr, float(pick(50)), float(pick(50)),
                     nullptr, nullptr, false, false, false);
    } else if (action < 14 && model.RowCount() > 0) {
      // With an empty list there is no row to pick and pick(0) would divide by zero; the guard
      // then lets the action fall through to the sort branch.
      model.RenamePoint(model.Rows()[size_t(pick(model.RowCount()))], name);
    } else if (action < 16 && model.RowCount() > 0) {
      model.DeletePoint(model.Rows()[size_t(pick(model.RowCount()))], false);
    } else if (action < 17 && model.RowCount() > 1) {
      // Both picks can hit the same row, so the list may hold one point twice.
      model.DeletePoints({model.Rows()[size_t(pick(model.RowCount()))],
                          model.Rows()[size_t(pick(model.RowCount()))]});
    } else if (action < 19) {
      model.SetCurrentDocument(A);
      model.SortByColumn(pick(3));
    } else if (pick(10) == 0) {
      // Reached about once in 200 steps, some 20 times in the run, so the list has time to grow in
      // between.
      model.DeleteAllPoints();
    }
  }
  // These floors keep the run from passing with one of the two outcomes hardly tried.
  EXPECT_GT(found, 500);
  EXPECT_GT(made, 100);
}

TEST(PointModel, RenamingRedrawsTheMarkersWithTheNewName) {
  RecordingListener listener;
  PointModel model(&listener);
  NamedPoint* p = nullptr;
  model.AddPoint(nullptr, A, "old", 1, 2, &p, nullptr, false, false, false);
  listener.events.clear();
  model.RenamePoint(p, "");
  EXPECT_EQ(p->name, "");  // an empty name is accepted
  // The erase carries the old name, so it has to be sent before the name changes. The two spaces
  // after "draw" enclose the empty new name.
  EXPECT_EQ(listener.events, (std::vector<std::string>{"erase! old A(1,2)", "draw  A(1,2)"}));
}

// A document with two views: closing one view must not cost the user's points;
// the window calls RemoveDocument when the document itself closes.
TEST(PointModel, PointsOfADocumentGoOnlyWhenTheDocumentCloses) {
  PointModel model;
  NamedPoint *p = nullptr, *q = nullptr;
  model.AddPoint(nullptr, A, "p", 1, 1, &p, nullptr, false, false, false);
  model.AddPoint(p, B, nullptr, 2, 2, nullptr, nullptr, false, false, false);
  model.AddPoint(nullptr, A, "q", 3, 3, &q, nullptr, false, false, false);
  model.SetCurrentDocument(A);
  model.RemoveDocument(A);
  EXPECT_EQ(model.CurrentDocument(), nullptr);
  EXPECT_EQ(model.RowCount(), 2);  // the rows stay, without positions in A
  EXPECT_EQ(p->count, 1);
  // The position in B was the second entry and has moved down to index 0, so an index taken before
  // RemoveDocument is no longer valid.
  EXPECT_EQ(p->data[0].document, B);
  EXPECT_EQ(q->count, 0);
  EXPECT_EQ(p->xText, "");
}

}  // namespace
