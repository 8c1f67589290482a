#pragma once
// The view base: a child window that draws through device contexts on its
// retained surface and receives mouse, key, timer and focus events.
#include <memory>

#include "platform/Wnd.h"

class CDocument;
class CDC;
class CMDIChildWnd;
class QImage;
class QRegion;
class QKeyEvent;
class ViewWidget;
class DrawSurface;

// Key events reach views as Windows-style virtual key codes through a
// translator; the key-input service installs the real one.
using KeyTranslator = bool (*)(const QKeyEvent* event, UINT* virtualKey, UINT* flags);
void SetKeyTranslator(KeyTranslator translator);

// True while a view's paint event runs. Other widgets must not be repainted
// synchronously then: Qt would draw them over their old pixels.
bool AfxInViewPaint();

enum StockCursor { IDC_ARROW = 32512, IDC_CROSS = 32515, IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643,
                   IDC_SIZEWE = 32644, IDC_SIZENS = 32645, IDC_SIZEALL = 32646, IDC_HAND = 32649,
                   IDC_WAIT = 32514 };
using HCURSOR = intptr_t;
HCURSOR LoadStockCursor(StockCursor cursor);

class CView : public CWnd {
 public:
  CView();
  ~CView() override;

  CDocument* GetDocument() const { return document_; }
  CFrameWnd* GetParentFrame() const override;

  virtual void OnInitialUpdate();
  // Base: invalidates the whole client area.
  virtual void OnUpdate(CView* sender, intptr_t hint, CCmdTarget* object);
  virtual void OnDraw(CDC* dc) = 0;
  // On a change of active view the old view hears first.
  virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
  virtual void OnDestroy() {}
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
  virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
  virtual void OnSetFocus() {}
  virtual void OnKillFocus() {}
  // The window was shown again from its kept surface, without a paint.
  virtual void OnExposed() {}

  void Invalidate(BOOL erase = TRUE) override;
  void InvalidateRect(const CRect* rect, BOOL erase = TRUE) override;
  void UpdateWindow() override;
  void SetCursor(HCURSOR cursor);
  CPoint ClientToScreen(CPoint p) const;
  CPoint ScreenToClient(CPoint p) const;
  bool HasFocus() const;

  // The layer's side.
  QImage& Surface();
  QRegion& InvalidRegion();
  DrawSurface* DrawingSurface() override { return surface_.get(); }
  void Present(const CRect& rect);
  // Runs OnDraw for the invalid region, as a paint message would; not before
  // the initial update, which the frame reports with InitialUpdateDone.
  void PaintNow();
  void InitialUpdateDone() { initialUpdateDone_ = true; }
  ViewWidget* Widget() const { return view_widget_; }
  void CreateWidget(CMDIChildWnd* frame);
  void AttachDocument(CDocument* document) { document_ = document; }

 protected:
  // A view fills its document window: it is that window that comes up among the others.
  QWidget* StackedWidget() const override;

 private:
  friend class ViewWidget;
  CDocument* document_ = nullptr;
  CMDIChildWnd* frame_ = nullptr;
  ViewWidget* view_widget_ = nullptr;
  std::unique_ptr<DrawSurface> surface_;
  // The frame is shown before the view's initial update, so that the view knows
  // its client size; a paint flushed meanwhile would draw a view not set up yet.
  bool initialUpdateDone_ = false;
};
