#pragma once
// Closing the window of a document that exists nowhere else, as a user does:
// the save question, Yes, and Enter in the real save dialog on the name it
// proposes. The file must be written and hold the document's picture.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "app/HDRDoc.h"
#include "image/FloatImage.h"
#include "platform/Frame.h"
#include "platform/ModalSeam.h"
#include "platform/View.h"
#include "tests/common/TestSupport.h"

namespace saveonclose {

inline void PressEnter(QWidget* to) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(to, &release);
  QApplication::processEvents();
}

// Closes doc's window in folder (made here) and answers Yes, then takes the
// proposed name; the written file is checked against the picture's own
// Radiance round trip. Returns the proposed name.
inline std::string CloseAnswerYesAndSave(CHDRDoc* doc, const std::string& folderName) {
  const std::string folder = testsupport::TempPath(folderName);
  testsupport::RunCommand("mkdir -p " + testsupport::ShellQuote(folder));
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  EXPECT_EQ(chdir(folder.c_str()), 0);
  const std::string title = doc->GetTitle();
  const FloatImage picture = *doc->m_image;
  EXPECT_TRUE(doc->IsModified()) << title;
  EXPECT_FALSE(picture.IsEmpty()) << title;

  std::string proposed;
  const size_t before = modal::MessageBoxes().size();
  modal::ExpectMessageBox(IDYES);
  modal::ExpectRealFileDialog([&](QWidget* dialog) {
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(edit);
    proposed = edit->text().toStdString();
    dialog->activateWindow();
    edit->setFocus();
    PressEnter(edit);
    if (dialog->isVisible()) dialog->close();
  });
  CFrameWnd* frame = doc->Views().front()->GetParentFrame();
  frame->OnClose();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  const auto& boxes = modal::MessageBoxes();
  EXPECT_EQ(boxes.size(), before + 1) << "only the save question is asked";
  if (boxes.size() > before) {
    EXPECT_EQ(boxes[before].text, "是否保存对 " + title + " 的更改?");
  }
  for (size_t i = before + 1; i < boxes.size(); ++i)
    ADD_FAILURE() << "the save said: " << boxes[i].text << " / " << boxes[i].caption;
  FloatImage written, reference;
  EXPECT_TRUE(written.ReadRadiance((folder + "/" + proposed).c_str())) << "nothing written as " << proposed;
  EXPECT_TRUE(picture.WriteRadiance((folder + "/reference").c_str()));
  EXPECT_TRUE(reference.ReadRadiance((folder + "/reference").c_str()));
  EXPECT_EQ(written.width, picture.width);
  EXPECT_EQ(written.height, picture.height);
  // Bit for bit, so NaN and infinite pixels compare too.
  int differing = 0;
  if (written.width == reference.width && written.height == reference.height)
    for (int y = 0; y < written.height; ++y)
      for (int x = 0; x < written.width; ++x)
        differing += std::memcmp(&written.rows[y][x], &reference.rows[y][x], sizeof(FloatPixel)) != 0;
  EXPECT_EQ(differing, 0) << "pixels that differ from the picture's own round trip";
  if (cwd[0]) {
    EXPECT_EQ(chdir(cwd), 0);
  }
  return proposed;
}

}  // namespace saveonclose
