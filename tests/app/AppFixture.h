#pragma once
// Starts the editor for one test and shuts it down after, answering every
// modal through the seam; or, for the view tests, one editor for the whole
// program.
#include <QApplication>
#include <QSettings>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/HDRApp.h"
#include "app/HDRDoc.h"
#include "app/HDRImageView.h"
#include "app/MainFrm.h"
#include "tests/common/TestSupport.h"
#include "image/FloatImage.h"
#include "platform/Document.h"
#include "platform/Frame.h"
#include "platform/KeyInput.h"
#include "platform/ModalSeam.h"

// Starts the shared editor on first use; every call also drops scripted modals
// and forced keys left by the test before. False when the editor cannot start.
inline bool UseSharedApp() {
  if (!theApp.m_pMainFrame && !theApp.InitInstance()) return false;
  modal::Reset();
  KeyState::ClearForced();
  return true;
}

// Opens image, written as a PFM file named name, as a document in a new window.
inline CHDRDoc* OpenImageDocument(const FloatImage& image, const std::string& name) {
  const std::string path = testsupport::TempPath(name + ".pfm");
  if (!image.WritePFM(path.c_str())) return nullptr;
  return static_cast<CHDRDoc*>(theApp.OpenDocumentFile(path.c_str()));
}

// A new document window showing image under title, the active one
// afterwards; null when none could be made.
inline CHDRDoc* OpenImageWindow(const FloatImage& image, const char* title) {
  CMDIChildWnd* frame = nullptr;
  CHDRDoc* doc = NewDocumentWindow(&frame);
  if (!doc) return nullptr;
  *doc->m_image = image;
  doc->SetTitle(title);
  doc->GetDocTemplate()->InitialUpdateFrame(frame, doc);
  return doc;
}

// Closes every document window without the save question, as a test of the
// shared editor ends.
inline void CloseEveryDocument() {
  const std::vector<CDocument*> docs = theApp.m_pDocTemplate->Documents();
  for (CDocument* d : docs) {
    d->SetModifiedFlag(FALSE);
    d->OnCloseDocument();
  }
  QApplication::processEvents();
}

// The fixture of the tests that share one editor (UseSharedApp): each ends
// with no forced keys, every document window closed without the save
// question, and no expected modal left unmet.
class SharedAppTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(UseSharedApp()); }
  void TearDown() override {
    KeyState::ClearForced();
    CloseEveryDocument();
    EXPECT_EQ(modal::Unmet(), "");
  }
  // A document window showing image under title, the active one afterwards.
  CHDRDoc* Open(const FloatImage& image, const char* title) { return OpenImageWindow(image, title); }
  // Opens image, written as name.pfm (its title), in a window; its view, or
  // null (failing the test) when it could not be opened.
  static CHDRImageView* OpenFileView(const FloatImage& image, const std::string& name) {
    CHDRDoc* doc = OpenImageDocument(image, name);
    EXPECT_TRUE(doc) << name;
    return doc ? static_cast<CHDRImageView*>(doc->Views().front()) : nullptr;
  }
};

class AppTest : public ::testing::Test {
 protected:
  // Every test starts with an empty profile.
  void SetUp() override { QSettings("Local AppWizard-Generated Applications", "Lumivex").clear(); }
  void TearDown() override {
    Stop();
    EXPECT_EQ(modal::Unmet(), "") << "expected modals that never came";
    modal::Reset();
  }
  BOOL Start(const std::vector<std::string>& args = {}) {
    theApp.SetCommandLine(args);
    started_ = true;
    return theApp.InitInstance();
  }
  void Stop() {
    if (!started_) return;
    theApp.ShutDown();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    started_ = false;
  }
  CMainFrame* Frame() { return theApp.m_pMainFrame; }
  int WindowCount() { return Frame() ? int(Frame()->Children().size()) : 0; }
  // The open documents, oldest first.
  std::vector<CHDRDoc*> Docs() {
    std::vector<CHDRDoc*> docs;
    for (CDocument* d : theApp.m_pDocTemplate->Documents()) docs.push_back(static_cast<CHDRDoc*>(d));
    return docs;
  }
  CHDRDoc* ActiveDoc() { return Frame() ? static_cast<CHDRDoc*>(Frame()->GetActiveDocument()) : nullptr; }

  // A small Radiance picture written by our own writer.
  static std::string WriteHdr(const std::string& name, int w = 4, int h = 3) {
    FloatImage img;
    img.SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.rows[y][x] = FloatPixel(0.1f * x, 0.2f * y, 0.5f);
    std::string path = testsupport::TempPath(name);
    EXPECT_TRUE(img.WriteRadiance(path.c_str()));
    return path;
  }
  bool started_ = false;
};
