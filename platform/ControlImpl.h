#pragma once
// Inside the layer: what a CControl shares with its copies, and the helpers of
// the files that build, change and drive controls.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>

class ControlHost;

struct ControlImpl {
  int id = -1;
  std::string kind;
  QPointer<QWidget> widget;
  ControlHost* host = nullptr;
  bool quiet = false;      // a programmatic change: no user notice
  int reportedTab = -1;    // what the tab control reports during its notices
  bool digits = false;
  bool sorted = false;     // a combo or list box that sorts what AddString adds
};

// Takes a control out of its dialog's automatic layout, onto the dialog
// itself, so that a rectangle can be given to it.
void TakeOutOfLayout(QWidget* w);

// The control's widget as T, or null when it is gone or of another kind.
template <class T>
T* WidgetAs(const std::shared_ptr<ControlImpl>& impl) {
  return impl && impl->widget ? qobject_cast<T*>(impl->widget.data()) : nullptr;
}

// A programmatic change while it lives: the control sends no user notice.
struct QuietChange {
  explicit QuietChange(ControlImpl* control) : control_(control), old_(control->quiet) {
    control->quiet = true;
  }
  ~QuietChange() { control_->quiet = old_; }
  ControlImpl* control_;
  bool old_;
};
