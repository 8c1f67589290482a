#include "HDRImageView.h"

#include <vector>

#include "HDRApp.h"
#include "HDRDoc.h"
#include "platform/DC.h"
#include "platform/Frame.h"

BEGIN_COMMAND_TABLE(CHDRImageView, CView)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_COMMAND_TABLE()

static const COLORREF kBackground = RGB(128, 128, 128);

CHDRImageView::CHDRImageView() = default;
CHDRImageView::~CHDRImageView() = default;

CHDRDoc* CHDRImageView::GetDocument() const { return static_cast<CHDRDoc*>(CView::GetDocument()); }

void CHDRImageView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  RebuildDisplayImage();
  FitWindowToImage();
}

void CHDRImageView::OnUpdate(CView* sender, intptr_t hint, CCmdTarget* object) {
  m_displayDirty = true;
  CView::OnUpdate(sender, hint, object);
}

void CHDRImageView::RebuildDisplayImage() {
  m_displayDirty = false;
  CHDRDoc* doc = GetDocument();
  if (!doc || doc->m_image->IsEmpty()) {
    m_displayImage.Free();
    return;
  }
  const FloatImage& img = *doc->m_image;
#if LUMIVEX_HAVE_DisplayConversion
  m_displayImage.FromFloat(img.Pixels(), img.width, img.height, m_exposureMultiplier, m_displayGamma);
#else
  m_displayImage.Allocate(img.width, img.height);
  if (m_displayImage.IsEmpty()) return;
  std::vector<unsigned char> table(65536);
  BuildFloatToByteTable(table.data(), m_exposureMultiplier, m_displayGamma);
  for (int y = 0; y < img.height; ++y) {
    unsigned char* out = m_displayImage.rows[img.height - 1 - y];
    const FloatPixel* in = img.rows[y];
    for (int x = 0; x < img.width; ++x) {
      out[3 * x + 0] = table[FloatToByteIndex(in[x].b)];
      out[3 * x + 1] = table[FloatToByteIndex(in[x].g)];
      out[3 * x + 2] = table[FloatToByteIndex(in[x].r)];
    }
  }
#endif
}

void CHDRImageView::FitWindowToImage() {
  CFrameWnd* frame = GetParentFrame();
  if (!frame || m_displayImage.IsEmpty()) return;
  CRect client, outer;
  GetClientRect(&client);
  frame->GetWindowRect(&outer);
  int w = m_displayImage.width + (outer.Width() - client.Width());
  int h = m_displayImage.height + (outer.Height() - client.Height());
  frame->MoveWindow(outer.left, outer.top, w, h);
}

void CHDRImageView::OnDraw(CDC* dc) {
  if (m_displayDirty) RebuildDisplayImage();
  CRect client;
  GetClientRect(&client);
  int w = m_displayImage.width, h = m_displayImage.height;
  if (!m_displayImage.IsEmpty())
    dc->StretchDIBits(0, 0, w, h, 0, 0, w, h, m_displayImage.Bits(), &m_displayImage.header);
  if (client.right > w) dc->FillSolidRect(CRect(w, 0, client.right, client.bottom), kBackground);
  if (client.bottom > h) dc->FillSolidRect(CRect(0, h, w < client.right ? w : client.right, client.bottom), kBackground);
}

void CHDRImageView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
  CView::OnActivateView(activate, activateView, deactiveView);
  if (activate) theApp.m_pActiveView = this;
}

void CHDRImageView::OnDestroy() {
  if (theApp.m_pActiveView == this) theApp.m_pActiveView = nullptr;
  CView::OnDestroy();
}

void CHDRImageView::OnFileSaveAs() {
  // The display image is lent once the view's display settings exist.
  if (CHDRDoc* doc = GetDocument()) doc->SaveAs();
}
