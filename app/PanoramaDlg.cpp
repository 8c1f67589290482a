/*
 * Collects the settings of a panorama conversion and carries it out. The dialog's handlers keep
 * width and height coupled and take a rotation from one of two sub-dialogs; OnOK gathers the
 * controls into PanoramaSettings and stores them with the chosen documents only if they pass the
 * check. ConvertPanorama then works from those stored members, so it needs a dialog that was
 * closed with OK. It writes into an existing document or into a new one, whose window is first
 * updated when pixels, title and points are ready.
 */
#include "app/PanoramaDlg.h"

#include <string>

#include "app/DocumentList.h"
#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/MatchPointsDlg.h"
#include "app/NumberDlgs.h"
#include "app/NumberText.h"
#include "app/PointsDlg.h"
#include "app/Resource.h"
#include "platform/Frame.h"
#include "platform/ModalSeam.h"

namespace {

// The order matters: FormatOfItem turns a position into a PanoramaFormat, and the target list
// takes the first kTargetFormatCount entries.
const char* const kSourceFormatTexts[] = {
    "Mirrored Ball",      "Mirrored Ball Closeup",
    "Light Probe (Angular Map)", "Latitude/Longitude",
    "Cubic Environment (Vertical Cross)", "Cubic Environment (6 Separate Images)",
};
constexpr int kTargetFormatCount = 5;  // the first five of the source list
constexpr int kSeparateImagesItem = 5;

// List positions start at 0 and the format values used here at 1, so item 3, Latitude/Longitude,
// is PanoramaFormat(4).
PanoramaFormat FormatOfItem(int index) { return PanoramaFormat(index + 1); }

}  // namespace

BEGIN_COMMAND_TABLE(CPanoramaDlg, CDialog)
ON_CONTROL(CBN_SELCHANGE, IDC_PANORAMA_TARGET_IMAGE, OnSelchangeTargetImage)
ON_CONTROL(CBN_SELCHANGE, IDC_PANORAMA_SOURCE_IMAGE, OnSelchangeSourceImage)
ON_COMMAND(IDC_PANORAMA_ROTATION_MATCH_POINTS, OnRotationChosen)
ON_COMMAND(IDC_PANORAMA_ROTATION_NONE, OnRotationNone)
ON_COMMAND(IDC_PANORAMA_ROTATION_ANGLES, OnRotationChosen)
ON_COMMAND(IDC_PANORAMA_SET_ROTATION, OnSetRotation)
ON_COMMAND(IDC_PANORAMA_KEEP_ASPECT, OnKeepAspect)
ON_CONTROL(EN_CHANGE, IDC_PANORAMA_TARGET_WIDTH, OnChangeTargetWidth)
ON_CONTROL(EN_CHANGE, IDC_PANORAMA_TARGET_HEIGHT, OnChangeTargetHeight)
ON_CONTROL(CBN_SELCHANGE, IDC_PANORAMA_TARGET_FORMAT, OnSelchangeTargetFormat)
ON_CONTROL(CBN_SELCHANGE, IDC_PANORAMA_SOURCE_FORMAT, OnSelchangeSourceFormat)
END_COMMAND_TABLE()

CPanoramaDlg::CPanoramaDlg(CHDRDoc* viewDocument, CWnd* parent)
    : CDialog(IDD_PANORAMA, parent), m_viewDocument(viewDocument) {}

void CPanoramaDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_PANORAMA_KEEP_ASPECT, m_keepAspectCheck);
  DDX_Control(dx, IDC_PANORAMA_ROTATION_ANGLES, m_anglesRadio);
  DDX_Control(dx, IDC_PANORAMA_ROTATION_MATCH_POINTS, m_matchPointsRadio);
  DDX_Control(dx, IDC_PANORAMA_BILINEAR, m_bilinearCheck);
  DDX_Control(dx, IDC_PANORAMA_SOURCE_WIDTH, m_sourceWidthEdit);
  DDX_Control(dx, IDC_PANORAMA_SOURCE_HEIGHT, m_sourceHeightEdit);
  DDX_Control(dx, IDC_PANORAMA_TARGET_WIDTH, m_targetWidthEdit);
  DDX_Control(dx, IDC_PANORAMA_TARGET_HEIGHT, m_targetHeightEdit);
  DDX_Control(dx, IDC_PANORAMA_ROTATION_NONE, m_noneRadio);
  DDX_Control(dx, IDC_PANORAMA_SET_ROTATION, m_setButton);
  DDX_Control(dx, IDC_PANORAMA_SAMPLES, m_samplesEdit);
  DDX_Control(dx, IDC_PANORAMA_SOURCE_FORMAT, m_sourceFormatList);
  DDX_Control(dx, IDC_PANORAMA_TARGET_FORMAT, m_targetFormatList);
  DDX_Control(dx, IDC_PANORAMA_SOURCE_IMAGE, m_sourceImageList);
  DDX_Control(dx, IDC_PANORAMA_TARGET_IMAGE, m_targetImageList);
}

BOOL CPanoramaDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Writing an edit field sends EN_CHANGE. With the flag off, the two starting sizes below stay as
  // written instead of each recomputing the other.
  m_keepAspect = false;
  for (const char* text : kSourceFormatTexts) m_sourceFormatList.AddString(text);
  for (int i = 0; i < kTargetFormatCount; ++i) m_targetFormatList.AddString(kSourceFormatTexts[i]);
  m_noneRadio.SetCheck(BST_CHECKED);
  m_sourceFormatList.SetCurSel(0);
  m_targetFormatList.SetCurSel(0);
  m_targetWidthEdit.SetWindowText("1024");
  m_targetHeightEdit.SetWindowText("1024");
  const int newImage = m_targetImageList.AddString("New Image");
  m_targetImageList.SetCurSel(newImage);
  // Item data 0 marks the entry that is no document; SelectedDocument yields null for it, which
  // OnSelchangeTargetImage and OnOK read as a new image.
  m_targetImageList.SetItemData(newImage, 0);
  m_samplesEdit.SetWindowText("1");
  m_bilinearCheck.SetCheck(BST_CHECKED);
  m_keepAspectCheck.SetCheck(BST_CHECKED);
  m_keepAspect = true;
  FillDocumentList(m_sourceImageList, m_viewDocument);
  FillDocumentList(m_targetImageList, nullptr);  // "New Image" stays selected
  // SetCurSel sends no CBN_SELCHANGE, so the source size is filled in by calling the handler
  // directly.
  OnSelchangeSourceImage();
  // Without a later Set, the rotation stays the identity even if one of the rotation buttons is
  // chosen.
  m_settings.rotation = PanoramaSettings::IdentityRotation();
  m_settings.rotationChoice = PanoramaRotationChoice::None;
  return TRUE;
}

PanoramaFormat CPanoramaDlg::SelectedTargetFormat() const {
  return FormatOfItem(m_targetFormatList.GetCurSel());
}

void CPanoramaDlg::OnSelchangeTargetImage() {
  const BOOL newImage = SelectedDocument(m_targetImageList) == nullptr;
  // An existing target brings its own size, so the fields can be edited only for a new image.
  m_targetWidthEdit.EnableWindow(newImage);
  m_targetHeightEdit.EnableWindow(newImage);
}

void CPanoramaDlg::OnSelchangeSourceImage() {
  const CHDRDoc* doc = SelectedDocument(m_sourceImageList);
  if (!doc || !doc->m_image) return;
  m_sourceWidthEdit.SetWindowText(std::to_string(doc->m_image->width).c_str());
  m_sourceHeightEdit.SetWindowText(std::to_string(doc->m_image->height).c_str());
}

void CPanoramaDlg::OnRotationChosen() { m_setButton.EnableWindow(TRUE); }

void CPanoramaDlg::OnRotationNone() { m_setButton.EnableWindow(FALSE); }

// Opens the sub-dialog of the chosen rotation kind. Cancel leaves the earlier rotation as it was,
// and the angle prompt starts from zeros each time, not from the last angles.
void CPanoramaDlg::OnSetRotation() {
  if (m_matchPointsRadio.GetCheck() == BST_CHECKED) {
    CMatchPointsDlg match(m_viewDocument, this);
    if (match.DoModal() == IDOK) m_settings.rotation = match.m_result;
  } else if (m_anglesRadio.GetCheck() == BST_CHECKED) {
    CGetThreeNumbersDlg angles("Specify Rotation Angles (degrees)", "X axis", 0.0f, "Y axis", 0.0f,
                               "Z axis", 0.0f, this);
    if (angles.DoModal() == IDOK)
      m_settings.rotation = RotationFromAngles(angles.m_value1, angles.m_value2, angles.m_value3);
  }
}

// Turning the coupling on recomputes the height from the width at once; turning it off makes the
// call below return without effect.
void CPanoramaDlg::OnKeepAspect() {
  m_keepAspect = !m_keepAspect;
  OnChangeTargetWidth();
}

// m_keepAspect doubles as the guard against recursion. Setting the height triggers
// OnChangeTargetHeight, which would write the width back while the user types, so the flag is down
// during the write. It can be set to true afterwards because the method only gets that far when it
// was true.
void CPanoramaDlg::OnChangeTargetWidth() {
  if (!m_keepAspect) return;
  m_keepAspect = false;
  const int width = TextToInt(m_targetWidthEdit.GetWindowText().c_str());
  const int height = CoupledTargetHeight(SelectedTargetFormat(), width);
  m_targetHeightEdit.SetWindowText(std::to_string(height).c_str());
  m_keepAspect = true;
}

// Mirrors OnChangeTargetWidth: here the height leads and the width follows.
void CPanoramaDlg::OnChangeTargetHeight() {
  if (!m_keepAspect) return;
  m_keepAspect = false;
  const int height = TextToInt(m_targetHeightEdit.GetWindowText().c_str());
  const int width = CoupledTargetWidth(SelectedTargetFormat(), height);
  m_targetWidthEdit.SetWindowText(std::to_string(width).c_str());
  m_keepAspect = true;
}

void CPanoramaDlg::OnSelchangeTargetFormat() {
  m_keepAspectCheck.SetWindowText(SuggestedAspectText(SelectedTargetFormat()).c_str());
  // The width is kept and, while the coupling is on, the height adapts to the new format.
  OnChangeTargetWidth();
}

void CPanoramaDlg::OnSelchangeSourceFormat() {
  m_sourceImageList.EnableWindow(m_sourceFormatList.GetCurSel() != kSeparateImagesItem);
}

void CPanoramaDlg::OnOK() {
  // The choices are collected in a copy, which also carries the rotation set earlier. If the check
  // finds a problem, m_settings and the two document members stay unchanged.
  PanoramaSettings s = m_settings;
  s.sourceFormat = FormatOfItem(m_sourceFormatList.GetCurSel());
  s.targetFormat = SelectedTargetFormat();
  s.width = TextToInt(m_targetWidthEdit.GetWindowText().c_str());
  s.height = TextToInt(m_targetHeightEdit.GetWindowText().c_str());
  s.n = TextToInt(m_samplesEdit.GetWindowText().c_str());
  s.bilinear = m_bilinearCheck.GetCheck() == BST_CHECKED;
  if (m_matchPointsRadio.GetCheck() == BST_CHECKED)
    s.rotationChoice = PanoramaRotationChoice::MatchPoints;
  else if (m_anglesRadio.GetCheck() == BST_CHECKED)
    s.rotationChoice = PanoramaRotationChoice::Angles;
  else
    s.rotationChoice = PanoramaRotationChoice::None;
  CHDRDoc* source = SelectedDocument(m_sourceImageList);
  CHDRDoc* target = SelectedDocument(m_targetImageList);
  s.newImage = target == nullptr;
  if (const char* problem = PanoramaSettingsProblem(s)) {
    MessageBox(problem, nullptr, MB_OK);
    return;  // the dialog stays open with the user's choices
  }
  m_settings = s;
  m_sourceDocument = source;
  m_targetDocument = target;
  CDialog::OnOK();
}

bool ConvertPanorama(const CPanoramaDlg& dialog) {
  CHDRDoc* source = dialog.m_sourceDocument;
  // OnOK stores the source even when no document is selected, so null has to be caught here.
  if (!source || !source->m_image || source->m_image->IsEmpty()) return false;
  const PanoramaConversion conversion = ConversionFor(dialog.m_settings);
  // An existing target is not resized here: the conversion writes into the image as it stands.
  if (CHDRDoc* target = dialog.m_targetDocument) {
    if (!target->m_image) return false;
    if (target == source) {
      // The resamplers read the source throughout while they write.
      const FloatImage copy = *source->m_image;
      if (copy.IsEmpty()) return false;  // no memory for the copy
      RunPanoramaConversion(conversion, copy, *target->m_image);
    } else {
      RunPanoramaConversion(conversion, *source->m_image, *target->m_image);
    }
    MarkTargetChanged(target);
    return true;
  }
  CMDIChildWnd* frame = nullptr;
  CHDRDoc* made = NewDocumentWindow(&frame);
  if (!made) return false;
  // A new document's image takes the typed size before the conversion writes to it.
  made->m_image->SetSize(dialog.m_settings.width, dialog.m_settings.height);
  if (made->m_image->IsEmpty()) {
    // Destroying the frame keeps a failed conversion from leaving an empty window.
    frame->DestroyWindow();  // no memory for the new image
    return false;
  }
  made->SetTitle(PanoramaNewImageTitle(source->GetTitle()).c_str());
  RunPanoramaConversion(conversion, *source->m_image, *made->m_image);
  // The new image exists nowhere else: closing it must offer to save it.
  made->SetModifiedFlag(TRUE);
  // The named points follow into the new image, before its views draw them.
  if (CPointsDlg* points = theApp.m_pPointsDlg; points && points->HasWindow() && points->IsWindowEnabled())
    points->TransferPointsToPanorama(source, made, conversion.sourceFormat, conversion.targetFormat,
                                     conversion.rotation);
  made->GetDocTemplate()->InitialUpdateFrame(frame, made);
  return true;
}
