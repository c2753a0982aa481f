#pragma once
// The one application object of the benchmark program, on the offscreen
// platform unless another is chosen.
#include <QApplication>

inline QApplication &BenchApp() {
  static int argc = 1;
  static char name[] = "orvatide_bench";
  static char *argv[] = {name, nullptr};
  if (!qApp) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
  }
  return *static_cast<QApplication *>(qApp);
}
