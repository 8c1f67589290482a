#include "platform/PostedCall.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace {

struct Posted {
  CWnd* target;
  std::function<void()> call;
};

// Worker threads post too: the waiting calls are shared under one lock, and
// every call runs on the user-interface thread.
std::mutex g_waitingLock;
// Keyed by a rising number, so a window's calls run in the order they came.
std::map<uint64_t, Posted> g_waiting;
uint64_t g_next = 0;

// Takes the call out under the lock and runs it outside, so it may post again.
void RunOne(uint64_t key) {
  std::function<void()> call;
  {
    std::lock_guard<std::mutex> lock(g_waitingLock);
    auto it = g_waiting.find(key);
    if (it == g_waiting.end()) return;
    call = std::move(it->second.call);
    g_waiting.erase(it);
  }
  if (call) call();
}

}  // namespace

void PostCall(CWnd* target, std::function<void()> call) {
  uint64_t key;
  {
    std::lock_guard<std::mutex> lock(g_waitingLock);
    key = ++g_next;
    g_waiting[key] = Posted{target, std::move(call)};
  }
  // A queued call on the application object runs in the thread that owns it.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [key] { RunOne(key); }, Qt::QueuedConnection);
}

void RunPostedCalls(CWnd* target) {
  for (;;) {
    uint64_t key = 0;
    {
      std::lock_guard<std::mutex> lock(g_waitingLock);
      for (const auto& entry : g_waiting)
        if (entry.second.target == target) {
          key = entry.first;
          break;
        }
    }
    if (!key) return;
    RunOne(key);  // may post more for target; the loop picks them up
  }
}

void CancelPostedCalls(CWnd* target) {
  std::lock_guard<std::mutex> lock(g_waitingLock);
  for (auto it = g_waiting.begin(); it != g_waiting.end();) {
    if (it->second.target == target)
      it = g_waiting.erase(it);
    else
      ++it;
  }
}

void PumpMessages() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}
