// The clock's tests need a QApplication. They run on Qt's offscreen
// platform, or, given --xvfb, on an X server of their own: a new Xvfb that
// picks a free display itself and names it on a pipe.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "xvfbserver.h"

int main(int argc, char **argv) {
  bool xvfb = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--xvfb") == 0) xvfb = true;
  std::optional<TXvfb> server;
  if (xvfb) {
    server.emplace("1280x800x24", 60);
    if (server->Display().empty()) {
      std::fprintf(stderr, "Xvfb could not be started: %s\n", server->Error().c_str());
      return 1;
    }
    setenv("DISPLAY", server->Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  int result;
  {
    QApplication app(argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}
