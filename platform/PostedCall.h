#pragma once
// Posted messages: work that must wait until the event being handled is over,
// such as a modal dialog asked for by a paint.
#include <functional>

class CWnd;

// Runs call on the user-interface thread once the events already waiting there
// have been handled. Safe from any thread: a worker posts its result back this
// way. A call posted for a window is dropped when that window goes before it
// runs. The other functions here are for the user-interface thread only.
void PostCall(CWnd* target, std::function<void()> call);
// Runs target's waiting calls now, in the order they were posted (a modal loop
// answered by a test script has no event loop of its own).
void RunPostedCalls(CWnd* target);
// Drops target's waiting calls; a window that goes calls it.
void CancelPostedCalls(CWnd* target);
// Handles every waiting event and posted call, as the message loop would.
void PumpMessages();
