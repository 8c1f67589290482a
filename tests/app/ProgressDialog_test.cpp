// The progress display as a window (the modal seam switched off): it follows
// the work, Cancel and the close box ask the work to stop and the window stays
// until it has, and it goes by itself when the work ends.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/ModalSeam.h"
#include "platform/ProgressDialog.h"
#include "tests/app/AppFixture.h"

namespace {

QDialog* ProgressWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->findChild<QProgressBar*>()) return d;
  return nullptr;
}

// Work on a thread that counts up to 10 and then waits for a cancel, or ends
// at 10 when endAtTen.
struct Work {
  std::atomic<bool> cancel{false}, finished{false};
  std::atomic<int> done{0};
  std::thread thread;
  explicit Work(bool endAtTen) {
    thread = std::thread([this, endAtTen] {
      while (!cancel.load()) {
        if (done.load() < 10) ++done;
        if (endAtTen && done.load() == 10) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      finished.store(true);
    });
  }
  ~Work() {
    cancel.store(true);
    thread.join();
  }
  ProgressWork Description() {
    ProgressWork w;
    w.maximum = 10;
    w.position = [this] { return done.load(); };
    w.finished = [this] { return finished.load(); };
    w.cancel = [this] { cancel.store(true); };
    return w;
  }
};

class ProgressWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UseSharedApp());
    modal::SetTesting(false);
  }
  void TearDown() override { modal::SetTesting(true); }
};

TEST_F(ProgressWindowTest, CancelStopsTheWorkAndTheWindowGoesAfterIt) {
  Work work(false);
  bool sawWindow = false, stillUpAfterClick = false;
  int shown = -1;  // the bar's range
  QTimer::singleShot(200, [&] {
    QDialog* window = ProgressWindow();
    sawWindow = window != nullptr;
    if (!window) return;
    shown = window->findChild<QProgressBar*>()->maximum();
    window->findChild<QPushButton*>()->click();
    stillUpAfterClick = ProgressWindow() != nullptr;  // until the work has seen the flag
  });
  EXPECT_EQ(RunProgressDialog("caption", "label", work.Description()), IDCANCEL);
  EXPECT_TRUE(sawWindow);
  EXPECT_TRUE(stillUpAfterClick);
  EXPECT_EQ(shown, 10);
  EXPECT_TRUE(work.finished.load());
  EXPECT_EQ(ProgressWindow(), nullptr);
}

TEST_F(ProgressWindowTest, TheCloseBoxCancelsAndFinishedWorkClosesTheWindow) {
  {
    Work work(false);
    QTimer::singleShot(100, [&] {
      if (QDialog* window = ProgressWindow()) window->close();
    });
    EXPECT_EQ(RunProgressDialog("caption", "label", work.Description()), IDCANCEL);
  }
  Work work(true);
  EXPECT_EQ(RunProgressDialog("caption", "label", work.Description()), IDOK);
  EXPECT_EQ(ProgressWindow(), nullptr);
}

}  // namespace
