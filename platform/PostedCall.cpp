#include "platform/PostedCall.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdint>
#include <map>
#include <utility>

namespace {

struct Posted {
  CWnd* target;
  std::function<void()> call;
};

// Keyed by a rising number, so a window's calls run in the order they came.
std::map<uint64_t, Posted>& Waiting() {
  static std::map<uint64_t, Posted> waiting;
  return waiting;
}
uint64_t g_next = 0;

void RunOne(uint64_t key) {
  auto it = Waiting().find(key);
  if (it == Waiting().end()) return;
  std::function<void()> call = std::move(it->second.call);
  Waiting().erase(it);
  if (call) call();
}

}  // namespace

void PostCall(CWnd* target, std::function<void()> call) {
  uint64_t key = ++g_next;
  Waiting()[key] = Posted{target, std::move(call)};
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [key] { RunOne(key); }, Qt::QueuedConnection);
}

void RunPostedCalls(CWnd* target) {
  for (;;) {
    uint64_t key = 0;
    for (const auto& entry : Waiting())
      if (entry.second.target == target) {
        key = entry.first;
        break;
      }
    if (!key) return;
    RunOne(key);  // may post more for target; the loop picks them up
  }
}

void CancelPostedCalls(CWnd* target) {
  for (auto it = Waiting().begin(); it != Waiting().end();) {
    if (it->second.target == target)
      it = Waiting().erase(it);
    else
      ++it;
  }
}

void PumpMessages() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}
