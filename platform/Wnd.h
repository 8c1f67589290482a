#pragma once
// The window base of frames, views, dialogs and control bars: one Qt widget
// behind the services the program calls.
#include <string>

#include "platform/CmdTarget.h"

class QWidget;
class CFrameWnd;

constexpr unsigned long WS_POPUP = 0x80000000UL;
constexpr unsigned long WS_CAPTION = 0x00C00000UL;
constexpr unsigned long WS_OVERLAPPEDWINDOW = 0x00CF0000UL;
constexpr unsigned long FWS_ADDTOTITLE = 0x00008000UL;
constexpr UINT SWP_NOSIZE = 0x1;
constexpr UINT SWP_NOMOVE = 0x2;
constexpr UINT SWP_FRAMECHANGED = 0x20;

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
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
  void GetClientRect(CRect* rect) const;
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

 protected:
  void AttachWidget(QWidget* widget) { widget_ = widget; }
  // The window that changes its place among its siblings.
  virtual QWidget* StackedWidget() const { return widget_; }
  QWidget* widget_ = nullptr;
};
