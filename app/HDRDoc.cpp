#include "app/HDRDoc.h"

#include <string>

#include "app/HDRApp.h"
#include "app/HDRImageView.h"
#include "app/PointsDlg.h"
#include "app/Resource.h"
#include "app/RawDialogs.h"
#include "app/ResponseChoice.h"
#include "app/SaveFormatDlg.h"
#include "image/FileFormats.h"
#include "image/ImageLimits.h"
#include "platform/ModalSeam.h"

BEGIN_COMMAND_TABLE(CHDRDoc, CDocument)
ON_COMMAND(ID_FILE_REVERT, OnFileRevert)
ON_COMMAND(ID_WINDOW_IMAGELIST, OnImageList)
END_COMMAND_TABLE()

namespace {

void ShowMessage(const std::string& text, const std::string& caption) {
  MessageBoxA(text.c_str(), caption.c_str(), MB_OK);
}

// The extension after the last point of the whole path; false (after the box)
// when the path has no point.
bool Extension(const std::string& path, std::string* ext) {
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos) {
    ShowMessage("未知文件类型 (没有文件扩展名)", path);
    return false;
  }
  *ext = path.substr(dot + 1);
  return true;
}

}  // namespace

CHDRDoc* NewDocumentWindow(CMDIChildWnd** frame) {
  CDocTemplate* tmpl = theApp.GetFirstDocTemplate();
  if (!tmpl) return nullptr;
  auto* doc = static_cast<CHDRDoc*>(tmpl->CreateNewDocument());
  if (!doc) return nullptr;
  *frame = tmpl->CreateNewFrame(doc, nullptr);
  if (!*frame) {
    delete doc;
    return nullptr;
  }
  return doc;
}

CHDRDoc::CHDRDoc() : m_image(new FloatImage) {}

// The document's last view has gone: its points' positions go with it (a
// document with another view still open keeps them).
CHDRDoc::~CHDRDoc() {
  if (CPointsDlg* points = theApp.m_pPointsDlg) points->RemoveDocument(this);
  delete m_image;
}

void CHDRDoc::DeleteContents() {
  m_image->Free();
  CDocument::DeleteContents();
}

BOOL CHDRDoc::OnOpenDocument(const char* path) {
  if (!CDocument::OnOpenDocument(path)) return FALSE;
  g_responseCurveChoice.applyToAll = false;
  return LoadImage(0.0f, path) ? TRUE : FALSE;
}

int CHDRDoc::LoadImage(float gamma, const char* path) {
  if (!(gamma > 0.0f)) gamma = 0.0f;
  bool useDefault = gamma == 0.0f;
  if (useDefault) gamma = kDefaultLoadGamma;
  m_loadGamma = gamma;
  return Load(false, useDefault, gamma, nullptr, nullptr, nullptr, path);
}

int CHDRDoc::LoadImageWithCurves(const float* red, const float* green, const float* blue,
                                 const char* path) {
  return Load(true, false, 0.0f, red, green, blue, path);
}

int CHDRDoc::Load(bool withCurves, bool markPending, float gamma, const float* red, const float* green,
                  const float* blue, const char* pathArg) {
  std::string path = pathArg ? pathArg : GetPathName();
  std::string ext;
  if (!Extension(path, &ext)) return 0;
  const FileFormat* format = FindFileFormatByExtension(ext.c_str());
  if (!format || !format->read) {
    ShowMessage("未知文件类型", path);
    return 0;
  }
  LoadOptions options;
  options.withCurves = withCurves;
  options.gamma = gamma;
  options.curves[0] = red;
  options.curves[1] = green;
  options.curves[2] = blue;
  options.askRawLayout = [](RawFloatLayout* layout) {
    CRawImageSizeDlg dlg(nullptr);
    if (dlg.DoModal() != IDOK) return false;
    layout->width = dlg.m_width;
    layout->height = dlg.m_height;
    layout->rgb = dlg.m_rgb;
    layout->swapBytes = dlg.m_swapBytes;
    return true;
  };
  bool eightBit = false;
  const uint64_t refusedBefore = ImageTooLargeRefusals();
  const int result = ReadFileFormat(*format, m_image, path.c_str(), options, &eightBit);
  // Set after the reader returns, whether or not it succeeded.
  if (markPending && eightBit) m_flags |= kPendingResponseCurve;
  // A reader that claims success but leaves no pixels has failed.
  if (!result || m_image->IsEmpty()) {
    // The reader has already said that the picture is beyond the memory budget.
    if (ImageTooLargeRefusals() == refusedBefore) ShowMessage("读取文件时出错 (" + path + ")", "Brannox");
    return 0;
  }
  return result;
}

BOOL CHDRDoc::OnSaveDocument(const char* pathArg) {
  std::string path = pathArg ? pathArg : GetPathName();
  std::string ext;
  if (!Extension(path, &ext)) return FALSE;
  const FileFormat* format = FindFileFormatByExtension(ext.c_str());
  if (!format || !format->write) {
    ShowMessage("未知文件类型", path);
    return FALSE;
  }
  // An image without pixels is not written at all: that would replace an
  // existing file with an empty picture and still report failure.
  int result = m_image->IsEmpty() ? 0 : format->write(*m_image, path.c_str());
  if (!result) {
    ShowMessage("错误节能文件 (" + path + ")", "Brannox");
    return FALSE;
  }
  return TRUE;
}

void CHDRDoc::OnFileRevert() {
  if (GetPathName().empty()) {
    // No path: the extension lookup fails with an empty caption.
    ShowMessage("未知文件类型 (没有文件扩展名)", "");
    return;
  }
  LoadImage(m_loadGamma, nullptr);
  UpdateAllViews(nullptr);
  for (CView* v : Views())
    if (auto* view = dynamic_cast<CHDRImageView*>(v)) view->FitWindowToImage();
}

void CHDRDoc::OnImageList() {}

std::string ProposedSaveName(const std::string& pathName, int code) {
  if (code < 0 || code > int(kLastSaveFormat)) return pathName;
  // The chooser's "no choice" has a placeholder in place of an extension.
  const char* ext = code == int(SaveFormat::None) ? "None" : FindFileFormat(SaveFormat(code))->saveAsExtension;
  size_t dot = pathName.find_last_of('.');
  if (dot != std::string::npos && dot > 0) return pathName.substr(0, dot + 1) + ext;
  return pathName;
}

void CHDRDoc::SaveAs() {
  CSaveFormatDlg chooser(m_image->width, m_image->height, nullptr);
  chooser.DoModal();
  const FileFormat* format = FindFileFormat(chooser.m_saveFormat);
  if (!format) return;
  std::string proposed = ProposedSaveName(GetPathName(), int(format->saveFormat));
  CFileDialog dlg(FALSE, format->saveAsExtension, proposed.c_str(), OFN_EXPLORER | OFN_OVERWRITEPROMPT,
                  format->saveAsFilter);
  if (dlg.DoModal() != IDOK) return;
  std::string target = dlg.GetPathName();
  const char* p = target.c_str();
  const bool writeShown =
      format->writeShown && m_lentDisplayImage &&
      MessageBoxA("保存使用当前显示设置？  (否 = 使用默认的显示设置)", p, MB_YESNO) == IDYES;
  int ok = 0;
  if (writeShown)
    ok = format->writeShown(*m_lentDisplayImage, p);
  else if (format->write)
    ok = format->write(*m_image, p);
  if (!ok) {
    ShowMessage("错误节能文件 (" + target + ")", "Brannox");
    return;
  }
  SetModifiedFlag(FALSE);
}
