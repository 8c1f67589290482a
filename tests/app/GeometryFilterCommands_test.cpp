// The view's geometric and filter commands driven as the user runs them: the
// command entry point, the view's keys and the number prompts answered through
// the modal seam. The operations' arithmetic is tested in tests/ops; here each
// command must run its operation, ask exactly its prompt, show the wait
// cursor exactly when it should, mark the document and refresh every view.
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/Resource.h"
#include "image/FloatImage.h"
#include "image/ImageLimits.h"
#include "ops/Filters.h"
#include "ops/Geometry.h"
#include "platform/App.h"
#include "platform/Frame.h"
#include "platform/Dialog.h"
#include "platform/KeyInput.h"
#include "platform/ModalSeam.h"
#include "tests/app/AppFixture.h"
#include "tests/common/TestSupport.h"

namespace {

// Distinct pixels, so a wrong source pixel or a missed turn shows.
FloatImage Fixture(int w, int h) {
  FloatImage image;
  image.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.rows[y][x] = FloatPixel(0.1f + x, 0.5f + y, 0.25f * (x + 3 * y) + 0.125f);
  return image;
}

bool SameImage(const FloatImage& a, const FloatImage& b) {
  if (a.width != b.width || a.height != b.height || a.IsEmpty() != b.IsEmpty()) return false;
  return a.IsEmpty() || std::memcmp(a.Pixels(), b.Pixels(), size_t(a.PixelCount()) * sizeof(FloatPixel)) == 0;
}

// The wait cursor's depth right after each operation, and the paints of the
// view during the command: the sequence repaints its own view at once.
std::vector<int> g_depths;
class CommandWatch : public QObject {
 public:
  explicit CommandWatch(CHDRImageView* view) : view_(view) {
    g_depths.clear();
    CHDRImageView::ImageOperationObserver = [](CHDRImageView*) { g_depths.push_back(theApp.WaitCursorDepth()); };
    view->GetWidget()->installEventFilter(this);
  }
  ~CommandWatch() override {
    view_->GetWidget()->removeEventFilter(this);
    CHDRImageView::ImageOperationObserver = nullptr;
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;

 private:
  CHDRImageView* view_;
};

class GeometryFilterCommandTest : public SharedAppTest {
 protected:
  void TearDown() override {
    SetImageByteBudget(0);
    SharedAppTest::TearDown();
  }
  // Opens image in a window, and a second window on the same document.
  CHDRImageView* Open(const FloatImage& image, const std::string& name) {
    view_ = OpenFileView(image, name);
    if (!view_) return nullptr;
    Settle();
    CHDRDoc* doc = doc_ = view_->GetDocument();
    EXPECT_TRUE(AfxRunCommand(ID_WINDOW_NEW));
    Settle();
    EXPECT_EQ(doc->Views().size(), 2u);
    other_ = static_cast<CHDRImageView*>(doc->Views().back());
    Activate(view_);
    return view_;
  }
  static void Settle() {
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
  }
  static void Activate(CHDRImageView* view) {
    view->GetWidget()->window()->activateWindow();
    view->GetWidget()->setFocus();
    AfxGetMainFrame()->MDIActivate(static_cast<CMDIChildWnd*>(view->GetParentFrame()));
    Settle();
  }
  // Both views painted and the document unmarked, so what a command does shows.
  void Quiet() {
    doc_->SetModifiedFlag(FALSE);
    for (CHDRImageView* v : {view_, other_}) {
      v->Invalidate(FALSE);
      v->UpdateWindow();
      ASSERT_FALSE(v->m_displayDirty);
    }
  }
  FloatImage& Image() { return *doc_->m_image; }
  // The document back to a w × h fixture, quiet; returns a copy to apply the
  // expected operation to.
  FloatImage Restart(int w, int h) {
    FloatImage fresh = Fixture(w, h);
    Image().Swap(fresh);
    Quiet();
    return Image();
  }
  static void Key(CHDRImageView* view, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    KeyState::Force(VK_SHIFT, mods & Qt::ShiftModifier);
    KeyState::Force(VK_CONTROL, mods & Qt::ControlModifier);
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(view->GetWidget(), &press);
    KeyState::ClearForced();
  }
  // Nothing happened: same pixels, unmarked, neither view refreshed.
  void ExpectUntouched(const FloatImage& before) {
    EXPECT_TRUE(SameImage(Image(), before));
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_FALSE(view_->m_displayDirty);
    EXPECT_FALSE(other_->m_displayDirty);
  }

  CHDRDoc* doc_ = nullptr;
  CHDRImageView* view_ = nullptr;
  CHDRImageView* other_ = nullptr;
};

struct PlainCommand {
  const char* name;
  UINT id;
  std::function<void(FloatImage&)> expected;
};

// Each command without a prompt runs its own operation (the sequence around it
// is checked row by row in ImageCommands_test.cpp).
TEST_F(GeometryFilterCommandTest, PlainCommandsRunTheirOwnOperation) {
  const PlainCommand commands[] = {
      {"rotate 90", ID_IMAGE_ROTATE90, [](FloatImage& i) { i.Rotate90(); }},
      {"rotate 180", ID_IMAGE_ROTATE180, [](FloatImage& i) { Rotate180(i); }},
      {"rotate 270", ID_IMAGE_ROTATE270, [](FloatImage& i) { Rotate270(i); }},
      {"flip h", ID_IMAGE_FLIP_HORIZONTAL, [](FloatImage& i) { FlipHorizontal(i); }},
      {"flip v", ID_IMAGE_FLIP_VERTICAL, [](FloatImage& i) { FlipVertical(i); }},
      {"half", ID_SIZE_HALF, [](FloatImage& i) { HalfSize(i); }},
      {"double", ID_SIZE_DOUBLE, [](FloatImage& i) { i.DoubleSize(); }},
      {"half x", ID_SIZE_HALF_X, [](FloatImage& i) { HalfSizeX(i); }},
      {"half y", ID_SIZE_HALF_Y, [](FloatImage& i) { HalfSizeY(i); }},
      {"swap bytes", ID_PIXEL_SWAP_BYTE_ORDER, [](FloatImage& i) { i.SwapByteOrder(); }},
      {"x derivative", ID_FILTER_X_DERIVATIVE, DerivativeX},
      {"y derivative", ID_FILTER_Y_DERIVATIVE, DerivativeY},
      {"deinterlace", ID_FILTER_INTERLACE, Deinterlace},
      {"neighbour average", ID_FILTER_NEIGHBOUR_AVERAGE, NeighbourAverage},
      {"gradient", ID_FILTER_GRADIENT, GradientMagnitude},
      {"corner detect", ID_FILTER_CORNER_DETECT, CornerDetect},
      {"small circle blur", ID_FILTER_SMALL_CIRCLE_BLUR, SmallCircleBlur},
  };
  ASSERT_TRUE(Open(Fixture(6, 5), "plain"));
  for (const PlainCommand& c : commands) {
    SCOPED_TRACE(c.name);
    FloatImage expected = Restart(6, 5);
    c.expected(expected);
    ASSERT_FALSE(SameImage(expected, Image())) << "the fixture must show the command";
    ASSERT_TRUE(AfxRunCommand(c.id));
    EXPECT_TRUE(SameImage(Image(), expected));
    EXPECT_TRUE(doc_->IsModified());
    Settle();
    EXPECT_EQ(other_->m_displayImage.width, Image().width) << "the other view shows the new image";
    EXPECT_EQ(other_->m_displayImage.height, Image().height);
  }
  // Half size of one pixel empties the image: that is a change.
  FloatImage one = Fixture(1, 1);
  Image().Swap(one);
  Quiet();
  ASSERT_TRUE(AfxRunCommand(ID_SIZE_HALF));
  EXPECT_TRUE(Image().IsEmpty());
  EXPECT_TRUE(doc_->IsModified());
}

// The keys of the view run the same commands as the menu.
TEST_F(GeometryFilterCommandTest, ViewKeysTurnFlipAndSwap) {
  ASSERT_TRUE(Open(Fixture(3, 2), "keys"));
  const struct {
    int key;
    Qt::KeyboardModifiers mods;
    std::function<void(FloatImage&)> expected;
  } keys[] = {
      {Qt::Key_R, Qt::NoModifier, [](FloatImage& i) { i.Rotate90(); }},
      {Qt::Key_R, Qt::ShiftModifier, [](FloatImage& i) { Rotate270(i); }},
      {Qt::Key_H, Qt::NoModifier, [](FloatImage& i) { FlipHorizontal(i); }},
      {Qt::Key_V, Qt::NoModifier, [](FloatImage& i) { FlipVertical(i); }},
      {Qt::Key_B, Qt::NoModifier, [](FloatImage& i) { i.SwapByteOrder(); }},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    Quiet();
    FloatImage expected = Image();
    k.expected(expected);
    Key(view_, k.key, k.mods);
    EXPECT_TRUE(SameImage(Image(), expected));
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_TRUE(other_->m_displayDirty);
  }
  // R and Shift+R undo each other; H twice and B twice too.
  FloatImage before = Image();
  Key(view_, Qt::Key_R);
  Key(view_, Qt::Key_R, Qt::ShiftModifier);
  Key(view_, Qt::Key_H);
  Key(view_, Qt::Key_H);
  Key(view_, Qt::Key_B);
  Key(view_, Qt::Key_B);
  EXPECT_TRUE(SameImage(Image(), before));
}

// Each prompt with its exact title, labels and start values; Cancel changes
// nothing at all.
TEST_F(GeometryFilterCommandTest, PromptsShowTheirTextsAndCancelChangesNothing) {
  ASSERT_TRUE(Open(Fixture(7, 5), "prompts"));
  Quiet();
  const FloatImage before = Image();

  using Texts = std::vector<std::pair<int, std::string>>;
  const struct {
    UINT id;
    int dialog;
    const char* title;
    Texts texts;  // control, text shown at the start
    std::function<void(DialogDriver&)> cancel;
  } prompts[] = {
      {ID_IMAGE_PAN_WRAP, IDD_GET_TWO_NUMBERS, "平移与WRAP",
       {{IDC_GET_TWO_NUMBERS_DESCRIPTION, "Pan 像素\n宽度: 7  高度: 5"}, {IDC_GET_TWO_NUMBERS_LABEL1, "右"},
        {IDC_GET_TWO_NUMBERS_LABEL2, "下"}, {IDC_GET_TWO_NUMBERS_VALUE1, "0"}, {IDC_GET_TWO_NUMBERS_VALUE2, "0"}},
       [](DialogDriver& d) {
         d.Type(IDC_GET_TWO_NUMBERS_VALUE1, "3");
         d.Click(IDCANCEL);
       }},
      {ID_SIZE_ARBITRARY, IDD_GET_TWO_NUMBERS, "新建图像尺寸",
       {{IDC_GET_TWO_NUMBERS_DESCRIPTION, "像素"}, {IDC_GET_TWO_NUMBERS_LABEL1, "宽度"},
        {IDC_GET_TWO_NUMBERS_LABEL2, "高度"}, {IDC_GET_TWO_NUMBERS_VALUE1, "7"}, {IDC_GET_TWO_NUMBERS_VALUE2, "5"}},
       [](DialogDriver& d) { d.Escape(); }},
      {ID_FILTER_GAUSSIAN_BLUR, IDD_GET_NUMBER, "模糊",
       {{IDC_GET_NUMBER_LABEL, "模糊宽度"}, {IDC_GET_NUMBER_VALUE, "4"}}, [](DialogDriver& d) { d.CloseBox(); }},
      {ID_FILTER_HORIZONTAL_MOTION_BLUR, IDD_GET_NUMBER, "水平运动模糊",
       {{IDC_GET_NUMBER_LABEL, "模糊宽度（像素）"}, {IDC_GET_NUMBER_VALUE, "40"}},
       [](DialogDriver& d) { d.Click(IDCANCEL); }},
  };
  for (const auto& p : prompts) {
    SCOPED_TRACE(p.title);
    modal::ExpectDialog(p.dialog, [&](DialogDriver& d) {
      EXPECT_EQ(d.Title(), p.title);
      for (const auto& [control, text] : p.texts) EXPECT_EQ(d.Text(control), text) << control;
      p.cancel(d);
    });
    ASSERT_TRUE(AfxRunCommand(p.id));
    ExpectUntouched(before);
  }
  EXPECT_TRUE(modal::MessageBoxes().empty());
}

// The message pane's prompt while an item is highlighted; the resize and three
// filters have none.
TEST_F(GeometryFilterCommandTest, HighlightedItemsShowTheirPrompts) {
  ASSERT_TRUE(Open(Fixture(3, 2), "hover"));
  const struct {
    UINT id;
    const char* prompt;
  } items[] = {
      {ID_IMAGE_ROTATE90, "图像顺时针旋转90°"},
      {ID_IMAGE_FLIP_HORIZONTAL, "水平翻转图像, (left/right)"},
      {ID_IMAGE_PAN_WRAP, "环绕水平和垂直方向移动图像"},
      {ID_SIZE_HALF_Y, "减少图像其高度的一半"},
      {ID_IMAGE_CROP, "裁剪图像到当前选择"},
      {ID_PIXEL_SWAP_BYTE_ORDER, "交换字节顺序的浮点值（小/大端）"},
      {ID_FILTER_GAUSSIAN_BLUR, "应用一个高斯模糊图像"},
      {ID_FILTER_HORIZONTAL_MOTION_BLUR, "应用水平运动模糊图像"},
      {ID_SIZE_ARBITRARY, ""},
      {ID_FILTER_GRADIENT, ""},
      {ID_FILTER_CORNER_DETECT, ""},
      {ID_FILTER_SMALL_CIRCLE_BLUR, ""},
  };
  CMenu* menu = theApp.m_pDocTemplate->Menu();
  for (const auto& item : items) {
    QAction* action = menu->ActionOf(item.id);
    ASSERT_NE(action, nullptr) << item.id;
    action->hover();
    EXPECT_EQ(AfxGetMainFrame()->StatusBar()->GetPaneText(kPaneMessage), item.prompt) << item.id;
  }
}

// The prompted commands with OK: the typed values reach the operation, the
// wait cursor shows for the resize and the blurs and not for the pan.
TEST_F(GeometryFilterCommandTest, PromptedCommandsUseTheTypedValues) {
  ASSERT_TRUE(Open(Fixture(7, 5), "typed"));
  const auto two = [](const char* a, const char* b) {
    modal::ExpectDialog(IDD_GET_TWO_NUMBERS, [=](DialogDriver& d) {
      d.Type(IDC_GET_TWO_NUMBERS_VALUE1, a);
      d.Type(IDC_GET_TWO_NUMBERS_VALUE2, b);
      d.Click(IDOK);
    });
  };
  const auto one = [](const char* a) {
    modal::ExpectDialog(IDD_GET_NUMBER, [=](DialogDriver& d) {
      d.Type(IDC_GET_NUMBER_VALUE, a);
      d.Click(IDOK);
    });
  };
  const struct {
    const char* name;
    UINT id;
    std::function<void()> answer;
    bool wait;
    std::function<void(FloatImage&)> expected;
  } cases[] = {
      {"pan", ID_IMAGE_PAN_WRAP, [&] { two("-9", "12"); }, false, [](FloatImage& i) { PanWrap(i, -9, 12); }},
      {"resize", ID_SIZE_ARBITRARY, [&] { two("11", "3"); }, true,
       [](FloatImage& i) { ResizeLogBicubic(i, 11, 3); }},
      {"gaussian", ID_FILTER_GAUSSIAN_BLUR, [&] { one("-2"); }, true, [](FloatImage& i) { GaussianBlurWidth(i, 2); }},
      {"motion", ID_FILTER_HORIZONTAL_MOTION_BLUR, [&] { one("3"); }, true, [](FloatImage& i) { MotionBlur(i, 3); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FloatImage expected = Restart(7, 5);
    c.expected(expected);
    c.answer();
    int paints = 0;
    {
      CommandWatch watch(view_);
      ASSERT_TRUE(AfxRunCommand(c.id));
      paints = watch.paints;
    }
    EXPECT_TRUE(SameImage(Image(), expected));
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_GE(paints, 1);
    EXPECT_FALSE(view_->m_displayDirty);
    ASSERT_EQ(g_depths.size(), 1u);
    EXPECT_EQ(g_depths[0], c.wait ? 1 : 0);
    EXPECT_TRUE(other_->m_displayDirty);
  }
  // A Gaussian width of 0 changes no pixel and still marks the document.
  Quiet();
  const FloatImage before = Image();
  one("0");
  ASSERT_TRUE(AfxRunCommand(ID_FILTER_GAUSSIAN_BLUR));
  EXPECT_TRUE(SameImage(Image(), before));
  EXPECT_TRUE(doc_->IsModified());
  // Pan on an empty image: no flag, but the views still refresh.
  Image().Free();
  Quiet();
  modal::ExpectDialog(IDD_GET_TWO_NUMBERS, [](DialogDriver& d) {
    EXPECT_EQ(d.Text(IDC_GET_TWO_NUMBERS_DESCRIPTION), "Pan 像素\n宽度: 0  高度: 0");
    d.Type(IDC_GET_TWO_NUMBERS_VALUE1, "2");
    d.Click(IDOK);
  });
  ASSERT_TRUE(AfxRunCommand(ID_IMAGE_PAN_WRAP));
  EXPECT_FALSE(doc_->IsModified());
  EXPECT_TRUE(other_->m_displayDirty);
}

// Sizes of 0 or less, an empty source and a result beyond memory are refused
// with a message, and nothing changes.
TEST_F(GeometryFilterCommandTest, ResizeRefusalsSayWhyAndChangeNothing) {
  ASSERT_TRUE(Open(Fixture(7, 5), "refuse"));
  const struct {
    const char* width;
    const char* height;
    bool emptySource;
    uint64_t budget;
    const char* message;
  } cases[] = {
      {"0", "5", false, 0, "错误的，无效的大小"},
      {"7", "-5", false, 0, "错误的，无效的大小"},
      {"abc", "4", false, 0, "错误的，无效的大小"},
      {"4", "4", true, 0, "错误的，无效的大小"},
      {"4000", "4000", false, 1 << 20, "内存不足，无法调整图像大小"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    FloatImage fresh = Fixture(7, 5);
    if (c.emptySource) fresh.Free();
    Image().Swap(fresh);
    Quiet();
    const FloatImage before = Image();
    modal::Reset();
    modal::ExpectDialog(IDD_GET_TWO_NUMBERS, [&](DialogDriver& d) {
      d.Type(IDC_GET_TWO_NUMBERS_VALUE1, c.width);
      d.Type(IDC_GET_TWO_NUMBERS_VALUE2, c.height);
      d.Click(IDOK);
    });
    modal::ExpectMessageBox(IDOK);
    SetImageByteBudget(c.budget);
    ASSERT_TRUE(AfxRunCommand(ID_SIZE_ARBITRARY));
    SetImageByteBudget(0);
    ASSERT_EQ(modal::MessageBoxes().size(), 1u);
    EXPECT_EQ(modal::MessageBoxes()[0].text, c.message);
    EXPECT_EQ(modal::MessageBoxes()[0].caption, "Lumivex");
    EXPECT_TRUE(SameImage(Image(), before));
    EXPECT_FALSE(doc_->IsModified());
    EXPECT_EQ(theApp.WaitCursorDepth(), 0);
  }
}

// Crop keeps the selected pixels where they were drawn: the origin moves by the
// truncated zoom × corner. Corners in reverse order are the same rectangle; a
// rectangle beyond the image keeps a black margin; without a selection nothing
// happens at all.
TEST_F(GeometryFilterCommandTest, CropToTheSelectionShiftsTheOrigin) {
  ASSERT_TRUE(Open(Fixture(20, 12), "crop"));
  const struct {
    float zoom;
    SelectionCorners corners;
    int shiftX, shiftY;
  } cases[] = {
      {0.5f, {10, 3, 15, 8}, 5, 1},
      {4.0f, {10, 3, 15, 8}, 40, 12},
      {1.0f, {15, 8, 10, 3}, 10, 3},    // typed right to left, bottom to top
      {2.0f, {17, 9, 24, 14}, 34, 18},  // beyond the right and bottom edges
      {1.0f, {-2, -1, 1, 0}, -2, -1},   // beyond the left and top edges
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " corners " << c.corners.x0 << "," << c.corners.y0
                                    << " " << c.corners.x1 << "," << c.corners.y1);
    FloatImage fresh = Fixture(20, 12);
    Image().Swap(fresh);
    view_->m_zoom = c.zoom;
    view_->m_originX = 7;
    view_->m_originY = -4;
    view_->m_selection.active = true;
    view_->m_selection.corners = c.corners;
    Quiet();
    const int x0 = std::min(c.corners.x0, c.corners.x1), x1 = std::max(c.corners.x0, c.corners.x1);
    const int y0 = std::min(c.corners.y0, c.corners.y1), y1 = std::max(c.corners.y0, c.corners.y1);
    const FloatImage source = Fixture(20, 12);
    ASSERT_TRUE(AfxRunCommand(ID_IMAGE_CROP));
    EXPECT_FALSE(view_->HasSelection());
    EXPECT_EQ(view_->m_originX, 7 + c.shiftX);
    EXPECT_EQ(view_->m_originY, -4 + c.shiftY);
    ASSERT_EQ(Image().width, x1 - x0 + 1);
    ASSERT_EQ(Image().height, y1 - y0 + 1);
    for (int y = 0; y < Image().height; ++y)
      for (int x = 0; x < Image().width; ++x) {
        const int sx = x0 + x, sy = y0 + y;
        const bool inside = sx >= 0 && sy >= 0 && sx < 20 && sy < 12;
        const FloatPixel want = inside ? source.rows[sy][sx] : FloatPixel(0, 0, 0);
        const FloatPixel got = Image().rows[y][x];
        ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b) << x << "," << y;
      }
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_TRUE(other_->m_displayDirty);
  }
  view_->m_zoom = 1.0f;
  // A rectangle beyond memory: a message, the image and its flag as they were.
  view_->m_selection.active = true;
  view_->m_selection.corners = SelectionCorners{0, 0, 4999, 4999};
  Quiet();
  const FloatImage kept = Image();
  modal::ExpectMessageBox(IDOK);
  SetImageByteBudget(1 << 20);
  ASSERT_TRUE(AfxRunCommand(ID_IMAGE_CROP));
  SetImageByteBudget(0);
  ASSERT_FALSE(modal::MessageBoxes().empty());
  EXPECT_EQ(modal::MessageBoxes().back().text, "内存不足，无法调整图像大小");
  EXPECT_TRUE(SameImage(Image(), kept));
  EXPECT_FALSE(doc_->IsModified());
  // No selection: nothing at all, not even the flag or a refresh.
  Quiet();
  const FloatImage before = Image();
  const int ox = view_->m_originX;
  ASSERT_TRUE(AfxRunCommand(ID_IMAGE_CROP));
  ExpectUntouched(before);
  EXPECT_EQ(view_->m_originX, ox);
}

}  // namespace
