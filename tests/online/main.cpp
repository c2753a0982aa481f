#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char **argv) {
  // The place lookup form's tests need widgets, never a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
