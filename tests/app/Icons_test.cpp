// The toolbar's pictures, from the desktop's icon theme or our own, and the
// program's icon on its windows.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QIcon>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "tests/app/AppFixture.h"
#include "app/Resource.h"
#include "platform/ControlBars.h"
#include "platform/QtPicture.h"
#include "platform/Resources.h"

namespace {

constexpr int kWidth = 16, kHeight = 15;

QImage Argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

QImage Shown(QAction* action, QIcon::Mode mode = QIcon::Normal) {
  return Argb(action->icon().pixmap(QSize(kWidth, kHeight), 1.0, mode).toImage());
}

// The pixels a picture covers.
std::vector<bool> Ink(const QImage& image) {
  std::vector<bool> ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink.push_back(qAlpha(image.pixel(x, y)) > 64);
  return ink;
}
int Count(const std::vector<bool>& ink) { return int(std::count(ink.begin(), ink.end(), true)); }
// Intersection over union of two pictures' ink.
double Overlap(const QImage& a, const QImage& b) {
  const std::vector<bool> ia = Ink(a), ib = Ink(b);
  int both = 0, either = 0;
  for (size_t i = 0; i < ia.size() && i < ib.size(); ++i) {
    both += ia[i] && ib[i];
    either += ia[i] || ib[i];
  }
  return either ? double(both) / either : 0.0;
}

// One character as a button would draw it for a picture: bold, 12 pixels,
// centred, optionally framed.
QImage Glyph(QChar c, bool framed) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(Qt::black);
  QFont f = p.font();
  f.setPixelSize(12);
  f.setBold(true);
  p.setFont(f);
  if (framed) p.drawRect(0, 0, kWidth - 1, kHeight - 1);
  p.drawText(QRect(0, 0, kWidth, kHeight), Qt::AlignCenter, QString(c));
  p.end();
  return image;
}

int Saturation(const QImage& image) {
  int sum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qAlpha(p) < 64) continue;
      sum += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
    }
  return sum;
}

// The toolbar file's own pictures, by command.
std::map<UINT, QImage> OwnPictures() {
  std::vector<res::ToolBarButton> buttons;
  EXPECT_TRUE(res::LoadToolBar(IDR_MAINFRAME, &buttons));
  std::map<UINT, QImage> out;
  for (const res::ToolBarButton& b : buttons)
    if (!b.separator) out[b.command] = Argb(QtImage(b.picture));
  return out;
}

std::vector<QAction*> Buttons(CMainFrame* frame) {
  std::vector<QAction*> out;
  for (QAction* a : frame->m_wndToolBar.Bar()->actions())
    if (!a->isSeparator()) out.push_back(a);
  return out;
}

// Each test chooses the icon theme the editor starts with, and leaves Qt's as it was.
class IconsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    paths_ = QIcon::themeSearchPaths();
    name_ = QIcon::themeName();
    UseTheme(Theme("no-pictures", {}));
  }
  void TearDown() override {
    AppTest::TearDown();
    QIcon::setThemeSearchPaths(paths_);
    QIcon::setThemeName(name_);
  }
  struct ThemeFolder {
    QString root, name;
  };
  // A theme of its own folder holding the given 16 x 16 action pictures.
  static ThemeFolder Theme(const QString& name, const std::map<QString, QImage>& pictures) {
    const QString root = QString::fromStdString(testsupport::TempPath("themes-" + name.toStdString()));
    QDir(root).removeRecursively();
    QDir().mkpath(root + "/" + name + "/16x16/actions");
    QFile index(root + "/" + name + "/index.theme");
    EXPECT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=" + name.toUtf8() +
                "\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    for (const auto& [icon, image] : pictures)
      EXPECT_TRUE(image.save(root + "/" + name + "/16x16/actions/" + icon + ".png"));
    return {root, name};
  }
  static void UseTheme(const ThemeFolder& theme) {
    QIcon::setThemeSearchPaths({theme.root});
    QIcon::setThemeName(theme.name);
  }

 private:
  QStringList paths_;
  QString name_;
};

// Where the theme has no pictures (a bare machine), each button shows our own:
// a drawing in colour, not blank, unlike any single letter and unlike the
// other buttons'. The order and tool tips stay the toolbar's.
TEST_F(IconsTest, WithoutThemePicturesEachButtonShowsItsOwnPictureNotALetter) {
  ASSERT_TRUE(Start());
  const std::map<UINT, QImage> own = OwnPictures();
  const std::vector<QAction*> buttons = Buttons(Frame());
  ASSERT_EQ(buttons.size(), 8u);
  const QString letters = "NOSXCVP?*ABDEFGHIJKLMQRTUWYZ0123456789";
  std::vector<QImage> seen;
  for (QAction* a : buttons) {
    const UINT id = a->data().toUInt();
    SCOPED_TRACE(id);
    const QImage shown = Shown(a);
    ASSERT_EQ(shown.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(shown, own.at(id)) << "our own picture, pixel for pixel";
    const QImage dense = Argb(a->icon().pixmap(QSize(kWidth, kHeight), 2.0).toImage());
    EXPECT_EQ(dense, own.at(id).scaled(2 * kWidth, 2 * kHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation))
        << "on a screen of twice the density, its pixels doubled rather than blurred";
    EXPECT_GE(Count(Ink(shown)), 40) << "not blank";
    std::set<QRgb> colours;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (qAlpha(shown.pixel(x, y)) == 255) colours.insert(shown.pixel(x, y));
    EXPECT_GE(colours.size(), 3u) << "a drawing, not one ink";
    for (QChar c : letters)
      for (bool framed : {false, true})
        EXPECT_LT(Overlap(shown, Glyph(c, framed)), 0.5) << "looks like " << QString(c).toStdString();
    for (const QImage& other : seen) EXPECT_NE(shown, other) << "each button its own picture";
    seen.push_back(shown);
    const std::string* prompt = res::String(id);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(a->toolTip().toStdString(), prompt->substr(prompt->find('\n') + 1));
  }
}

// A disabled button is drawn greyed: its picture loses its colour, on the
// button as the user sees it and in the icon itself.
TEST_F(IconsTest, DisabledButtonsLookDisabled) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(Frame()->RunCommand(ID_VIEW_TOOLBAR));
  Frame()->GetWidget()->resize(800, 600);
  Frame()->GetWidget()->show();
  Frame()->m_wndToolBar.UpdateButtons();
  QCoreApplication::processEvents();
  for (QAction* a : Buttons(Frame())) {
    SCOPED_TRACE(a->data().toUInt());
    const QImage normal = Shown(a), disabled = Shown(a, QIcon::Disabled);
    EXPECT_NE(normal, disabled);
    EXPECT_LT(Saturation(disabled) * 2, Saturation(normal));
  }
  // Save, with no document, is disabled; the same button enabled shows its colours.
  QAction* save = nullptr;
  for (QAction* a : Buttons(Frame()))
    if (a->data().toUInt() == ID_FILE_SAVE) save = a;
  ASSERT_NE(save, nullptr);
  ASSERT_FALSE(save->isEnabled());
  QWidget* button = Frame()->m_wndToolBar.Bar()->widgetForAction(save);
  ASSERT_NE(qobject_cast<QToolButton*>(button), nullptr);
  const QImage off = Argb(button->grab().toImage());
  save->setEnabled(true);
  const QImage on = Argb(button->grab().toImage());
  EXPECT_LT(Saturation(off) * 2, Saturation(on));
}

// A 16 x 16 picture of noise, every pixel opaque, with rows made clear.
QImage Noise(std::initializer_list<int> clearRows, unsigned seed) {
  QImage image(16, 16, QImage::Format_ARGB32);
  std::srand(seed);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, qRgba(std::rand() % 256, std::rand() % 256, std::rand() % 256, 255));
  for (int y : clearRows)
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, qRgba(0, 0, 0, 0));
  return image;
}

// The theme's pictures win over ours; a square one with a clear row loses only
// that row, one without is shrunk whole to 15 x 15; a button the theme lacks
// keeps our own.
TEST_F(IconsTest, ThemePicturesAreShownFittedToTheButtons) {
  const QImage withMargin = Noise({15}, 1), without = Noise({}, 2);
  UseTheme(Theme("fixture", {{"document-new", withMargin}, {"edit-cut", without}}));
  ASSERT_TRUE(Start());
  const std::map<UINT, QImage> own = OwnPictures();
  std::map<UINT, QImage> shown;
  for (QAction* a : Buttons(Frame())) shown[a->data().toUInt()] = Shown(a);
  EXPECT_EQ(shown[ID_FILE_NEW], withMargin.copy(0, 0, 16, 15));
  const QImage& cut = shown[ID_EDIT_CUT];
  for (int y = 0; y < kHeight; ++y) {
    EXPECT_EQ(qAlpha(cut.pixel(0, y)), 255) << y;
    EXPECT_EQ(qAlpha(cut.pixel(15, y)), 0) << "the 15 x 15 square leaves one column clear";
  }
  EXPECT_NE(cut, own.at(ID_EDIT_CUT));
  for (UINT id : {ID_FILE_OPEN, ID_FILE_SAVE, ID_EDIT_COPY, ID_EDIT_PASTE, ID_FILE_PRINT, ID_APP_ABOUT})
    EXPECT_EQ(shown[id], own.at(id)) << id;
}

// Whether a title bar's system-menu picture shows the sunset of our icon (an
// orange the style's default picture does not have).
bool TitleBarShowsOurIcon(QMdiSubWindow* sub) {
  QStyleOptionTitleBar opt;
  opt.initFrom(sub);
  opt.subControls = QStyle::SC_All;
  opt.titleBarFlags = sub->windowFlags();
  opt.titleBarState = int(sub->windowState());
  opt.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub));
  const QRect menu = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarSysMenu, sub);
  const QImage bar = Argb(sub->grab().toImage());
  for (int y = menu.top(); y <= menu.bottom(); ++y)
    for (int x = menu.left(); x <= menu.right(); ++x) {
      const QRgb p = bar.pixel(x, y);
      if (qRed(p) > 200 && qGreen(p) > 90 && qGreen(p) < 200 && qBlue(p) < 110) return true;
    }
  return false;
}

// The main window, each document window and the program as a whole (its
// dialogs) carry the program's icon.
TEST_F(IconsTest, WindowsCarryTheProgramsIcon) {
  ASSERT_TRUE(Start());
  std::vector<raster::Picture> sizes;
  ASSERT_TRUE(res::LoadIconSizes(IDR_MAINFRAME, &sizes));
  ASSERT_EQ(sizes.size(), 2u) << "32 x 32, and 16 x 16 drawn for title bars";
  // Each size drawn is the one shown at that size, not a scaled other.
  auto isOurs = [&](const QIcon& icon) {
    for (const raster::Picture& size : sizes) {
      const QImage ours = Argb(QtImage(size));
      if (Argb(icon.pixmap(ours.size(), 1.0).toImage()) != ours) return false;
    }
    return true;
  };
  EXPECT_TRUE(isOurs(Frame()->GetWidget()->windowIcon()));
  EXPECT_TRUE(isOurs(QApplication::windowIcon()));
  Frame()->GetWidget()->show();
  ASSERT_TRUE(theApp.OpenDocumentFile(WriteHdr("first.hdr").c_str()));
  ASSERT_TRUE(theApp.OpenDocumentFile(WriteHdr("second.hdr").c_str()));
  ASSERT_EQ(WindowCount(), 2);
  QCoreApplication::processEvents();
  for (CMDIChildWnd* child : Frame()->Children()) {
    QMdiSubWindow* sub = child->SubWindow();
    EXPECT_TRUE(isOurs(sub->windowIcon()));
    EXPECT_TRUE(TitleBarShowsOurIcon(sub));
  }
}

}  // namespace
