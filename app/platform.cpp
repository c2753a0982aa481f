#include "app/platform.h"

#include <QByteArray>
#include <QtGlobal>

void ChooseX11Platform() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("xcb"));
}
