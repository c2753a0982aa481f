#include "app/platform.h"

#include <QByteArray>
#include <QtGlobal>

void ChooseX11Platform() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
  // The clock repaints a few small rectangles a second. Sent within the
  // request they cost less than through shared memory, where each paint
  // first waits for the X server to be done with the previous one (a round
  // trip, and two thread switches, every second).
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1"));
}
