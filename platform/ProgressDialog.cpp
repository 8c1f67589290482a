/*
 * Shows a modal progress window, or runs a test script in its place, and returns only when the
 * work says it has finished. The run's state lives on RunProgressDialog's stack; g_running points
 * at it so that ProgressAllowsClose can reach it from inside the nested event loop. Cancelling
 * goes through Cancel, which merely asks the work to stop. A close asked for meanwhile is kept in
 * the run and posted once the display has gone.
 */
#include "platform/ProgressDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "platform/App.h"
#include "platform/ModalSeam.h"
#include "platform/PostedCall.h"
#include "platform/Wnd.h"
#include "platform/WindowPlacement.h"

const char kProgressCloseQuestion[] = "计算仍在进行中。要取消计算并关闭吗？";

namespace {

struct Running {
  const ProgressWork* work = nullptr;
  bool cancelled = false;
  CWnd* afterwardFor = nullptr;
  std::function<void()> afterward;  // a close asked for during the run
};
// The innermost run, or null. A nested run saves the outer pointer in a local and puts it back, so
// the two behave as a stack.
Running* g_running = nullptr;

void Cancel(Running& run) {
  if (run.cancelled) return;
  // Set before the callback, so that a second request, even one made from within cancel(), does
  // not reach the work again.
  run.cancelled = true;
  if (run.work->cancel) run.work->cancel();
}

// Close box and Escape cancel; the window stays until the work has ended.
class ProgressWindow : public QDialog {
 public:
  ProgressWindow(QWidget* owner, Running* run) : QDialog(owner), run_(run) {}
  // QDialog calls this for Escape. The base version is left out on purpose: it would end exec()
  // while the work still runs.
  void reject() override { Cancel(*run_); }
  void Finish() {
    finishing_ = true;
    accept();
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (finishing_) return QDialog::closeEvent(e);
    e->ignore();
    Cancel(*run_);
  }

 private:
  Running* run_;
  bool finishing_ = false;
};

void RunWindow(const char* caption, const char* label, Running& run, CWnd* owner) {
  const ProgressWork& work = *run.work;
  QWidget* parent = owner && owner->GetWidget() ? owner->GetWidget()->window() : QApplication::activeWindow();
  ProgressWindow window(parent, &run);
  window.setWindowTitle(QString::fromUtf8(caption ? caption : ""));
  window.setWindowModality(Qt::ApplicationModal);
  CentreWhenShown(&window, parent);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QString::fromUtf8(label ? label : ""), &window));
  auto* bar = new QProgressBar(&window);
  // QProgressBar shows a busy animation for the range 0 to 0, hence at least 1.
  bar->setRange(0, work.maximum > 0 ? work.maximum : 1);
  layout->addWidget(bar);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(QString::fromUtf8("取消"), &window);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, &window, [&run, cancel] {
    Cancel(run);
    cancel->setEnabled(false);
  });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &window, [&] {
    bar->setValue(work.position ? work.position() : 0);
    if (work.finished()) window.Finish();
  });
  poll.start(50);
  // Work that has already ended gets no window. If it ends just after this test, the first tick of
  // the timer closes the window.
  if (!work.finished()) window.exec();
}

}  // namespace

int RunProgressDialog(const char* caption, const char* label, const ProgressWork& work, CWnd* owner) {
  Running run;
  run.work = &work;
  Running* outer = g_running;
  g_running = &run;
  modal::Scope scope;
  if (modal::Testing()) {
    modal::ProgressRecord record;
    record.caption = caption ? caption : "";
    record.label = label ? label : "";
    record.maximum = work.maximum;
    modal::ProgressScript script;
    const bool expected = modal::TakeProgressScript(&script, record.caption);
    // What a user does while the work runs, then the answer: wait or cancel.
    const int answer = expected ? script() : IDCANCEL;
    if (answer == IDCANCEL) Cancel(run);
    // A cancelled run waits here too. Pumping lets results posted by the workers arrive.
    while (!work.finished()) {
      PumpMessages();
      QThread::msleep(1);
    }
    record.cancelled = run.cancelled;
    record.position = work.position ? work.position() : 0;
    modal::RecordProgress(record);
  } else {
    RunWindow(caption, label, run, owner);
  }
  // Restored before the close is posted, so the close finds this run gone.
  g_running = outer;
  if (run.afterward) PostCall(run.afterwardFor, std::move(run.afterward));
  return run.cancelled ? IDCANCEL : IDOK;
}

bool ProgressDialogRunning() { return g_running != nullptr; }

bool ProgressAllowsClose(CWnd* frame, std::function<void()> closeLater) {
  if (!g_running) return true;
  Running* run = g_running;
  if (modal::RunMessageBox(kProgressCloseQuestion, AfxGetAppName().c_str(), MB_YESNO) != IDYES)
    return false;
  // The run may have ended while the question was up.
  if (g_running == run) {
    Cancel(*run);
    // A second Yes during the same run replaces the first closeLater, so one close is posted.
    run->afterwardFor = frame;
    run->afterward = std::move(closeLater);
  } else {
    PostCall(frame, std::move(closeLater));
  }
  return false;
}
