#include "bench/app/BenchApp.h"

#include <QApplication>
#include <QStandardPaths>
#include <cstdlib>

#include "app/HDRApp.h"
#include "platform/App.h"
#include "platform/ModalSeam.h"

bool StartBenchApp() {
  static int started = -1;
  if (started >= 0) return started == 1;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Neither read nor write the user's settings.
  QStandardPaths::setTestModeEnabled(true);
  static int argc = 1;
  static char name[] = "lumivex_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
  AfxQtStarted();
  modal::SetTesting(true);
  started = theApp.InitInstance() ? 1 : 0;
  return started == 1;
}
