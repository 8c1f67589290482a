// The image view's commands that may open a document window: image
// arithmetic and duplicate. Neither changes the view's own document.
#include "app/ApplyImageDlg.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "platform/Frame.h"

void CHDRImageView::OnApplyImage() {
  CApplyImageDlg dialog(GetDocument(), nullptr);
  dialog.DoModal();
}

void CHDRImageView::OnDuplicate() {
  const CHDRDoc* source = GetDocument();
  if (!source || !source->m_image) return;
  CMDIChildWnd* frame = nullptr;
  CHDRDoc* copy = NewDocumentWindow(&frame);
  if (!copy) return;
  *copy->m_image = *source->m_image;
  if (copy->m_image->IsEmpty() != source->m_image->IsEmpty()) {
    frame->DestroyWindow();  // no memory for the copy; ends the new document too
    return;
  }
  copy->SetTitle((source->GetTitle() + " 副本").c_str());
  // The copy exists nowhere else: closing it must offer to save it.
  if (!copy->m_image->IsEmpty()) copy->SetModifiedFlag(TRUE);
  copy->GetDocTemplate()->InitialUpdateFrame(frame, copy);
}
