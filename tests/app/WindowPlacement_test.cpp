// Where boxes and dialogs open, and how big a box gets: a message box never
// outgrows the usable screen, shows all of its text (scrolling when it must)
// with its buttons in view, and opens centred on its owner inside the screen.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QKeyEvent>
#include <QTextEdit>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/HDRApp.h"
#include "app/PointsDlg.h"
#include "app/Resource.h"
#include "app/SelectRangeDlg.h"
#include "platform/App.h"
#include "platform/Dialog.h"
#include "platform/DialogDriver.h"
#include "platform/ModalSeam.h"
#include "platform/WindowPlacement.h"
#include "tests/app/AppFixture.h"

namespace {

QRect UsableScreen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// What a user sees of a shown box: its frame, its buttons and its text field.
struct BoxView {
  QRect frame;
  std::vector<QRect> buttons;  // in global coordinates
  std::vector<bool> buttonsShown;
  std::string text, selected;
  bool selectable = false;
  bool wraps = true;         // no line is wider than the field shows
  bool scrollsToEnd = true;  // the field's last line can be brought into view
  int titleWidthShown = 0;   // the frame's width, for the caption
};

BoxView Look(QWidget* box) {
  BoxView v;
  v.frame = box->frameGeometry();
  for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(box)) continue;
    v.buttons.push_back(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
    v.buttonsShown.push_back(b->isVisible());
  }
  if (auto* field = box->findChild<QTextEdit*>()) {
    v.text = field->toPlainText().toStdString();
    v.selectable = field->textInteractionFlags() & Qt::TextSelectableByMouse;
    QTextCursor all(field->document());
    all.select(QTextCursor::Document);
    v.selected = all.selection().toPlainText().toStdString();
    v.wraps = field->document()->size().width() <= field->viewport()->width() + 1;
    QScrollBar* bar = field->verticalScrollBar();
    bar->setValue(bar->maximum());
    v.scrollsToEnd = bar->value() + field->viewport()->height() >= int(field->document()->size().height()) - 1;
  } else if (QWidget* label = box->findChild<QWidget*>("qt_msgbox_label")) {
    v.text = label->property("text").toString().toStdString();
  }
  return v;
}

// Shows a real box of text and caption, looks at it, and presses its first
// button; owner, when given, raises it as its own.
BoxView ShowBox(const std::string& text, const std::string& caption, UINT type = MB_OK, CWnd* owner = nullptr) {
  BoxView seen;
  modal::ExpectRealMessageBox([&](QWidget* box) {
    QApplication::processEvents();
    seen = Look(box);
    for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
      if (b->isVisible()) {
        b->click();
        break;
      }
  });
  if (owner)
    owner->MessageBox(text.c_str(), caption.c_str(), type);
  else
    MessageBoxA(text.c_str(), caption.c_str(), type);
  return seen;
}

class BoxesAndDialogsTest : public AppTest {};

TEST_F(BoxesAndDialogsTest, AHugeTextStaysInsideTheScreenWholeSelectableAndWithItsButtons) {
  ASSERT_TRUE(Start());
  std::string shortLines, longLine;
  for (int i = 0; shortLines.size() < 16384; ++i) shortLines += "line " + std::to_string(i) + "\n";
  shortLines.resize(16384);
  for (int i = 0; longLine.size() < 16384; ++i) longLine += "segment" + std::to_string(i) + ",";
  longLine.resize(16384);
  struct Case {
    const char* what;
    const std::string& text;
  } cases[] = {{"16,384 characters of short lines", shortLines}, {"one line of 16,384 characters", longLine}};
  const QRect screen = UsableScreen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BoxView v = ShowBox(c.text, "Plugin returned error code: 1");
    EXPECT_TRUE(screen.contains(v.frame)) << "box " << v.frame.x() << "," << v.frame.y() << " "
                                          << v.frame.width() << "x" << v.frame.height();
    ASSERT_EQ(v.buttons.size(), 1u);
    EXPECT_TRUE(v.buttonsShown[0]);
    EXPECT_TRUE(v.frame.contains(v.buttons[0])) << "the OK button lies within the box";
    EXPECT_TRUE(screen.contains(v.buttons[0]));
    EXPECT_TRUE(v.text == c.text) << "the whole text, none of it cut: " << v.text.size() << " characters shown";
    EXPECT_TRUE(v.selectable);
    EXPECT_TRUE(v.selected == c.text) << v.selected.size() << " characters selected";
    EXPECT_TRUE(v.wraps) << "no line runs past the field's right edge";
    EXPECT_TRUE(v.scrollsToEnd);
  }
}

TEST_F(BoxesAndDialogsTest, ABoxIsWideEnoughForAPathCaptionWithinTheScreen) {
  ASSERT_TRUE(Start());
  const std::string path = "/home/someone/pictures/2026/holiday/panoramas/the long way round/sky-08192x04096.hdr";
  const std::string tooLong = std::string(400, 'p') + "/picture.hdr";
  const QRect screen = UsableScreen();
  const BoxView fits = ShowBox("读取文件时出错", path);
  QFontMetrics metrics(QApplication::font());
  EXPECT_GT(fits.frame.width(), metrics.horizontalAdvance(QString::fromStdString(path)))
      << "the caption is shown whole";
  EXPECT_TRUE(screen.contains(fits.frame));
  const BoxView wide = ShowBox("读取文件时出错", tooLong);
  EXPECT_TRUE(screen.contains(wide.frame)) << "never wider than the screen";
  EXPECT_GE(wide.frame.width(), screen.width() * 9 / 10);
  // A short text makes a small box, without a scroll bar.
  const BoxView small = ShowBox("Success", "");
  EXPECT_LT(small.frame.height(), screen.height() / 3);
  EXPECT_EQ(small.text, "Success");
}

// The keys of the system's boxes: Enter takes the first button, Escape and the
// close box the last, except in a Yes/No box, which only its buttons end.
TEST_F(BoxesAndDialogsTest, KeysAndCloseBoxAnswerAsTheSystemsBoxesDo) {
  ASSERT_TRUE(Start());
  struct Case {
    UINT type;
    int key;  // 0: the close box
    int answer;
  } cases[] = {
      {MB_OK, Qt::Key_Escape, IDOK},           {MB_OKCANCEL, Qt::Key_Return, IDOK},
      {MB_OKCANCEL, Qt::Key_Escape, IDCANCEL}, {MB_YESNOCANCEL, 0, IDCANCEL},
      {MB_YESNOCANCEL, Qt::Key_Return, IDYES}, {MB_YESNO, Qt::Key_Escape, IDNO},
      {MB_YESNO, 0, IDNO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " key " + std::to_string(c.key));
    bool stayed = false;
    modal::ExpectRealMessageBox([&](QWidget* box) {
      QApplication::processEvents();
      if (c.key) {
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &press);
      } else {
        box->close();
      }
      QApplication::processEvents();
      stayed = box->isVisible();
      // A Yes/No box is still up: its No button ends it.
      if (stayed)
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
          if (b->text().contains("No")) b->click();
    });
    EXPECT_EQ(MessageBoxA("question", "caption", c.type), c.answer);
    EXPECT_EQ(stayed, (c.type & MB_TYPEMASK) == MB_YESNO && c.key != Qt::Key_Return);
  }
}

// A box or a dialog opens centred on its owner, the main window when it has
// none, and inside the usable screen even when the owner is not.
TEST_F(BoxesAndDialogsTest, BoxesAndDialogsOpenCentredOnTheMainWindowInsideTheScreen) {
  ASSERT_TRUE(Start());
  QWidget* main = Frame()->GetWidget();
  const QRect screen = UsableScreen();
  main->showNormal();
  struct Case {
    const char* what;
    QRect mainAt;
  } cases[] = {
      {"in the middle", QRect(100, 120, 600, 500)},
      {"past the right edge", QRect(screen.right() - 150, 100, 600, 500)},
      {"past the bottom edge", QRect(80, screen.bottom() - 60, 600, 500)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    main->setGeometry(c.mainAt);
    QApplication::processEvents();
    const QRect owner = main->frameGeometry();
    const QRect shownOwner = owner.intersected(screen);
    const BoxView box = ShowBox("Plugin returned error code: 3", "Lumivex");
    EXPECT_TRUE(screen.contains(box.frame)) << box.frame.x() << "," << box.frame.y();
    // Centred on the owner wherever the screen leaves room for it.
    if (owner == shownOwner) {
      EXPECT_NEAR(box.frame.center().x(), owner.center().x(), 1);
      EXPECT_NEAR(box.frame.center().y(), owner.center().y(), 1);
    } else {
      EXPECT_TRUE(box.frame.intersects(owner)) << "still on the main window";
    }
    modal::ExpectDialog(IDD_ABOUT, [&](DialogDriver& d) {
      CRect r;
      d.Dialog().GetWindowRect(&r);
      // The rectangle of the frame the dialog will get.
      const QRect at(r.left, r.top, r.Width(), r.Height());
      EXPECT_TRUE(screen.contains(at)) << r.left << "," << r.top;
      if (owner == shownOwner) {
        EXPECT_NEAR(at.center().x(), owner.center().x(), 1);
        EXPECT_NEAR(at.center().y(), owner.center().y(), 1);
      }
      // A box of a dialog not shown yet (one still starting) goes on the main window.
      const BoxView ofDialog = ShowBox("错误，参数查询时插件不退出", "Lumivex", MB_OK, &d.Dialog());
      EXPECT_TRUE(screen.contains(ofDialog.frame));
      if (owner == shownOwner) {
        EXPECT_NEAR(ofDialog.frame.center().x(), owner.center().x(), 1);
        EXPECT_NEAR(ofDialog.frame.center().y(), owner.center().y(), 1);
      }
      d.Click(IDOK);
    });
    ASSERT_TRUE(AfxRunCommand(ID_APP_ABOUT));
    // The file dialog too, at the size it shows with.
    QRect fileDialog;
    modal::ExpectRealFileDialog([&](QWidget* dialog) {
      QApplication::processEvents();
      fileDialog = dialog->frameGeometry();
      static_cast<QDialog*>(dialog)->reject();
    });
    ASSERT_TRUE(AfxRunCommand(ID_FILE_OPEN));
    EXPECT_TRUE(screen.contains(fileDialog)) << fileDialog.x() << "," << fileDialog.y();
    if (owner == shownOwner) {
      EXPECT_NEAR(fileDialog.center().x(), owner.center().x(), 1);
      EXPECT_NEAR(fileDialog.center().y(), owner.center().y(), 1);
    }
  }
}

// The tool windows open centred on the main window the first time and then
// stay where the user put them, hidden and shown again.
TEST_F(BoxesAndDialogsTest, ToolWindowsAreCentredOnceAndKeepTheUsersPlace) {
  ASSERT_TRUE(Start());
  QWidget* main = Frame()->GetWidget();
  main->showNormal();
  main->setGeometry(QRect(60, 50, 640, 560));
  QApplication::processEvents();
  const QRect owner = main->frameGeometry();
  struct Case {
    const char* what;
    UINT command;
    std::function<CDialog*()> window;
  } cases[] = {
      {"点", ID_WINDOW_POINTEDITOR, [] { return static_cast<CDialog*>(theApp.m_pPointsDlg); }},
      {"选择范围", ID_SELECT_WINDOW, [] { return static_cast<CDialog*>(theApp.m_pSelectRangeDlg); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(AfxRunCommand(c.command));
    QApplication::processEvents();
    CDialog* tool = c.window();
    ASSERT_TRUE(tool && tool->GetWidget());
    QWidget* w = tool->GetWidget();
    ASSERT_TRUE(w->isVisible());
    EXPECT_NEAR(w->frameGeometry().center().x(), owner.center().x(), 1);
    EXPECT_NEAR(w->frameGeometry().center().y(), owner.center().y(), 1);
    // The user drags it elsewhere (the window system moves it, not the program).
    const QPoint dragged(owner.left() + 10, owner.top() + 20);
    w->windowHandle()->setFramePosition(dragged);
    QApplication::processEvents();
    ASSERT_EQ(w->frameGeometry().topLeft(), dragged);
    w->close();
    QApplication::processEvents();
    ASSERT_FALSE(w->isVisible());
    ASSERT_TRUE(AfxRunCommand(c.command));
    QApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->frameGeometry().topLeft(), dragged) << "where the user left it";
  }
}

}  // namespace
