#include "app/HDRDoc.h"

#include <iterator>
#include <string>
#include <strings.h>

#include "app/HDRApp.h"
#include "app/HDRImageView.h"
#include "app/Resource.h"
#include "app/RawDialogs.h"
#include "app/ResponseChoice.h"
#include "app/SaveFormatDlg.h"
#include "platform/ModalSeam.h"

#include "image/TgaFile.h"
#include "image/FlxFile.h"
#include "image/FimFile.h"
#include "image/TimFile.h"

BEGIN_COMMAND_TABLE(CHDRDoc, CDocument)
ON_COMMAND(ID_FILE_REVERT, OnFileRevert)
ON_COMMAND(ID_WINDOW_IMAGELIST, OnImageList)
END_COMMAND_TABLE()

namespace {

void Box(const std::string& text, const std::string& caption) {
  MessageBoxA(text.c_str(), caption.c_str(), MB_OK);
}

// The extension after the last point of the whole path; false (after the box)
// when the path has no point.
bool Extension(const std::string& path, std::string* ext) {
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos) {
    Box("未知文件类型 (没有文件扩展名)", path);
    return false;
  }
  *ext = path.substr(dot + 1);
  return true;
}

bool Is(const std::string& ext, const char* name) { return strcasecmp(ext.c_str(), name) == 0; }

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

CHDRDoc::~CHDRDoc() { delete m_image; }

BOOL CHDRDoc::OnNewDocument() { return CDocument::OnNewDocument(); }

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
  const char* p = path.c_str();
  bool eightBit = false;
  int result = 0;
  if (Is(ext, "hdr") || Is(ext, "pic")) {
    result = m_image->ReadRadiance(p);
  } else if (Is(ext, "pfm")) {
    result = m_image->ReadPFM(p);
  } else if (Is(ext, "fim")) {
    result = ReadFimImage(m_image, p) == 0 ? 1 : 0;
  } else if (Is(ext, "flx")) {
    result = ReadFLX(p, m_image);
  } else if (Is(ext, "float")) {
    CRawImageSizeDlg dlg(nullptr);
    if (dlg.DoModal() == IDOK) {
      result = m_image->ReadRawFloat(p, dlg.m_width, dlg.m_height, dlg.m_rgb, dlg.m_swapBytes, 0);
    }
  } else if (Is(ext, "tif") || Is(ext, "tiff")) {
    if (withCurves) {
      result = m_image->ReadTIFFWithCurves(p, red, green, blue);
    } else {
      int bits = 0;
      result = m_image->ReadTIFF(p, gamma, &bits);
      eightBit = bits == 8;
    }
  } else if (Is(ext, "bmp")) {
    eightBit = true;
    result = withCurves ? m_image->ReadBMPWithCurves(p, red, green, blue) : m_image->ReadBMP(p, gamma);
  } else if (Is(ext, "ppm")) {
    eightBit = true;
    result = withCurves ? m_image->ReadPPMWithCurves(p, red, green, blue) : m_image->ReadPPM(p, gamma);
  } else if (Is(ext, "jpg")) {
    eightBit = true;
    result = withCurves ? m_image->ReadJPEGWithCurves(p, red, green, blue) : m_image->ReadJPEG(p, gamma);
  } else if (Is(ext, "tga")) {
    eightBit = true;
    result = withCurves ? LoadTGAWithCurves(p, m_image, red, green, blue) : LoadTGA(p, m_image, gamma);
  } else if (Is(ext, "tim")) {
    eightBit = true;
    result = withCurves ? ReadTimWithCurves(p, m_image, red, green, blue) : ReadTim(p, m_image, gamma);
  } else {
    Box("未知文件类型", path);
    return 0;
  }
  // Set after the reader returns, whether or not it succeeded.
  if (markPending && eightBit) m_flags |= kPendingResponseCurve;
  // A reader that claims success but leaves no pixels has failed.
  if (!result || m_image->IsEmpty()) {
    Box("读取文件时出错 (" + path + ")", "Brannox");
    return 0;
  }
  return result;
}

namespace {

// The writers by extension, in the order the names are compared.
struct Saver {
  const char* extension;
  int (*write)(const FloatImage& image, const char* path);
};
const Saver kSavers[] = {
    {"hdr", [](const FloatImage& i, const char* p) { return i.WriteRadiance(p); }},
    {"pic", [](const FloatImage& i, const char* p) { return i.WriteRadiance(p); }},
    {"pfm", [](const FloatImage& i, const char* p) { return i.WritePFM(p); }},
    {"fim", [](const FloatImage& i, const char* p) { return WriteFimImage(&i, p) == 0 ? 1 : 0; }},
    {"float", [](const FloatImage& i, const char* p) { return i.WriteRawFloat(p); }},
    {"tif", [](const FloatImage& i, const char* p) { return i.WriteTIFF(p); }},
    {"tiff", [](const FloatImage& i, const char* p) { return i.WriteTIFF(p); }},
    {"bmp", [](const FloatImage& i, const char* p) { return i.WriteBMP(p, 1.0f, 2.2f); }},
    {"ppm", [](const FloatImage& i, const char* p) { return i.WritePPM(p, 1.0f, 2.2f); }},
    {"jpg", [](const FloatImage& i, const char* p) { return i.WriteJPEG(p, 1.0f, 2.2f); }},
    {"tga", [](const FloatImage& i, const char* p) { return SaveTGA(p, &i, 1.0f, 2.2f); }},
    {"flx", [](const FloatImage& i, const char* p) { return WriteFLX(p, &i); }},
};

}  // namespace

BOOL CHDRDoc::OnSaveDocument(const char* pathArg) {
  std::string path = pathArg ? pathArg : GetPathName();
  std::string ext;
  if (!Extension(path, &ext)) return FALSE;
  const Saver* saver = nullptr;
  for (const Saver& s : kSavers)
    if (Is(ext, s.extension)) {
      saver = &s;
      break;
    }
  if (!saver) {
    Box("未知文件类型", path);
    return FALSE;
  }
  // An image without pixels is not written at all: that would replace an
  // existing file with an empty picture and still report failure.
  int result = m_image->IsEmpty() ? 0 : saver->write(*m_image, path.c_str());
  if (!result) {
    Box("错误节能文件 (" + path + ")", "Brannox");
    return FALSE;
  }
  return TRUE;
}

void CHDRDoc::OnFileRevert() {
  if (GetPathName().empty()) {
    // No path: the extension lookup fails with an empty caption.
    Box("未知文件类型 (没有文件扩展名)", "");
    return;
  }
  LoadImage(m_loadGamma, nullptr);
  UpdateAllViews(nullptr);
  for (CView* v : Views())
    if (auto* view = dynamic_cast<CHDRImageView*>(v)) view->FitWindowToImage();
}

void CHDRDoc::OnImageList() {}

namespace {

struct SaveFormat {
  const char* extension;
  const char* filter;
};
const SaveFormat kSaveFormats[] = {
    {"None", "所有文件  (*.*)|*.*||"},
    {"hdr", "Radiance 文件 (*.hdr, *.pic)|*.hdr;*.pic|所有文件  (*.*)|*.*||"},
    {"tif", "HDR TIFF 文件 (*.tif, *.tiff)|*.tif;*.tiff|所有文件  (*.*)|*.*||"},
    {"pfm", "Portable Floatmap 文件 (*.pfm)|*.pfm|所有文件  (*.*)|*.*||"},
    {"raw", "Raw Binary 文件 (*.raw, *.float)|*.raw;*.float|所有文件  (*.*)|*.*||"},
    {"flx", "FLX 文件 (*.flx)|*.flx|所有文件  (*.*)|*.*||"},
    {"bmp", "Windows BMP 文件 (*.bmp)|*.bmp|所有文件  (*.*)|*.*||"},
    {"jpg", "JPEG 文件 (*.jpg, *.jpeg)|*.jpg;*.jpeg|所有文件  (*.*)|*.*||"},
    {"tif", "LDR TIFF 文件 (*.tif, *.tiff)|*.tif;*.tiff|所有文件  (*.*)|*.*||"},
    {"ppm", "Portable Pixmap 文件 (*.ppm)|*.ppm|所有文件  (*.*)|*.*||"},
    {"tga", "Targa 文件 (*.tga)|*.tga|所有文件  (*.*)|*.*||"},
    {"fim", "FIM 文件 (*.fim)|*.fim|所有文件 (*.*)|*.*||"},
};
constexpr int kLastSaveFormat = int(std::size(kSaveFormats)) - 1;

}  // namespace

std::string ProposedSaveName(const std::string& pathName, int code) {
  if (code < 0 || code > kLastSaveFormat) return pathName;
  size_t dot = pathName.find_last_of('.');
  if (dot != std::string::npos && dot > 0)
    return pathName.substr(0, dot + 1) + kSaveFormats[code].extension;
  return pathName;
}

void CHDRDoc::SaveAs() {
  CSaveFormatDlg chooser(m_image->width, m_image->height, nullptr);
  chooser.DoModal();
  int code = chooser.m_saveFormatCode;
  if (code <= 0 || code > kLastSaveFormat) return;
  std::string proposed = ProposedSaveName(GetPathName(), code);
  CFileDialog dlg(FALSE, kSaveFormats[code].extension, proposed.c_str(),
                  OFN_EXPLORER | OFN_OVERWRITEPROMPT, kSaveFormats[code].filter);
  if (dlg.DoModal() != IDOK) return;
  std::string target = dlg.GetPathName();
  const char* p = target.c_str();
  auto askDisplay = [&]() {
    if (!m_lentDisplayImage) return false;
    return MessageBoxA("保存使用当前显示设置？  (否 = 使用默认的显示设置)", p, MB_YESNO) == IDYES;
  };
  int ok = 0;
  switch (code) {
    case 1:
      ok = m_image->WriteRadiance(p);
      break;
    case 2:
      ok = m_image->WriteTIFF(p);
      break;
    case 3:
      ok = m_image->WritePFM(p);
      break;
    case 4:
      ok = m_image->WriteRawFloat(p);
      break;
    case 5:
      ok = WriteFLX(p, m_image);
      break;
    case 6:
      if (askDisplay()) {
        ok = m_lentDisplayImage->WriteBMP(p);
      } else {
        ok = m_image->WriteBMP(p, 1.0f, 2.2f);
      }
      break;
    case 7:
      if (askDisplay()) {
        ok = m_lentDisplayImage->WriteJPEG(p);
      } else {
        ok = m_image->WriteJPEG(p, 1.0f, 2.2f);
      }
      break;
    case 8:
      if (askDisplay()) {
        ok = m_lentDisplayImage->WriteTIFF(p);
      }
      break;
    case 9:
      if (askDisplay()) {
        ok = m_lentDisplayImage->WritePPM(p);
      } else {
        ok = m_image->WritePPM(p, 1.0f, 2.2f);
      }
      break;
    case 10:
      ok = SaveTGA(p, m_image, 1.0f, 2.2f);
      break;
    case 11:
      ok = WriteFimImage(m_image, p) == 0 ? 1 : 0;
      break;
    default: break;
  }
  if (!ok) {
    Box("错误节能文件 (" + target + ")", "Brannox");
    return;
  }
  SetModifiedFlag(FALSE);
}
