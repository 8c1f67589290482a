#pragma once
// The image view: shows the document's float image through an 8-bit display
// image built with the view's own exposure, display gamma and negative mode and
// the shared channel mask, at a zoom from 1/256 to 1024; answers the View
// menu, the navigation keys and the mouse; reads out the pixel under the mouse.
#include <functional>
#include <type_traits>
#include <utility>

#include "image/ByteImage.h"
#include "platform/View.h"
#include "app/viewmodel/Selection.h"
#include "app/viewmodel/ViewGeometry.h"

class CHDRDoc;
class CDC;
enum class ResizeResult;  // ops/Geometry.h

class CHDRImageView : public CView {
  DECLARE_COMMAND_TABLE()
 public:
  CHDRImageView();
  ~CHDRImageView() override;

  CHDRDoc* GetDocument() const;

  void OnInitialUpdate() override;
  void OnUpdate(CView* sender, intptr_t hint, CCmdTarget* object) override;
  void OnDraw(CDC* dc) override;
  void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
  void OnDestroy() override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMButtonDown(UINT flags, CPoint point) override;
  void OnMButtonUp(UINT flags, CPoint point) override;
  void OnRButtonDown(UINT flags, CPoint point) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT id) override;
  void OnExposed() override;

  // The live preview of the exposure and gamma dialogs: now = false only
  // invalidates, so repaints coalesce while a slider thumb is dragged.
  void RefreshDisplay(BOOL now);
  void RebuildDisplayImage();
  // Draws the display image's part inside area, the background around it.
  void PaintImage(CDC* dc, const CRect* area);
  void FitWindowToImage();
  void ShowPixelInfo();
  void ShowExposureZoom();
  void OnResetExposure();
  void OnZoomIn();
  void OnZoomOut();
  void SetChannelMask(int mask);
  void SetNegativeMode(int mode);
  // The display image, rebuilt first when a change has not reached it yet.
  ByteImage* CurrentDisplayImage();

  // The selection's marks go from those of shown to those of next: null shown
  // draws next, null next erases shown, both move. The outlines and the
  // inverted area are exclusive-or, so the same marks drawn again vanish; the
  // black area is painted over and given back from the display image. Draws
  // on dc, or on the client area when dc is null; the selection-range window
  // follows while the view has the focus.
  void RedrawSelection(const SelectionCorners* shown, const SelectionCorners* next, CDC* dc = nullptr);
  void OnSelectAll();
  void OnSelectNone();

  // Members other parts of the program read.
  ByteImage m_displayImage;
  float m_zoom = 1.0f;
  float m_displayGamma = 2.2f;
  float m_exposureMultiplier = 1.0f;
  int m_originX = 0, m_originY = 0;
  int m_negativeMode = 0;
  COLORREF m_negativeColour = 0;
  SelectionState m_selection;
  bool m_panning = false;
  int m_panOffsetX = 0, m_panOffsetY = 0;
  int m_mouseX = 0, m_mouseY = 0;
  ViewPoint m_zoomAnchor;
  bool m_displayDirty = true;
  bool m_fitPending = false;

  bool HasSelection() const { return m_selection.active; }

  // Told of every press of the view's Delete rule (the point editor's delete
  // follows it). Tests watch the rule through it.
  static void (*DeleteRuleObserver)(CHDRImageView* view);
  // Told right after each image command's operation, inside its wait cursor;
  // tests read what the command was doing there.
  static void (*ImageOperationObserver)(CHDRImageView* view);
  ViewPoint Origin() const { return ViewPoint{m_originX, m_originY}; }

 private:
  // HDRImageViewZoom.cpp
  void OnViewCentre();
  void OnViewFitWindow();
  void ZoomAboutAnchor(bool (*step)(float* zoom, ViewPoint* origin, ViewPoint anchor));
  // HDRImageViewDisplay.cpp
  void OnStopUp();
  void OnStopDown();
  void OnTenthStopUp();
  void OnTenthStopDown();
  void OnCustomExposure();
  void OnGamma22();
  void OnGamma175();
  void OnGamma10();
  void OnCustomGamma();
  void OnNegativeAbsolute();
  void OnNegativeColour();
  void OnNegativeOffsetGrey();
  void OnNegativeComplementary();
  void OnChannelRed();
  void OnChannelGreen();
  void OnChannelBlue();
  void OnChannelAll();
  void ChangeExposure(float multiplier);
  void SetDisplayGamma(float gamma);
  void TickNegativeMode();
  // HDRImageViewCommands.cpp; OnNothing keeps commands without an action yet
  // (Filter/Identity, the info window) enabled.
  void OnNothing();
  void OnFileSaveAs();
  // The sequence every image command runs: its prompt (null for none; the
  // command ends unless it returns true), the wait cursor when the command
  // shows one, the operation on the document's image, the modified flag
  // (UnlessEmpty: only when the image had pixels before the operation; never
  // when the operation refused), this view's repaint, every other view of the
  // document, and last the refusal's message.
  enum class WaitCursor { No, Yes };
  enum class Modified { Always, UnlessEmpty };
  using ImagePrompt = std::function<bool()>;
  // What an operation reports: done, or refused with the message to show. A
  // refusing operation leaves the image as it was.
  struct ImageOutcome {
    const char* refusal = nullptr;  // null: done
  };
  // An operation returns an ImageOutcome, or nothing when it cannot refuse.
  class ImageOperation {
   public:
    template <class Operation>
    ImageOperation(Operation operation) : run_(Reporting(std::move(operation))) {}
    ImageOutcome operator()(FloatImage& image) const { return run_(image); }

   private:
    template <class Operation>
    static std::function<ImageOutcome(FloatImage&)> Reporting(Operation operation) {
      if constexpr (std::is_void_v<std::invoke_result_t<Operation&, FloatImage&>>)
        return [operation](FloatImage& image) mutable {
          operation(image);
          return ImageOutcome{};
        };
      else
        return operation;
    }
    std::function<ImageOutcome(FloatImage&)> run_;
  };
  void RunImageCommand(WaitCursor wait, Modified modified, const ImagePrompt& prompt,
                       const ImageOperation& operation);
  // HDRImageViewPixels.cpp: the Effects, Pixel and Info menus.
  void OnVignette();
  void OnRandom();
  void OnSepia();
  void OnQuantize();
  void OnSignedQuantize();
  void OnDXC9000Curve();
  void OnScalePixels();
  void OnClearPixels();
  void OnExtendToExposure();
  void OnClampToExposure();
  void OnThreshold();
  void OnWhiteBalance();
  void OnSum();
  void OnAverage();
  // HDRImageViewDct.cpp
  void OnDCT();
  void OnIDCT();
  // HDRImageViewPlugins.cpp: the Plug-ins menu's items, and its popup in the
  // bar shown while this view is active.
  void OnPluginCommand(UINT id);
  void ShowPluginMenu();
  // HDRImageViewNewImages.cpp: arithmetic and duplicate, which may open windows.
  void OnApplyImage();
  void OnDuplicate();
  // HDRImageViewGeometry.cpp: turns, flips, sizes, crop, pan, byte order.
  void OnRotate90();
  void OnRotate180();
  void OnRotate270();
  void OnFlipHorizontal();
  void OnFlipVertical();
  void OnPanWrap();
  void OnHalfSize();
  void OnDoubleSize();
  void OnHalfSizeX();
  void OnHalfSizeY();
  void OnResize();
  void OnCrop();
  void OnSwapByteOrder();
  // A size-changing command through the sequence: a result that could not be
  // had leaves the image and its modified flag as they were, with a message.
  void RunResize(WaitCursor wait, const ImagePrompt& prompt,
                 const std::function<ResizeResult(FloatImage& image)>& resize);
  // HDRImageViewFilters.cpp
  void OnGaussianBlur();
  void OnMotionBlur();
  void OnDerivativeX();
  void OnDerivativeY();
  void OnDeinterlace();
  void OnNeighbourAverage();
  void OnGradient();
  void OnCornerDetect();
  void OnSmallCircleBlur();
  void RunFilter(void (*filter)(FloatImage& image));
  // HDRImageViewExchange.cpp: the clipboard and the external image editor.
  void OnEditCopy();
  void OnEditPaste();
  void OnEditInImageEditor();
  // HDRImageViewPanorama.cpp
  void OnPanoramaConvert();
  void OnDiffuseConvolution();
  // The convolution on worker threads under a progress display; false when
  // the user cancelled it or it failed (*result is then as it was).
  bool ConvolveUnderProgress(float exponent, FloatImage* result);
  // HDRImageViewSelection.cpp
  void OnDashedOutline();
  void OnCircle();
  void OnCropNone();
  void OnCropInvert();
  void OnCropBlack();
  void OnRestrictToImage();
  void ChangeSelectionOption(void (*change)());

  // HDRImageView.cpp
  bool IsActiveView() const;
  void CentreImage(bool scroll);
  void SetOrigin(ViewPoint origin, bool scroll);
  CRect ClientRect() const;
  const FloatImage& Image() const;
};
