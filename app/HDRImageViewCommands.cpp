// The image view's file commands and the sequence every image command runs:
// ask for its parameters, show the wait cursor, run the pure operation of ops/
// on the document's image, mark the document modified, repaint this view at
// once and then tell the document's other views.
#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/HDRImageViewParts.h"
#include "app/WaitCursorScope.h"

void (*CHDRImageView::ImageOperationObserver)(CHDRImageView*) = nullptr;

void CHDRImageView::OnNothing() {}

void CHDRImageView::OnFileSaveAs() {
  CHDRDoc* doc = GetDocument();
  if (!doc) return;
  // A change that has not been painted yet must reach the saved bytes too.
  doc->m_lentDisplayImage = CurrentDisplayImage();
  doc->SaveAs();
  doc->m_lentDisplayImage = nullptr;
}


void CHDRImageView::RunImageCommand(WaitCursor wait, Modified modified, const ImagePrompt& prompt,
                                    const ImageOperation& operation) {
  if (prompt && !prompt()) return;
  CHDRDoc* doc = GetDocument();
  if (!doc || !doc->m_image) return;
  FloatImage& image = *doc->m_image;
  imageview::WaitCursorScope cursor(wait == WaitCursor::Yes);
  // An empty image has no pixels to change; the commands that say so leave it unmarked.
  const bool hadPixels = !image.IsEmpty();
  const ImageOutcome outcome = operation(image);
  if (ImageOperationObserver) ImageOperationObserver(this);
  if (!outcome.refusal && (modified == Modified::Always || hadPixels)) doc->SetModifiedFlag(TRUE);
  // Also after an operation that found nothing to do, or refused.
  OnUpdate(nullptr, 0, nullptr);
  UpdateWindow();
  doc->UpdateAllViews(this);
  if (outcome.refusal) MessageBox(outcome.refusal);
}
