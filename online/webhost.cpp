/*
 * Builds the web host's base address from a build-time macro and appends fixed paths for the
 * published files.
 */
#include "online/webhost.h"

#ifndef ORVATIDE_WEB_HOST
#error "ORVATIDE_WEB_HOST must be defined by the build"
#endif

QString WebHost() {
  QString Host = QStringLiteral(ORVATIDE_WEB_HOST).trimmed();
  while (Host.endsWith(QLatin1Char('/'))) Host.chop(1);
  return Host;
}

QString VersionFileURL() { return WebHost() + QStringLiteral("/releases/Quillane.ver"); }

QString MottoFileURL() { return WebHost() + QStringLiteral("/downloads/Quillane.mot"); }
