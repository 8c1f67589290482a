#pragma once
// The window base of frames, views, dialogs and control bars: one Qt widget
// behind the services the program calls.
#include <memory>
#include <string>

#include "platform/CmdTarget.h"

class QWidget;
class CFrameWnd;
class DrawSurface;
class WindowTimers;
class CDC;

constexpr unsigned long WS_POPUP = 0x80000000UL;
constexpr unsigned long WS_CAPTION = 0x00C00000UL;
constexpr unsigned long WS_OVERLAPPEDWINDOW = 0x00CF0000UL;
constexpr unsigned long FWS_ADDTOTITLE = 0x00008000UL;
constexpr UINT SWP_NOSIZE = 0x1;
constexpr UINT SWP_NOMOVE = 0x2;
constexpr UINT SWP_FRAMECHANGED = 0x20;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SB_HORZ = 0, SB_VERT = 1;

// Screen measures; SM_CYFULLSCREEN is the height a window's client area can
// have on the primary screen, without the task bars and a caption.
int GetSystemMetrics(int index);

class CWnd : public CCmdTarget {
 public:
  CWnd();
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  QWidget* GetWidget() const { return widget_; }
  bool HasWindow() const { return widget_ != nullptr; }

  void SetWindowText(const char* text);
  std::string GetWindowText() const;
  virtual BOOL ShowWindow(int showState);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  virtual BOOL IsWindowEnabled() const;
  virtual void GetClientRect(CRect* rect) const;
  // Window rectangle in the parent's client coordinates (screen for top-level windows).
  void GetWindowRect(CRect* rect) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
  // Moves and sizes the window unless SWP_NOMOVE / SWP_NOSIZE; with &wndTop it
  // comes to the top of its siblings (the only change of order used here).
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);
  static const CWnd wndTop;
  virtual void Invalidate(BOOL erase = TRUE);
  virtual void InvalidateRect(const CRect* rect, BOOL erase = TRUE);
  virtual void UpdateWindow();
  void SetFocus();
  BOOL IsZoomed() const;
  BOOL IsIconic() const;
  unsigned long GetStyle() const;
  // Only WS_CAPTION and WS_POPUP mean something here: a window without caption is frameless.
  BOOL ModifyStyle(unsigned long remove, unsigned long add, UINT flags = 0);
  // Message box owned by this window; a null caption means the application's title.
  int MessageBox(const char* text, const char* caption = nullptr, UINT type = MB_OK);
  virtual CFrameWnd* GetParentFrame() const { return nullptr; }

  // Input and timers, the same for views and dialogs. Points are in client
  // coordinates; flags are the MK_ buttons and keys held.
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnMouseMove(UINT flags, CPoint point);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnLButtonUp(UINT flags, CPoint point);
  virtual void OnLButtonDblClk(UINT flags, CPoint point);
  virtual void OnRButtonDown(UINT flags, CPoint point);
  virtual void OnRButtonUp(UINT flags, CPoint point);
  virtual void OnMButtonDown(UINT flags, CPoint point);
  virtual void OnMButtonUp(UINT flags, CPoint point);
  virtual BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  virtual void OnTimer(UINT id);
  // The cursor shown over the window, set before each mouse move; base: the arrow.
  virtual void OnSetCursor() {}

  // While a window has the capture every mouse event goes to it, wherever the
  // pointer is; one window at a time.
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const;
  static CWnd* GetCapture();
  // A timer of the window: OnTimer(id) every period until killed or the window
  // goes. Setting an id again restarts it. 0 without a window.
  UINT SetTimer(UINT id, UINT milliseconds);
  BOOL KillTimer(UINT id);
  bool HasTimer(UINT id) const;
  // Moves the client area's pixels (and a dialog's controls) by (dx, dy).
  virtual void ScrollWindow(int dx, int dy);
  // A client DC on the heap, for code that gets one and releases it.
  CDC* GetDC();
  void ReleaseDC(CDC* dc);
  // The window's retained client image, or null for windows that draw none.
  virtual DrawSurface* DrawingSurface() { return nullptr; }
  // The clipboard, owned by this window until CloseClipboard.
  BOOL OpenClipboard();

 protected:
  void KillAllTimers();
  void AttachWidget(QWidget* widget) { widget_ = widget; }
  // The window that changes its place among its siblings.
  virtual QWidget* StackedWidget() const { return widget_; }
  QWidget* widget_ = nullptr;

 private:
  std::unique_ptr<WindowTimers> timers_;
};
