// The point editor as a user meets it: its window and menu, Ctrl-clicks and
// drags in the views, renaming in the list, Delete, the points file through the
// file dialog, the grid finder on a rendered board. Headless, through the
// command entry point, the modal seam, the dialog driver and mouse events.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/PointsDlg.h"
#include "app/PanoramaDlg.h"
#include "app/Resource.h"
#include "image/FloatImage.h"
#include "platform/App.h"
#include "platform/Frame.h"
#include "platform/KeyInput.h"
#include "platform/ModalSeam.h"
#include "platform/PostedCall.h"
#include "points/PointTexts.h"
#include "tests/app/AppFixture.h"
#include "tests/common/TestSupport.h"
#include "tests/points/Checkerboard.h"

namespace {

namespace pt = pointtexts;

// A bright picture with a little structure, so markers show against it.
FloatImage Picture(int w, int h, float level) {
  FloatImage image;
  image.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.rows[y][x] = FloatPixel(level, level * 0.9f, level * 0.8f + 0.001f * x);
  return image;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PointEditorTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseSharedApp());
    ASSERT_TRUE(AfxRunCommand(ID_WINDOW_POINTEDITOR));
    editor_ = theApp.m_pPointsDlg;
    ASSERT_TRUE(editor_);
    // A fresh editor for each test: no points, the options as at start.
    editor_->Model().DeleteAllPoints();
    editor_->m_showPoints = editor_->m_showNames = editor_->m_wideCrosshair = editor_->m_magnifyPoints = true;
    editor_->m_alignToMinimum = false;
    editor_->m_pointSize = 4;
    driver_.reset(new DialogDriver(editor_));
  }
  void TearDown() override {
    driver_.reset();
    CloseAll();
    KeyState::ClearForced();
    EXPECT_EQ(modal::Unmet(), "");
    modal::Reset();
  }
  void CloseAll() {
    for (CHDRDoc* d : docs_) d->OnCloseDocument();
    docs_.clear();
    Pump();
  }
  static void Pump() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  // Opens image as name.pfm (its title) with a 1:1 view whose image starts at the client's corner.
  CHDRImageView* Open(const FloatImage& image, const std::string& name) {
    CHDRDoc* doc = OpenImageDocument(image, name);
    if (!doc) return nullptr;
    docs_.push_back(doc);
    Pump();
    auto* view = static_cast<CHDRImageView*>(doc->Views().front());
    Settle(view);
    return view;
  }
  void Settle(CHDRImageView* view) {
    view->m_zoom = 1.0f;
    view->m_originX = 0;
    view->m_originY = 0;
    Focus(view);
    view->Invalidate(FALSE);
    view->UpdateWindow();
  }
  static void Focus(CHDRImageView* view) {
    view->GetWidget()->window()->activateWindow();
    static_cast<CMDIChildWnd*>(view->GetParentFrame())->ActivateFrame();
    view->GetWidget()->setFocus();
    Pump();
  }
  static void Mouse(CHDRImageView* view, QEvent::Type type, int x, int y, Qt::MouseButton button,
                    Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(x, y), QPointF(x, y), button, held, mods);
    QApplication::sendEvent(view->GetWidget(), &e);
  }
  // A press, moves to each point on the way, and the release.
  static void Drag(CHDRImageView* view, int x0, int y0, int x1, int y1, bool ctrl = false) {
    const auto mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    Mouse(view, QEvent::MouseButtonPress, x0, y0, Qt::LeftButton, Qt::LeftButton, mods);
    for (int i = 1; i <= 3; ++i)
      Mouse(view, QEvent::MouseMove, x0 + (x1 - x0) * i / 3, y0 + (y1 - y0) * i / 3, Qt::NoButton,
            Qt::LeftButton, mods);
    Mouse(view, QEvent::MouseButtonRelease, x1, y1, Qt::LeftButton, Qt::NoButton, mods);
  }
  static void CtrlClick(CHDRImageView* view, int x, int y) { Drag(view, x, y, x, y, true); }

  PointModel& Model() { return editor_->Model(); }
  NamedPoint* Row(int i) { return Model().RowPoint(i); }
  std::string ListText(int row, int column) { return editor_->List().GetItemText(row, column); }
  // The row's position in doc, or null.
  static const PointEntry* In(const NamedPoint* p, const CHDRDoc* doc) {
    const int i = p ? p->EntryIndexOf(doc) : -1;
    return i >= 0 ? &p->data[i] : nullptr;
  }
  void ExpectAt(const NamedPoint* p, const CHDRDoc* doc, double x, double y, double tolerance = 1e-9) {
    const PointEntry* e = In(p, doc);
    ASSERT_TRUE(e) << (p ? p->name : "no row");
    EXPECT_NEAR(e->x, x, tolerance) << p->name;
    EXPECT_NEAR(e->y, y, tolerance) << p->name;
  }

  CPointsDlg* editor_ = nullptr;
  std::unique_ptr<DialogDriver> driver_;
  std::vector<CHDRDoc*> docs_;
};

TEST_F(PointEditorTest, TheWindowIsAToolWindowWithItsMenuAndColumnsAndTheCommandShowsItAgain) {
  EXPECT_EQ(driver_->Title(), pt::kWindowCaption);
  EXPECT_TRUE(editor_->GetWidget()->windowFlags() & Qt::Tool);
  EXPECT_EQ(editor_->List().GetColumnText(0), "Point");
  EXPECT_EQ(editor_->List().GetColumnText(1), "X");
  EXPECT_EQ(editor_->List().GetColumnWidth(0), 80);
  EXPECT_FALSE(driver_->IsVisible(IDC_POINTS_DEFAULT));
  for (UINT id : {ID_DISPLAY_SHOW_POINTS, ID_DISPLAY_SHOW_NAMES, ID_DISPLAY_WIDE_CROSSHAIR, ID_DISPLAY_MAGNIFY_POINTS})
    EXPECT_TRUE(driver_->MenuItemChecked(id)) << id;
  EXPECT_FALSE(driver_->MenuItemChecked(ID_CALC_ALIGN_TO_MINIMUM));
  // New point, from the menu and from the bar: "Pt_%d" rows without positions.
  ASSERT_TRUE(driver_->MenuCommand(ID_POINTS_NEW));
  ASSERT_TRUE(driver_->MenuCommand(ID_POINTS_NEW_BAR));
  ASSERT_EQ(editor_->List().GetItemCount(), 2);
  EXPECT_NE(ListText(0, 0), ListText(1, 0));
  EXPECT_EQ(ListText(0, 0).rfind("Pt_", 0), 0u);
  EXPECT_EQ(ListText(0, 1), "");
  // Align to minimum ticks its item.
  ASSERT_TRUE(driver_->MenuCommand(ID_CALC_ALIGN_TO_MINIMUM));
  EXPECT_TRUE(editor_->m_alignToMinimum);
  EXPECT_TRUE(driver_->MenuItemChecked(ID_CALC_ALIGN_TO_MINIMUM));
  ASSERT_TRUE(driver_->MenuCommand(ID_CALC_ALIGN_TO_MINIMUM));
  // Enter goes to the hidden default button and leaves the window up.
  driver_->Enter();
  EXPECT_TRUE(editor_->IsWindowVisible());
  EXPECT_EQ(editor_->List().GetItemCount(), 2);
  // Closing only hides it; the command shows the same window again.
  driver_->CloseBox();
  EXPECT_FALSE(editor_->IsWindowVisible());
  ASSERT_TRUE(AfxRunCommand(ID_WINDOW_POINTEDITOR));
  EXPECT_EQ(theApp.m_pPointsDlg, editor_);
  EXPECT_TRUE(editor_->IsWindowVisible());
  EXPECT_EQ(editor_->List().GetItemCount(), 2);
  // The list fills the client area as the window is sized.
  driver_->Resize(230, 310);
  CRect list;
  editor_->List().GetWindowRect(&list);
  EXPECT_EQ(list.Width(), 230);
  EXPECT_EQ(list.Height(), 310);
}

// Issue 22's new user: two pictures, points by Ctrl-click, a drag, a name typed
// in the list, Delete, Save All, everything closed, the pictures and the points
// back.
TEST_F(PointEditorTest, ANewUserPlacesDragsRenamesDeletesSavesAndLoadsThePointsBack) {
  CHDRImageView* a = Open(Picture(120, 90, 0.8f), "points-user-a");
  CHDRImageView* b = Open(Picture(100, 80, 0.6f), "points-user-b");
  ASSERT_TRUE(a && b);
  CHDRDoc* docA = a->GetDocument();
  CHDRDoc* docB = b->GetDocument();

  Focus(a);
  EXPECT_EQ(editor_->CurrentDocument(), docA) << "activation tells the editor";
  CtrlClick(a, 20, 15);
  CtrlClick(a, 70, 40);
  CtrlClick(a, 90, 70);
  ASSERT_EQ(Model().RowCount(), 3);
  ExpectAt(Row(0), docA, 20.5, 15.5);
  ExpectAt(Row(1), docA, 70.5, 40.5);
  EXPECT_EQ(ListText(0, 1), "20.5000");
  EXPECT_EQ(ListText(1, 2), "40.5000");
  // In the second picture a Ctrl-click gives the first row without a position there.
  Focus(b);
  EXPECT_EQ(editor_->CurrentDocument(), docB);
  EXPECT_EQ(ListText(0, 1), "") << "the columns show the current document";
  CtrlClick(b, 10, 12);
  CtrlClick(b, 50, 60);
  ASSERT_EQ(Model().RowCount(), 3) << "no new row while one lacks a position";
  ExpectAt(Row(0), docB, 10.5, 12.5);
  ExpectAt(Row(1), docB, 50.5, 60.5);
  EXPECT_EQ(In(Row(2), docB), nullptr);

  // A drag from near the second point: it keeps its grab offset.
  Focus(a);
  Drag(a, 72, 41, 82, 47);
  ExpectAt(Row(1), docA, 80.5, 46.5);
  EXPECT_EQ(editor_->Drag().point, nullptr) << "the release ends the drag";
  EXPECT_EQ(editor_->List().GetHotItem(), -1);
  ExpectAt(Row(1), docB, 50.5, 60.5);  // the other picture's position stays

  // A name typed in the list; accepting opens the next row's name.
  ASSERT_TRUE(driver_->DoubleClickRow(IDC_POINTS_LIST, 0));
  ASSERT_TRUE(editor_->List().IsEditingLabel());
  ASSERT_TRUE(driver_->TypeLabel(IDC_POINTS_LIST, "corner"));
  ASSERT_TRUE(driver_->PressKey(IDC_POINTS_LIST, VK_RETURN));
  EXPECT_EQ(Row(0)->name, "corner");
  EXPECT_EQ(ListText(0, 0), "corner");
  RunPostedCalls(editor_);
  Pump();
  EXPECT_TRUE(editor_->List().IsEditingLabel()) << "the next row's name opens";
  ASSERT_TRUE(driver_->PressKey(IDC_POINTS_LIST, VK_ESCAPE));
  EXPECT_EQ(Row(1)->name.rfind("Pt_", 0), 0u) << "cancelled: the name stays";
  // The last row's name accepted opens nothing after it.
  ASSERT_TRUE(driver_->DoubleClickRow(IDC_POINTS_LIST, 2));
  ASSERT_TRUE(driver_->TypeLabel(IDC_POINTS_LIST, "last"));
  ASSERT_TRUE(driver_->PressKey(IDC_POINTS_LIST, VK_RETURN));
  RunPostedCalls(editor_);
  EXPECT_EQ(Row(2)->name, "last");
  EXPECT_FALSE(editor_->List().IsEditingLabel());

  // Delete in the list, after the question.
  ASSERT_TRUE(driver_->ClickCell(IDC_POINTS_LIST, 2, 0));
  modal::ExpectMessageBox(IDYES);
  ASSERT_TRUE(driver_->PressKey(IDC_POINTS_LIST, VK_DELETE));
  ASSERT_EQ(modal::MessageBoxes().back().text, pt::kAskDeleteSelected);
  ASSERT_EQ(Model().RowCount(), 2);
  EXPECT_EQ(Row(1)->row, 1);
  const std::string second = Row(1)->name;

  // Save All through the file dialog.
  const std::string file = testsupport::TempPath("points-user.m");
  std::remove(file.c_str());
  modal::ExpectFileDialog({file});
  ASSERT_TRUE(driver_->MenuCommand(ID_POINTS_SAVE_ALL));
  EXPECT_EQ(modal::FileDialogs().back().fileName, pt::kPointsFileName);
  const std::string text = ReadFile(file);
  EXPECT_EQ(text,
            "File_Names = {\n'points-user-a.pfm'\n'points-user-b.pfm'\n};\n\n"
            "Point_Names = {\n'corner'\n'" + second + "'\n};\n\n"
            "Points(:,:,1) = [\n20.500000 15.500000\n80.500000 46.500000\n];\n\n"
            "Points(:,:,2) = [\n10.500000 12.500000\n50.500000 60.500000\n];\n\n");

  // Everything closes: the names stay, their positions went with the pictures.
  CloseAll();
  ASSERT_EQ(Model().RowCount(), 2);
  EXPECT_EQ(Row(0)->count, 0);
  EXPECT_EQ(editor_->CurrentDocument(), nullptr);

  // The pictures again, and the points loaded back (after No to saving first).
  CHDRImageView* a2 = Open(Picture(120, 90, 0.8f), "points-user-a");
  CHDRImageView* b2 = Open(Picture(100, 80, 0.6f), "points-user-b");
  ASSERT_TRUE(a2 && b2);
  modal::ExpectMessageBox(IDNO);
  modal::ExpectFileDialog({file});
  ASSERT_TRUE(driver_->MenuCommand(ID_POINTS_LOAD));
  EXPECT_EQ(modal::MessageBoxes().back().text, pt::kAskSaveBeforeLoad);
  ASSERT_EQ(Model().RowCount(), 2);
  EXPECT_EQ(Row(0)->name, "corner");
  ExpectAt(Row(0), a2->GetDocument(), 20.5, 15.5);
  ExpectAt(Row(1), a2->GetDocument(), 80.5, 46.5);
  ExpectAt(Row(0), b2->GetDocument(), 10.5, 12.5);
  ExpectAt(Row(1), b2->GetDocument(), 50.5, 60.5);

  // What the user sees: the markers over the picture and the list beside it.
  Focus(a2);
  a2->Invalidate(FALSE);
  a2->UpdateWindow();
  Pump();
  const QImage view = AfxGetMainFrame()->GetWidget()->grab().toImage();
  const QImage list = driver_->Screenshot();
  QImage shot(view.width() + list.width() + 8, std::max(view.height(), list.height()), QImage::Format_RGB32);
  shot.fill(Qt::darkGray);
  {
    QPainter p(&shot);
    p.drawImage(0, 0, view);
    p.drawImage(view.width() + 8, 0, list);
  }
  const std::string png = std::string(LUMIVEX_BINARY_DIR) + "/point-editor-screenshot.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(png)));
  // The thick black arm of the first marker beside its grey diagonal.
  const QImage& surface = a2->Surface();
  EXPECT_EQ(surface.pixel(17, 11) & 0xFFFFFFu, 0u);
  EXPECT_EQ(surface.pixel(17, 12) & 0xFFFFFFu, 0x808080u) << "the grey line exclusive-ored on black";
}

TEST_F(PointEditorTest, MarkersDrawOnPaintAndGoWithShowPointsThenTheMouseSelectsAgain) {
  CHDRImageView* v = Open(Picture(80, 60, 0.9f), "points-markers");
  ASSERT_TRUE(v);
  const QImage before = v->Surface().copy();
  CtrlClick(v, 30, 30);
  ASSERT_EQ(Model().RowCount(), 1);
  v->Invalidate(FALSE);
  v->UpdateWindow();
  const QImage marked = v->Surface().copy();
  // Arms from the corners of radius 4 towards radius 2, black over the picture.
  EXPECT_EQ(marked.pixel(27, 26) & 0xFFFFFFu, 0u);
  EXPECT_NE(marked, before);
  // The window closed with its close box still lets the views edit points.
  driver_->CloseBox();
  ASSERT_FALSE(editor_->IsWindowVisible());
  Drag(v, 31, 31, 33, 31);
  ExpectAt(Row(0), v->GetDocument(), 32.5, 30.5);
  Drag(v, 33, 31, 31, 31);
  ASSERT_TRUE(AfxRunCommand(ID_WINDOW_POINTEDITOR));
  // Show points off: the repaint shows the picture alone, and a drag makes a selection.
  ASSERT_TRUE(driver_->MenuCommand(ID_DISPLAY_SHOW_POINTS));
  EXPECT_FALSE(driver_->MenuItemChecked(ID_DISPLAY_SHOW_POINTS));
  v->UpdateWindow();
  EXPECT_EQ(v->Surface(), before);
  Drag(v, 10, 10, 20, 20);
  EXPECT_TRUE(v->HasSelection());
  ExpectAt(Row(0), v->GetDocument(), 30.5, 30.5);
  AfxRunCommand(ID_SELECT_NONE);
  ASSERT_TRUE(driver_->MenuCommand(ID_DISPLAY_SHOW_POINTS));
  v->UpdateWindow();
  EXPECT_EQ(v->Surface(), marked);
  // Names off: the label's box goes from the repaint.
  ASSERT_TRUE(driver_->MenuCommand(ID_DISPLAY_SHOW_NAMES));
  v->UpdateWindow();
  EXPECT_NE(v->Surface(), marked);
  ASSERT_TRUE(driver_->MenuCommand(ID_DISPLAY_SHOW_NAMES));
  // A drag that ends where it began leaves the marker as a fresh paint draws it.
  Drag(v, 31, 29, 31, 29);
  const QImage afterDrag = v->Surface().copy();
  v->Invalidate(FALSE);
  v->UpdateWindow();
  EXPECT_EQ(afterDrag, v->Surface());
  // Point size through its prompt: a bigger marker.
  modal::ExpectDialog(IDD_GET_NUMBER, [](DialogDriver& d) {
    EXPECT_EQ(d.Title(), pt::kPointSizeTitle);
    d.Type(IDC_GET_NUMBER_VALUE, "9");
    d.Click(IDOK);
  });
  ASSERT_TRUE(driver_->MenuCommand(ID_DISPLAY_POINT_SIZE));
  EXPECT_EQ(editor_->m_pointSize, 9);
  v->UpdateWindow();
  EXPECT_EQ(v->Surface().pixel(23, 22) & 0xFFFFFFu, 0u);
}

// While a point is dragged in one picture its markers in the others are the
// hot row's green; the release turns them black again.
TEST_F(PointEditorTest, ADragColoursThePointsMarkersInItsOtherPicturesGreen) {
  CHDRImageView* a = Open(Picture(80, 60, 0.9f), "points-hot-a");
  CHDRImageView* b = Open(Picture(80, 60, 0.9f), "points-hot-b");
  ASSERT_TRUE(a && b);
  Model().AddPoint(nullptr, a->GetDocument(), "p", 30.5f, 30.5f, nullptr, nullptr, false, false, true);
  Model().AddPoint(Row(0), b->GetDocument(), nullptr, 40.5f, 20.5f, nullptr, nullptr, false, false, true);
  b->Invalidate(FALSE);
  b->UpdateWindow();
  // The arm of b's marker, beside its diagonal: (40 − 4 + 1, 20 − 4).
  EXPECT_EQ(b->Surface().pixel(37, 16) & 0xFFFFFFu, 0u);
  Focus(a);
  Mouse(a, QEvent::MouseButtonPress, 31, 31, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(editor_->List().GetHotItem(), 0);
  EXPECT_EQ(b->Surface().pixel(37, 16) & 0xFFFFFFu, 0x00FF00u);
  Mouse(a, QEvent::MouseButtonRelease, 31, 31, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(editor_->List().GetHotItem(), -1);
  EXPECT_EQ(b->Surface().pixel(37, 16) & 0xFFFFFFu, 0u);
  // Both pictures show what a fresh paint shows.
  for (CHDRImageView* v : {a, b}) {
    const QImage now = v->Surface().copy();
    v->Invalidate(FALSE);
    v->UpdateWindow();
    EXPECT_EQ(now, v->Surface());
  }
}

TEST_F(PointEditorTest, TheDeleteKeyInAViewDeletesTheDraggedPointOnlyDuringADrag) {
  CHDRImageView* v = Open(Picture(80, 60, 0.7f), "points-delete");
  ASSERT_TRUE(v);
  CtrlClick(v, 20, 20);
  CtrlClick(v, 40, 40);
  ASSERT_EQ(Model().RowCount(), 2);
  v->OnKeyDown(VK_DELETE, 1, 0);
  EXPECT_EQ(Model().RowCount(), 2) << "no drag: nothing";
  Mouse(v, QEvent::MouseButtonPress, 41, 41, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(editor_->List().GetHotItem(), 1);
  v->OnKeyDown(VK_DELETE, 1, 0);
  Mouse(v, QEvent::MouseButtonRelease, 41, 41, Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(Model().RowCount(), 1);
  EXPECT_EQ(editor_->List().GetItemCount(), 1);
  ExpectAt(Row(0), v->GetDocument(), 20.5, 20.5);
  // The picture shows the remaining marker only, as a fresh paint does.
  const QImage now = v->Surface().copy();
  v->Invalidate(FALSE);
  v->UpdateWindow();
  EXPECT_EQ(now, v->Surface());
}

TEST_F(PointEditorTest, ClosingOneOfTwoViewsKeepsThePointsTheLastViewTakesThem) {
  CHDRImageView* v = Open(Picture(80, 60, 0.7f), "points-two-views");
  ASSERT_TRUE(v);
  CHDRDoc* doc = v->GetDocument();
  CtrlClick(v, 25, 25);
  ASSERT_TRUE(AfxRunCommand(ID_WINDOW_NEW));
  Pump();
  ASSERT_EQ(doc->Views().size(), 2u);
  auto* second = static_cast<CHDRImageView*>(doc->Views().back());
  Settle(second);
  // A press in one view hides the point in the other during the drag; the
  // release draws it there at its new place.
  Drag(v, 25, 25, 35, 30);
  ExpectAt(Row(0), doc, 35.5, 30.5);
  const QImage shown = second->Surface().copy();
  second->Invalidate(FALSE);
  second->UpdateWindow();
  EXPECT_EQ(second->Surface(), shown);
  // One view closes: the picture is still open and keeps its point.
  second->GetParentFrame()->DestroyWindow();
  Pump();
  ASSERT_EQ(doc->Views().size(), 1u);
  ExpectAt(Row(0), doc, 35.5, 30.5);
  Focus(v);
  EXPECT_EQ(editor_->CurrentDocument(), doc);
  // The last one: the position goes, the row stays.
  CloseAll();
  ASSERT_EQ(Model().RowCount(), 1);
  EXPECT_EQ(Row(0)->count, 0);
  EXPECT_EQ(editor_->CurrentDocument(), nullptr);
}

TEST_F(PointEditorTest, LoadEndsWhenTheSaveAskedForDoesNotHappenAndReportsAFileThatCannotBeOpened) {
  CHDRImageView* v = Open(Picture(60, 40, 0.5f), "points-load");
  ASSERT_TRUE(v);
  CtrlClick(v, 10, 10);
  ASSERT_EQ(Model().RowCount(), 1);
  // Yes to saving first, then the save dialog cancelled: no load, the point stays.
  modal::ExpectMessageBox(IDYES);
  modal::ExpectFileDialog({});
  ASSERT_TRUE(driver_->MenuCommand(ID_POINTS_LOAD));
  EXPECT_EQ(modal::FileDialogs().size(), 1u) << "no open dialog after the cancelled save";
  ASSERT_EQ(Model().RowCount(), 1);
  ExpectAt(Row(0), v->GetDocument(), 10.5, 10.5);
  // Yes, and a save that fails: reported, and still no load.
  modal::Reset();
  modal::ExpectMessageBox(IDYES);
  modal::ExpectFileDialog({testsupport::TempPath("no-such-folder/points.m")});
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(driver_->MenuCommand(ID_POINTS_LOAD));
  ASSERT_EQ(modal::MessageBoxes().size(), 2u);
  EXPECT_NE(modal::MessageBoxes()[1].text.find("no-such-folder"), std::string::npos);
  EXPECT_EQ(modal::FileDialogs().size(), 1u);
  ASSERT_EQ(Model().RowCount(), 1);
  // Cancel to the question ends it too.
  modal::Reset();
  modal::ExpectMessageBox(IDCANCEL);
  ASSERT_TRUE(driver_->MenuCommand(ID_POINTS_LOAD));
  EXPECT_TRUE(modal::FileDialogs().empty());
  // No, and a file that cannot be read: reported, the points stay.
  modal::Reset();
  modal::ExpectMessageBox(IDNO);
  modal::ExpectFileDialog({testsupport::TempPath("missing-points.m")});
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(driver_->MenuCommand(ID_POINTS_LOAD));
  ASSERT_EQ(modal::MessageBoxes().size(), 2u);
  EXPECT_NE(modal::MessageBoxes()[1].text.find("missing-points.m"), std::string::npos);
  ASSERT_EQ(Model().RowCount(), 1);
  ExpectAt(Row(0), v->GetDocument(), 10.5, 10.5);
}

TEST_F(PointEditorTest, ImportMergesByNameAndTheAnswerDecidesWhetherPositionsMove) {
  CHDRImageView* v = Open(Picture(60, 40, 0.5f), "points-import");
  ASSERT_TRUE(v);
  CHDRDoc* doc = v->GetDocument();
  const std::string file = testsupport::TempPath("points-import.m");
  {
    std::ofstream out(file);
    out << "File_Names = {\n'points-import.pfm'\n};\n\nPoint_Names = {\n'Alpha'\n'Beta'\n};\n\n"
           "Points(:,:,1) = [\n5.250000 6.500000\n7.000000 8.000000\n];\n";
  }
  struct Case {
    int answer;
    double alphaX;
  };
  for (const Case& c : {Case{IDNO, 30.5}, Case{IDYES, 5.25}}) {
    SCOPED_TRACE(c.answer);
    Model().DeleteAllPoints();
    Model().AddPoint(nullptr, doc, "alpha", 30.5f, 20.5f, nullptr, nullptr, false, false, true);
    modal::ExpectFileDialog({file});
    modal::ExpectMessageBox(c.answer);
    ASSERT_TRUE(driver_->MenuCommand(ID_POINTS_IMPORT));
    EXPECT_EQ(modal::MessageBoxes().back().text, pt::kAskOverwriteOnImport);
    ASSERT_EQ(Model().RowCount(), 2) << "Alpha found by name, Beta new";
    EXPECT_EQ(Row(0)->name, "alpha");
    ExpectAt(Row(0), doc, c.alphaX, c.answer == IDYES ? 6.5 : 20.5);
    ExpectAt(Row(1), doc, 7.0, 8.0);
    modal::Reset();
  }
}

TEST_F(PointEditorTest, SortingByAColumnTwiceReversesAndTheListFollowsTheModel) {
  CHDRImageView* v = Open(Picture(90, 60, 0.5f), "points-sort");
  ASSERT_TRUE(v);
  CtrlClick(v, 50, 10);
  CtrlClick(v, 10, 20);
  CtrlClick(v, 30, 30);
  ASSERT_TRUE(driver_->ClickHeader(IDC_POINTS_LIST, 1));
  EXPECT_EQ(ListText(0, 1), "10.5000");
  EXPECT_EQ(ListText(2, 1), "50.5000");
  ASSERT_TRUE(driver_->ClickHeader(IDC_POINTS_LIST, 1));
  EXPECT_EQ(ListText(0, 1), "50.5000");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Row(i)->row, i);
    EXPECT_EQ(editor_->List().GetItemData(i), reinterpret_cast<uintptr_t>(Row(i)));
    EXPECT_EQ(ListText(i, 0), Row(i)->name);
  }
}

// Issue 23's user: a rendered board, four points around one square, the grid
// finder through its menu command, then the centres of the squares.
TEST_F(PointEditorTest, TheGridFinderGrowsFromFourSeedsOverARenderedBoardThenGridCentres) {
  const testsupport::Checkerboard board(20.0, 20.0, 20.0, 6, 5);
  CHDRImageView* v = Open(testsupport::RenderCheckerboard(160, 140, board), "points-board");
  ASSERT_TRUE(v);
  CHDRDoc* doc = v->GetDocument();
  // Seeds a pixel or so off the corners of the square between board corners
  // (2, 2) and (3, 3): first, across the rows, diagonal, across the columns.
  CtrlClick(v, 60, 61);
  CtrlClick(v, 61, 80);
  CtrlClick(v, 79, 79);
  CtrlClick(v, 80, 60);
  ASSERT_EQ(Model().RowCount(), 4);
  // Fewer than four rows selected: the message, nothing moves.
  ASSERT_TRUE(driver_->ClickCell(IDC_POINTS_LIST, 0, 0));
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(driver_->MenuCommand(ID_CALC_FIND_GRID));
  EXPECT_EQ(modal::MessageBoxes().back().text, pt::kSelectFourPoints);
  EXPECT_EQ(Model().RowCount(), 4);
  for (int r = 1; r < 4; ++r) ASSERT_TRUE(driver_->ClickCell(IDC_POINTS_LIST, r, 0, true));
  ASSERT_EQ(editor_->List().GetSelectedCount(), 4u);
  ASSERT_TRUE(driver_->MenuCommand(ID_CALC_FIND_GRID));
  // 30 of the board's 7 × 6 corners; on its edge against the grey surround
  // the weaker corners are left out.
  EXPECT_EQ(Model().RowCount(), 30);
  EXPECT_EQ(Row(0)->name, "P_63_63");
  EXPECT_EQ(Row(3)->name, "P_64_63");
  double worst = 0;
  for (const NamedPoint* p : Model().Rows()) {
    int c = 0, r = 0;
    ASSERT_EQ(std::sscanf(p->name.c_str(), "P_%d_%d", &c, &r), 2) << p->name;
    const PointEntry* e = In(p, doc);
    ASSERT_TRUE(e);
    // Column 63 is board corner 2 across x; rows run down the picture.
    const double tx = board.CornerX(c - 61), ty = board.CornerY(r - 61);
    worst = std::max(worst, std::hypot(e->x - tx, e->y - ty));
  }
  EXPECT_LT(worst, 0.15);
  // The X column shows where the seed went.
  EXPECT_EQ(ListText(0, 1), FormatPointCoordinate(In(Row(0), doc)->x));
  // Grid centres after Yes: one centre per square of found corners.
  modal::ExpectMessageBox(IDYES);
  ASSERT_TRUE(driver_->MenuCommand(ID_CALC_FIND_GRID_CENTRES));
  EXPECT_EQ(modal::MessageBoxes().back().caption, pt::kGridCentresCaption);
  ASSERT_EQ(Model().RowCount(), 20);
  EXPECT_EQ(Row(0)->name, "C_61_61");
  ExpectAt(Row(0), doc, 30.0, 30.0, 0.15);  // the board's top left square
}

// The centres' markers show in every view of the picture as soon as the
// command ends, as a fresh paint would draw them.
TEST_F(PointEditorTest, GridCentresAreDrawnAtOnceInEveryViewOfThePicture) {
  CHDRImageView* v = Open(Picture(90, 90, 0.8f), "points-centres");
  ASSERT_TRUE(v);
  CHDRDoc* doc = v->GetDocument();
  ASSERT_TRUE(AfxRunCommand(ID_WINDOW_NEW));
  Pump();
  ASSERT_EQ(doc->Views().size(), 2u);
  auto* second = static_cast<CHDRImageView*>(doc->Views().back());
  Settle(second);
  Focus(v);
  // 3 × 3 corners 20 pixels apart: four squares, centres at 30 and 50.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const std::string name = "P_" + std::to_string(63 + c) + "_" + std::to_string(63 + r);
      Model().AddPoint(nullptr, doc, name.c_str(), 20.0f + 20 * c, 20.0f + 20 * r, nullptr, nullptr,
                       false, false, true);
    }
  modal::ExpectMessageBox(IDYES);
  ASSERT_TRUE(driver_->MenuCommand(ID_CALC_FIND_GRID_CENTRES));
  ASSERT_EQ(Model().RowCount(), 4);
  ExpectAt(Row(3), doc, 50.0, 50.0, 1e-4);
  for (CHDRImageView* view : {v, second}) {
    const QImage now = view->Surface().copy();
    view->Invalidate(FALSE);
    view->UpdateWindow();
    EXPECT_EQ(now, view->Surface()) << (view == v ? "first view" : "second view");
    // A black arm of the centre marker at (30, 30), beside its diagonal.
    EXPECT_EQ(now.pixel(27, 26) & 0xFFFFFFu, 0u);
  }
}

// A paint draws only the markers that reach its clip; painting the view tile
// by tile must still give what one whole repaint gives: arms, diagonals and
// labels of markers that cross tile edges included.
TEST_F(PointEditorTest, RepaintingAViewTileByTileShowsWhatAWholeRepaintShows) {
  CHDRImageView* v = Open(Picture(200, 150, 0.7f), "points-tiles");
  ASSERT_TRUE(v);
  v->m_zoom = 2.0f;  // magnified markers, radius 8
  const char* names[] = {"a", "corner", "a rather long name for a label", "点", "P_63_64", ""};
  for (int i = 0; i < 36; ++i)
    Model().AddPoint(nullptr, v->GetDocument(), names[i % 6], 7.3f + 33.1f * (i % 6), 5.6f + 23.7f * (i / 6),
                     nullptr, nullptr, false, false, false);
  v->Invalidate(FALSE);
  v->UpdateWindow();
  const QImage whole = v->Surface().copy();
  // Paint something else over everything, then give the markers back tile by tile.
  v->m_zoom = 1.0f;
  v->Invalidate(FALSE);
  v->UpdateWindow();
  ASSERT_NE(v->Surface(), whole);
  v->m_zoom = 2.0f;
  for (int y = 0; y < whole.height(); y += 5)
    for (int x = 0; x < whole.width(); x += 7) {
      const CRect tile(x, y, x + 7, y + 5);
      v->InvalidateRect(&tile, FALSE);
      v->UpdateWindow();
    }
  EXPECT_EQ(v->Surface(), whole);
}

TEST_F(PointEditorTest, TheSnappingCommandsAskFirstAndMoveOnlyTheSelectedPoints) {
  FloatImage image = Picture(60, 40, 0.8f);
  image.rows[10][12] = FloatPixel(0, 0, 0);
  CHDRImageView* v = Open(image, "points-snap");
  ASSERT_TRUE(v);
  CHDRDoc* doc = v->GetDocument();
  CtrlClick(v, 14, 9);
  CtrlClick(v, 40, 30);
  ASSERT_TRUE(driver_->ClickCell(IDC_POINTS_LIST, 0, 0));
  modal::ExpectMessageBox(IDNO);
  ASSERT_TRUE(driver_->MenuCommand(ID_CALC_FIND_LOCAL_MINIMUM));
  EXPECT_EQ(modal::MessageBoxes().back().text, pt::kAskModifySelected);
  ExpectAt(Row(0), doc, 14.5, 9.5);
  modal::ExpectMessageBox(IDYES);
  ASSERT_TRUE(driver_->MenuCommand(ID_CALC_FIND_LOCAL_MINIMUM));
  const PointEntry* e = In(Row(0), doc);
  ASSERT_TRUE(e);
  EXPECT_NEAR(e->x, 12.5, 0.5);
  EXPECT_NEAR(e->y, 10.5, 0.5);
  ExpectAt(Row(1), doc, 40.5, 30.5);
  // Align to minimum: a Ctrl-click lands on the dark pixel too.
  ASSERT_TRUE(driver_->MenuCommand(ID_CALC_ALIGN_TO_MINIMUM));
  CtrlClick(v, 10, 12);
  ASSERT_EQ(Model().RowCount(), 3);
  EXPECT_NEAR(In(Row(2), doc)->x, 12.5, 0.5);
  EXPECT_NEAR(In(Row(2), doc)->y, 10.5, 0.5);
  // Grid centres without a current document: the message only.
  CloseAll();
  modal::ExpectMessageBox(IDOK);
  ASSERT_TRUE(driver_->MenuCommand(ID_CALC_FIND_GRID_CENTRES));
  EXPECT_EQ(modal::MessageBoxes().back().text, pt::kNoActiveDocument);
}

// A panorama conversion into a new image carries the named points along: the
// mirrored ball's centre lands at the latitude/longitude image's centre, its
// corner (outside the ball) is not carried.
TEST_F(PointEditorTest, APanoramaConversionIntoANewImageCarriesThePointsAlong) {
  CHDRImageView* v = Open(Picture(40, 40, 0.6f), "points-ball");
  ASSERT_TRUE(v);
  CHDRDoc* ball = v->GetDocument();
  Model().AddPoint(nullptr, ball, "centre", 20.0f, 20.0f, nullptr, nullptr, false, false, true);
  Model().AddPoint(nullptr, ball, "corner", 1.0f, 1.0f, nullptr, nullptr, false, false, true);
  modal::ExpectDialog(IDD_PANORAMA, [](DialogDriver& d) {
    d.SelectItem(IDC_PANORAMA_SOURCE_FORMAT, 0);  // Mirrored Ball
    d.SelectItem(IDC_PANORAMA_TARGET_FORMAT, 3);  // Latitude/Longitude
    d.Type(IDC_PANORAMA_TARGET_WIDTH, "64");
    d.Type(IDC_PANORAMA_TARGET_HEIGHT, "32");
    d.Click(IDOK);
  });
  ASSERT_TRUE(AfxRunCommand(ID_PANORAMA_CONVERT));
  Pump();
  CHDRDoc* made = static_cast<CHDRDoc*>(theApp.m_pActiveView->GetDocument());
  ASSERT_NE(made, ball);
  docs_.push_back(made);
  ASSERT_EQ(made->m_image->width, 64);
  ExpectAt(Row(0), made, 32.0, 16.0, 1e-3);
  EXPECT_EQ(In(Row(1), made), nullptr);
  ExpectAt(Row(0), ball, 20.0, 20.0);
  EXPECT_EQ(editor_->CurrentDocument(), made) << "the new window is activated";
  EXPECT_EQ(ListText(0, 1), "32.0000");
}

}  // namespace
