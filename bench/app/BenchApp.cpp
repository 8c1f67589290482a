/*
 * Brings the editor up once per process and remembers the outcome, so later calls return the first
 * result, even a failure. The platform variable and the settings test mode are set before
 * QApplication and InitInstance, which would otherwise start with the user's own.
 */
#include "bench/app/BenchApp.h"

#include <QApplication>
#include <QStandardPaths>
#include <cstdlib>

#include "app/HDRApp.h"
#include "platform/App.h"
#include "platform/ModalSeam.h"

bool StartBenchApp() {
  static bool started = false, ok = false;
  if (started) return ok;
  started = true;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Neither read nor write the user's settings.
  QStandardPaths::setTestModeEnabled(true);
  // QApplication keeps references to argc and argv, so both must live as long as it does.
  static int argc = 1;
  static char name[] = "lumivex_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
  AfxQtStarted();
  modal::SetTesting(true);
  ok = theApp.InitInstance() != FALSE;
  return ok;
}
