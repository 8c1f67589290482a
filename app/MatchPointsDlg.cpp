/*
 * Turns two features, each located in a source image and in a match image, into a rotation matrix.
 * OnInitDialog fills the format and document lists, and OnOK converts the four typed points to
 * directions and combines them into m_result. A missing image or an unusable point ends OnOK
 * early, so m_result changes only just before the dialog closes. The caller reads it after DoModal
 * returns IDOK.
 */
#include "app/MatchPointsDlg.h"

#include "app/DocumentList.h"
#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include <cstdlib>
#include "app/Resource.h"
#include "ops/panorama/MatchPointsRotation.h"

namespace {

// The position in this list plus one is the PanoramaFormat value, so the order is fixed: item 3,
// Latitude/Longitude, becomes PanoramaFormat(4).
const char* const kFormatTexts[] = {
    "Mirrored Ball",
    "Mirrored Ball Closeup",
    "Light Probe (Angular Map)",
    "Latitude/Longitude",
    "Cubic Environment (Vertical Cross)",
    "Not Implemented - Cubic Environment (Horizontal Cross)",
    "Not Implemented - Cubic Environment (Horizontal Strip)",
    "Not Implemented - Cubic Environment (DX Picture Sequence)",
    "Not Implemented - Perspective",
};

}  // namespace

CMatchPointsDlg::CMatchPointsDlg(CHDRDoc* viewDocument, CWnd* parent)
    : CDialog(IDD_MATCH_POINTS, parent),
      m_viewDocument(viewDocument),
      m_result(1, 0, 0, 0, 1, 0, 0, 0, 1) {}

void CMatchPointsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_MATCH_POINTS_SOURCE2_Y, m_source2Y);
  DDX_Control(dx, IDC_MATCH_POINTS_SOURCE2_X, m_source2X);
  DDX_Control(dx, IDC_MATCH_POINTS_SOURCE1_Y, m_source1Y);
  DDX_Control(dx, IDC_MATCH_POINTS_SOURCE1_X, m_source1X);
  DDX_Control(dx, IDC_MATCH_POINTS_MATCH2_Y, m_match2Y);
  DDX_Control(dx, IDC_MATCH_POINTS_MATCH2_X, m_match2X);
  DDX_Control(dx, IDC_MATCH_POINTS_MATCH1_Y, m_match1Y);
  DDX_Control(dx, IDC_MATCH_POINTS_MATCH1_X, m_match1X);
  DDX_Control(dx, IDC_MATCH_POINTS_SOURCE_FORMAT, m_sourceFormatList);
  DDX_Control(dx, IDC_MATCH_POINTS_MATCH_FORMAT, m_matchFormatList);
  DDX_Control(dx, IDC_MATCH_POINTS_MATCH_IMAGE, m_matchImageList);
  DDX_Control(dx, IDC_MATCH_POINTS_SOURCE_IMAGE, m_sourceImageList);
}

BOOL CMatchPointsDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which binds the list members used below.
  CDialog::OnInitDialog();
  for (const char* text : kFormatTexts) {
    m_sourceFormatList.AddString(text);
    m_matchFormatList.AddString(text);
  }
  m_sourceFormatList.SetCurSel(0);
  m_matchFormatList.SetCurSel(0);
  FillDocumentList(m_sourceImageList, m_viewDocument);
  FillDocumentList(m_matchImageList, nullptr);
  m_matchImageList.SetCurSel(-1);  // the match image is the user's to choose
  return TRUE;
}

void CMatchPointsDlg::OnOK() {
  const CHDRDoc* sourceDoc = SelectedDocument(m_sourceImageList);
  const CHDRDoc* matchDoc = SelectedDocument(m_matchImageList);
  // Both documents and their images are checked before the points, as the loop below takes width
  // and height from m_image without a further test.
  if (!matchDoc || !matchDoc->m_image || !sourceDoc || !sourceDoc->m_image) {
    MessageBox(kMatchImageMissingMessage, nullptr, MB_OK);
    return;
  }
  const PanoramaFormat sourceFormat = PanoramaFormat(m_sourceFormatList.GetCurSel() + 1);
  const PanoramaFormat matchFormat = PanoramaFormat(m_matchFormatList.GetCurSel() + 1);
  struct Point {
    const CHDRDoc* doc;
    PanoramaFormat format;
    CEdit *x, *y;
    bool matchSide;
    int number;
  };
  // RotationFromMatchedPoints takes the directions in this order: both source points, then both
  // match points.
  const Point points[4] = {
      {sourceDoc, sourceFormat, &m_source1X, &m_source1Y, false, 1},
      {sourceDoc, sourceFormat, &m_source2X, &m_source2Y, false, 2},
      {matchDoc, matchFormat, &m_match1X, &m_match1Y, true, 1},
      {matchDoc, matchFormat, &m_match2X, &m_match2Y, true, 2},
  };
  Vector3 directions[4];
  for (int i = 0; i < 4; ++i) {
    const Point& p = points[i];
    // atof turns text that is no number into 0, so an empty field counts as coordinate 0, and
    // MatchPointDirection decides whether the point can be used.
    const MatchPointPlace place = MatchPointDirection(
        p.format, p.doc->m_image->width, p.doc->m_image->height,
        std::atof(p.x->GetWindowText().c_str()), std::atof(p.y->GetWindowText().c_str()),
        &directions[i]);
    if (place != MatchPointPlace::Inside) {
      // The first bad point is reported and ends the check; later ones show up at the next OK.
      MessageBox(MatchPointMessage(place, p.matchSide, p.number).c_str(), nullptr, MB_OK);
      return;
    }
  }
  m_result = RotationFromMatchedPoints(directions[0], directions[1], directions[2], directions[3]);
  CDialog::OnOK();
}
