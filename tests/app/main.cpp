// The GUI tests' main: a QApplication on the offscreen platform with its own
// config folder, and the modal seam in test mode (an unexpected modal fails
// the running test and is answered with Cancel).
#include <QApplication>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/TestSupport.h"
#include "platform/App.h"
#include "platform/ModalSeam.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_SCALE_FACTOR", "1", 1);
  std::string config = testsupport::TempPath("config");
  // Per process: Qt's test mode would share one ~/.qttest folder among all
  // test programs, and tests side by side would see each other's recent files.
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  QApplication app(argc, argv);
  AfxQtStarted();
  modal::SetTesting(true);
  modal::SetFailureReporter([](const std::string& what) { ADD_FAILURE() << what; });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
