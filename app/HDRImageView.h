#pragma once
// The image view: shows the document's image through its display image.
#include "image/ByteImage.h"
#include "platform/View.h"

class CHDRDoc;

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

  void RebuildDisplayImage();
  void FitWindowToImage();
  void OnFileSaveAs();

  ByteImage m_displayImage;
  bool m_displayDirty = true;
  float m_exposureMultiplier = 1.0f;
  float m_displayGamma = 2.2f;
};
