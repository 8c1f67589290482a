#pragma once
// The document: one floating-point image, filled from a file and written back
// by the file name's extension.
#include <cstdint>
#include <string>

#include "image/ByteImage.h"
#include "image/FloatImage.h"
#include "platform/Document.h"

constexpr uint32_t kPendingResponseCurve = 1;
constexpr float kDefaultLoadGamma = 0.45454544f;

class CHDRDoc : public CDocument {
  DECLARE_COMMAND_TABLE()
 public:
  CHDRDoc();
  ~CHDRDoc() override;

  BOOL OnOpenDocument(const char* path) override;
  BOOL OnSaveDocument(const char* path) override;
  void DeleteContents() override;

  // A gamma not above 0 means the default; 8-bit formats then become pending.
  int LoadImage(float gamma, const char* path = nullptr);
  int LoadImageWithCurves(const float* red, const float* green, const float* blue,
                          const char* path = nullptr);
  void SaveAs();

  void OnFileRevert();
  void OnImageList();

  FloatImage* m_image;
  uint32_t m_flags = 0;
  ByteImage* m_lentDisplayImage = nullptr;
  float m_loadGamma = 0.0f;

 private:
  // markPending: LoadImage with the default gamma marks 8-bit pictures as waiting for a curve.
  int Load(bool withCurves, bool markPending, float gamma, const float* red, const float* green, const float* blue,
           const char* path);
};

// A new document of the application's template in a new window (*frame), not yet
// shown; null, with nothing left behind, when either cannot be made.
CHDRDoc* NewDocumentWindow(CMDIChildWnd** frame);

// Save As proposes the document's path with the format's extension in place of
// the one after the last point (when that point is not the first character).
std::string ProposedSaveName(const std::string& pathName, int code);
