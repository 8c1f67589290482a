// The image view's file and image commands. An image command runs as one
// sequence: ask for its parameters, show the wait cursor, run the pure
// operation of ops/ on the document's image, mark the document modified,
// rebuild the display and update every view of the document.
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"

void CHDRImageView::OnNothing() {}

void CHDRImageView::OnFileSaveAs() {
  CHDRDoc* doc = GetDocument();
  if (!doc) return;
  // A change that has not been painted yet must reach the saved bytes too.
  doc->m_lentDisplayImage = CurrentDisplayImage();
  doc->SaveAs();
  doc->m_lentDisplayImage = nullptr;
}
