#include "app/ResponseCurveDlg.h"

#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/ResponseCurves.h"
#include "image/CurveFile.h"
#include "platform/Document.h"
#include "platform/Frame.h"
#include "platform/ModalSeam.h"
#include "platform/PostedCall.h"
#include "app/viewmodel/ExposureMath.h"
#include "app/Resource.h"

namespace {

// The value the default load gamma stands for, passed as a number so that the
// document does not become pending again.
constexpr float kUnchangedBytesGamma = 0.45454544f;
// 1/2.2: the display gamma under which a pending picture shows its bytes.
constexpr float kFirstDrawDisplayGamma = float(1.0 / 2.2);

const int kPageControls[3][5] = {
    {IDC_RESPONSE_CURVE_GAMMA, IDC_RESPONSE_CURVE_SLIDER, IDC_RESPONSE_CURVE_100, IDC_RESPONSE_CURVE_175, IDC_RESPONSE_CURVE_220},
    {IDC_RESPONSE_CURVE_FILE_LABEL, IDC_RESPONSE_CURVE_FILE, IDC_RESPONSE_CURVE_BROWSE, IDC_RESPONSE_CURVE_RENORMALISE, 0},
    {IDC_RESPONSE_CURVE_HELP_TEXT, 0, 0, 0, 0},
};

float& EditedValueOf(CHDRImageView* view, float* gamma, float& fallback) {
  if (view) return view->m_displayGamma;
  return gamma ? *gamma : fallback;
}

}  // namespace

BEGIN_COMMAND_TABLE(CResponseCurveDlg, CDialog)
ON_CONTROL(EN_CHANGE, IDC_RESPONSE_CURVE_GAMMA, OnGammaEditChange)
ON_COMMAND(IDC_RESPONSE_CURVE_100, OnPreset100)
ON_COMMAND(IDC_RESPONSE_CURVE_175, OnPreset175)
ON_COMMAND(IDC_RESPONSE_CURVE_220, OnPreset220)
ON_CONTROL(TCN_SELCHANGING, IDC_RESPONSE_CURVE_TAB, OnTabChanging)
ON_CONTROL(TCN_SELCHANGE, IDC_RESPONSE_CURVE_TAB, OnTabChanged)
ON_COMMAND(IDC_RESPONSE_CURVE_BROWSE, OnBrowse)
ON_COMMAND(IDC_RESPONSE_CURVE_RENORMALISE, LoadCurveFile)
END_COMMAND_TABLE()

CResponseCurveDlg::CResponseCurveDlg(CHDRImageView* view, BOOL reciprocal, const char* title,
                                     CWnd* parent, float* gamma)
    : CDialog(IDD, parent),
      m_savedValue(0.0f),
      m_view(view),
      m_reciprocal(reciprocal),
      m_caption(title ? title : ""),
      m_editedValue(EditedValueOf(view, gamma, m_ownValue)) {
  if (!view) BuildResponseCurves(m_editedValue);
  m_savedValue = m_editedValue;
}

CResponseCurveDlg::~CResponseCurveDlg() { CancelPostedCalls(this); }

void CResponseCurveDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_RESPONSE_CURVE_HELP_TEXT, m_helpText);
  DDX_Control(dx, IDC_RESPONSE_CURVE_RENORMALISE, m_renormalise);
  DDX_Control(dx, IDC_RESPONSE_CURVE_BROWSE, m_browse);
  DDX_Control(dx, IDC_RESPONSE_CURVE_FILE, m_fileEdit);
  DDX_Control(dx, IDC_RESPONSE_CURVE_FILE_LABEL, m_curveLabel);
  DDX_Control(dx, IDC_RESPONSE_CURVE_220, m_preset220);
  DDX_Control(dx, IDC_RESPONSE_CURVE_175, m_preset175);
  DDX_Control(dx, IDC_RESPONSE_CURVE_100, m_preset100);
  DDX_Control(dx, IDC_RESPONSE_CURVE_TAB, m_tab);
  DDX_Control(dx, IDCANCEL, m_cancel);
  DDX_Control(dx, IDC_RESPONSE_CURVE_PREVIEW, m_preview);
  DDX_Control(dx, IDC_RESPONSE_CURVE_SLIDER, m_slider);
  DDX_Control(dx, IDC_RESPONSE_CURVE_GAMMA, m_gammaEdit);
}

BOOL CResponseCurveDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_caption.c_str());
  m_preview.SetCheck(BST_CHECKED);
  m_preview.EnableWindow(FALSE);
  float shown = m_reciprocal ? 1.0f / m_editedValue : m_editedValue;
  m_gammaEdit.SetWindowText(FormatGamma(shown).c_str());
  m_slider.SetRange(kGammaSliderMin, kGammaSliderMax, FALSE);
  m_slider.SetPos(GammaSliderPosition(shown));
  if (m_reciprocal) m_cancel.SetWindowText("应用到全部");
  m_ready = TRUE;
  m_tab.InsertItem(kGammaPage, "伽玛曲线");
  m_tab.InsertItem(kCurveFilePage, "自定义曲线");
  m_tab.InsertItem(kHelpPage, "帮助");
  m_tab.SetCurSel(kGammaPage);
  m_renormalise.SetCheck(BST_CHECKED);
  m_fileEdit.SetWindowText(m_curveFileName.c_str());
  return TRUE;
}

void CResponseCurveDlg::SetEditedValue(float value) { m_editedValue = value; }

void CResponseCurveDlg::OnGammaEditChange() {
  if (!m_ready) return;
  double v = ReadNumber(m_gammaEdit.GetWindowText());
  if (!AcceptsGamma(v)) return;
  float g = NarrowToFloat(v);
  if (m_reciprocal) g = 1.0f / g;
  SetEditedValue(g);
  BuildResponseCurves(g);
  m_curvesFromFile = false;
  m_slider.SetPos(GammaSliderPosition(v));
  if (m_view) m_view->RefreshDisplay(TRUE);
}

void CResponseCurveDlg::OnHScroll(UINT code, UINT pos, CControl* control) {
  if (!control || control->GetDlgCtrlID() != IDC_RESPONSE_CURVE_SLIDER) {
    CDialog::OnHScroll(code, pos, control);
    return;
  }
  m_ready = FALSE;
  if (code == TB_PAGEUP || code == TB_PAGEDOWN || code == TB_THUMBPOSITION || code == TB_THUMBTRACK) {
    double v = GammaOfSliderPosition(int(pos));
    m_gammaEdit.SetWindowText(FormatGamma(v).c_str());
    float g = float(v);
    if (m_reciprocal) g = 1.0f / g;
    SetEditedValue(g);
    BuildResponseCurves(g);
    m_curvesFromFile = false;
    // While the thumb is dragged the repaints coalesce.
    if (m_view) m_view->RefreshDisplay(code != TB_THUMBTRACK);
  } else {
    CDialog::OnHScroll(code, pos, control);
  }
  m_ready = TRUE;
}

void CResponseCurveDlg::Preset(float gamma, float reciprocalGamma) {
  // The edit's change notice moves the slider; the exact preset is set after it.
  m_gammaEdit.SetWindowText(FormatGamma(gamma).c_str());
  float g = m_reciprocal ? reciprocalGamma : gamma;
  SetEditedValue(g);
  BuildResponseCurves(g);
  m_curvesFromFile = false;
  if (m_view) m_view->RefreshDisplay(TRUE);
}

void CResponseCurveDlg::ShowPage(int page, int show) {
  if (page < 0 || page > kHelpPage) return;
  for (int id : kPageControls[page])
    if (id)
      if (CControl* c = GetDlgItem(id)) c->ShowWindow(show);
}

void CResponseCurveDlg::OnTabChanging() { ShowPage(m_tab.GetCurSel(), SW_HIDE); }

void CResponseCurveDlg::OnTabChanged() {
  int page = m_tab.GetCurSel();
  ShowPage(page, SW_SHOW);
  if (page == kGammaPage) {
    // Back from a curve file: the preview again starts from the file's bytes.
    if (m_view && m_view->GetDocument()) m_view->GetDocument()->LoadImage(kUnchangedBytesGamma, nullptr);
    OnGammaEditChange();
  } else if (page == kCurveFilePage) {
    LoadCurveFile();
  }
}

void CResponseCurveDlg::OnBrowse() {
  CFileDialog dlg(TRUE, "m", nullptr, OFN_EXPLORER | OFN_FILEMUSTEXIST,
                  "Matlab文件 (*.m)|*.m|所有文件 (*.*)|*.*||", this);
  if (dlg.DoModal() != IDOK) return;
  m_fileEdit.SetWindowText(dlg.GetPathName().c_str());
  m_curveFileName = dlg.GetFileName();
  LoadCurveFile();
}

void CResponseCurveDlg::LoadCurveFile() {
  std::string path = m_fileEdit.GetWindowText();
  int renormalise = m_renormalise.GetCheck() == BST_CHECKED ? 1 : 0;
  // A file that cannot be read changes nothing and says nothing.
  if (!ReadCurveFile(path.c_str(), ResponseCurvesBlock(), renormalise)) return;
  m_curvesFromFile = true;
  m_loadedCurvePath = path;
  SetEditedValue(2.2f);
  if (m_view && m_view->GetDocument()) {
    m_view->GetDocument()->LoadImageWithCurves(ResponseCurves[0], ResponseCurves[1], ResponseCurves[2],
                                               nullptr);
    m_view->RefreshDisplay(FALSE);
  }
}

bool CResponseCurveDlg::CurveFileReady() {
  if (!m_curvesFromFile || m_fileEdit.GetWindowText() != m_loadedCurvePath) LoadCurveFile();
  return m_curvesFromFile && m_fileEdit.GetWindowText() == m_loadedCurvePath;
}

void CResponseCurveDlg::OnOK() {
  m_chosenPage = m_tab.GetCurSel();
  // The curve page needs a curve file that could be read: the path typed in
  // is read now, and without one the picture would go through empty curves.
  if (m_chosenPage == kHelpPage || (m_chosenPage == kCurveFilePage && !CurveFileReady())) {
    MessageBox("请选择一个伽玛曲线，或自定义曲线", "Error", MB_OK);
    return;
  }
  if (!g_responseCurveChoice.applyToAll) g_responseCurveChoice.useCustomCurve = m_chosenPage == kCurveFilePage;
  CDialog::OnOK();
}

void CResponseCurveDlg::OnCancel() {
  g_responseCurveChoice.useCustomCurve = m_tab.GetCurSel() == kCurveFilePage;
  if (m_reciprocal) {
    // Applied to all from the curve page without a readable curve file, the
    // gamma choice stands, as from the help page.
    if (g_responseCurveChoice.useCustomCurve) {
      CurveFileReady();
      g_responseCurveChoice.useCustomCurve = m_curvesFromFile;
    }
    // "Apply to all": the choice stands and is remembered for the rest of the batch.
    g_responseCurveChoice.applyToAll = true;
    g_responseCurveChoice.gamma = m_editedValue;
  } else {
    SetEditedValue(m_savedValue);
    BuildResponseCurves(m_savedValue);
    m_curvesFromFile = false;
    if (m_view) m_view->RefreshDisplay(TRUE);
  }
  CDialog::OnCancel();
}

void CResponseCurveDlg::OnPaint() {
  if (m_paintedOnce) return;
  m_paintedOnce = TRUE;
  if (g_responseCurveChoice.applyToAll) {
    SetEditedValue(g_responseCurveChoice.gamma);
    // A curve file's curves are kept for the rest of the batch; only a gamma
    // choice rebuilds them.
    if (!g_responseCurveChoice.useCustomCurve) BuildResponseCurves(m_editedValue);
    PostCall(this, [this] { OnCommand(IDOK, BN_CLICKED); });
  } else if (m_view) {
    // The picture being asked about comes up above the other windows, in place.
    m_view->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
}

namespace {

// The posted question may find its window closed already.
bool IsOpenView(CHDRImageView* view) {
  CDocTemplate* tmpl = theApp.GetFirstDocTemplate();
  if (!tmpl) return false;
  for (CDocument* doc : tmpl->Documents())
    for (CView* v : doc->Views())
      if (v == view) return true;
  return false;
}

void AskForResponseCurve(CHDRImageView* view) {
  if (!IsOpenView(view) || !view->GetDocument()) return;
  view->m_displayGamma = kFirstDrawDisplayGamma;
  {
    CResponseCurveDlg dlg(view, TRUE, "指定LDR图像的相机响应曲线", nullptr, nullptr);
    // OK and "apply to all" both go on to the reload.
    dlg.DoModal();
  }
  if (!IsOpenView(view)) return;
  CHDRDoc* doc = view->GetDocument();
  if (g_responseCurveChoice.useCustomCurve)
    doc->LoadImageWithCurves(ResponseCurves[0], ResponseCurves[1], ResponseCurves[2], nullptr);
  else
    doc->LoadImage(1.0f / view->m_displayGamma, nullptr);
  // The picture has its curve now, whatever the loads in between did to the flag.
  doc->m_flags &= ~kPendingResponseCurve;
  view->RefreshDisplay(FALSE);
  view->m_displayGamma = 2.2f;
}

}  // namespace

void BeginFirstDrawOfPendingImage(CHDRImageView* view) {
  CHDRDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc || !(doc->m_flags & kPendingResponseCurve)) return;
  doc->m_flags &= ~kPendingResponseCurve;
  PostCall(view, [view] { AskForResponseCurve(view); });
}

void ImportLDRImages() {
  CFileDialog open(TRUE, nullptr, nullptr, OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST,
                   "Recognized 8 Bit Formats (*.bmp, *.ppm, *.tga, *.jpg, *.tiff)|"
                   "*.bmp;*.ppm;*.tga;*.jpg;*.tif;*.tiff|"
                   "Windows BMP (*.bmp)|*.bmp|"
                   "Portable Pixmap Files (*.ppm)|*.ppm|"
                   "Targa Files (*.tga)|*.tga|"
                   "JPEG Files (*.jpg, *.jpeg)|*.jpg;*.jpeg|"
                   "TIFF Files (*.tif, *.tiff)|*.tif;*.tiff|"
                   "所有文件 (*.*)|*.*||");
  if (open.DoModal() != IDOK) return;
  float gamma = 2.2f;
  CResponseCurveDlg dlg(nullptr, FALSE, "Specify Camera Response Curve for LDR Image(s)", nullptr, &gamma);
  g_responseCurveChoice.applyToAll = false;
  if (dlg.DoModal() != IDOK) return;
  // One choice for the whole selection: every picture goes through the same curves.
  for (const std::string& path : open.GetPathNames()) {
    CMDIChildWnd* frame = nullptr;
    CHDRDoc* doc = NewDocumentWindow(&frame);
    if (!doc) continue;
    // A file that fails to load has said so and still gets its window.
    doc->LoadImageWithCurves(ResponseCurves[0], ResponseCurves[1], ResponseCurves[2], path.c_str());
    doc->SetTitle(AfxFileName(path).c_str());
    doc->GetDocTemplate()->InitialUpdateFrame(frame, doc);
  }
}
