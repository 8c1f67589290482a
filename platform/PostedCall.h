#pragma once
// Posted messages: work that must wait until the event being handled is over,
// such as a modal dialog asked for by a paint.
#include <functional>

class CWnd;

// Runs call once the events already waiting have been handled. A call posted
// for a window is dropped when that window goes before it runs.
void PostCall(CWnd* target, std::function<void()> call);
// Runs target's waiting calls now, in the order they were posted (a modal loop
// answered by a test script has no event loop of its own).
void RunPostedCalls(CWnd* target);
// Drops target's waiting calls; a window that goes calls it.
void CancelPostedCalls(CWnd* target);
// Handles every waiting event and posted call, as the message loop would.
void PumpMessages();
