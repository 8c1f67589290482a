/*
 * Fills four image lists, an operation list and a target list, and on OK runs the chosen operation
 * over the chosen images. OnOK checks the operands first, computes into a local image and then
 * swaps that into a new document or into one of the four. Its early returns skip EndDialog, so the
 * dialog stays open with its selections.
 */
#include "app/ApplyImageDlg.h"

#include "app/DocumentList.h"
#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/Resource.h"
#include "ops/Arithmetic.h"
#include "platform/Frame.h"

namespace {
// The index into this table is also the index into m_presets and m_imageLists, so the order A, B,
// C, D must be the same in all three.
constexpr int kImageListIds[4] = {IDC_APPLY_IMAGE_A, IDC_APPLY_IMAGE_B, IDC_APPLY_IMAGE_C,
                                  IDC_APPLY_IMAGE_D};
// Target item 0 means a new window; the items after it are the images in list order, so item 3
// writes into the document chosen in m_imageLists[2], image C.
constexpr int kNewImageTarget = 0;
}  // namespace

CApplyImageDlg::CApplyImageDlg(CHDRDoc* defaultA, CWnd* parent) : CDialog(IDD_APPLY_IMAGE, parent) {
  m_presets[0] = defaultA;
}

void CApplyImageDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  for (int i = 0; i < 4; ++i) DDX_Control(dx, kImageListIds[i], m_imageLists[i]);
  DDX_Control(dx, IDC_APPLY_IMAGE_OPERATION, m_operationList);
  DDX_Control(dx, IDC_APPLY_IMAGE_TARGET, m_targetList);
}

BOOL CApplyImageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Only a list without a preset falls back to its first item; a preset that is not among the open
  // documents leaves its list as filled.
  for (int i = 0; i < 4; ++i)
    if (!FillDocumentList(m_imageLists[i], m_presets[i]) && !m_presets[i]) m_imageLists[i].SetCurSel(0);
  for (const char* text : kApplyImageOpTexts) m_operationList.AddString(text);
  for (const char* text : kApplyImageTargetTexts) m_targetList.AddString(text);
  m_operationList.SetCurSel(int(ApplyImageOp::Add));
  m_targetList.SetCurSel(kNewImageTarget);
  return TRUE;
}

void CApplyImageDlg::OnOK() {
  static const FloatImage kNoImage;
  const FloatImage* images[4];
  for (int i = 0; i < 4; ++i) {
    const CHDRDoc* doc = SelectedDocument(m_imageLists[i]);
    // A list without a document, or a document without an image, counts as an empty image, so the
    // check below gets four valid references.
    images[i] = doc && doc->m_image ? doc->m_image : &kNoImage;
  }
  const int opIndex = m_operationList.GetCurSel();
  if (opIndex < 0 || opIndex >= kApplyImageOpCount) return;
  const auto op = ApplyImageOp(opIndex);
  if (const char* message = ApplyImageCheck(op, *images[0], *images[1], *images[2], *images[3])) {
    MessageBox(message, kApplyImageErrorCaption, MB_OK);
    return;
  }
  // The result is computed from the images as they are now and only then
  // installed, so any of them may be the target.
  FloatImage result;
  if (!ApplyImage(op, *images[0], *images[1], *images[2], *images[3], result)) return;  // no memory
  const int targetIndex = m_targetList.GetCurSel();
  if (targetIndex <= kNewImageTarget) {
    CMDIChildWnd* frame = nullptr;
    CHDRDoc* target = NewDocumentWindow(&frame);
    if (!target) return;
    target->SetTitle(kApplyImageNewTitle);
    target->m_image->Swap(result);
    // The result exists nowhere else: closing it must offer to save it.
    if (!target->m_image->IsEmpty()) target->SetModifiedFlag(TRUE);
    target->GetDocTemplate()->InitialUpdateFrame(frame, target);
  } else {
    CHDRDoc* target = SelectedDocument(m_imageLists[targetIndex - 1]);
    if (!target || !target->m_image) return;
    target->m_image->Swap(result);
    MarkTargetChanged(target);
  }
  EndDialog(IDOK);
}
