#include "app/autostart.h"

#include "app/persistentform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString AutostartEntryPath() {
  const QString folder = GetSpecialFolder(CSIDL_STARTUP);
  const QString program = ProgramFileBaseName();
  if (folder.isEmpty() || program.isEmpty()) return QString();
  return folder + QLatin1Char('/') + program + QStringLiteral(".desktop");
}

namespace {

// The escapes of a string value: backslash, line breaks, tab.
QString EscapeValue(const QString &text) {
  QString out;
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '\\':
        out += QLatin1String("\\\\");
        break;
      case '\n':
        out += QLatin1String("\\n");
        break;
      case '\r':
        out += QLatin1String("\\r");
        break;
      case '\t':
        out += QLatin1String("\\t");
        break;
      default:
        out += c;
    }
  }
  return out;
}

} // namespace

QString DesktopEntryExecValue(const QString &Program) {
  // Inside double quotes, '"', '`', '$' and '\' take a backslash; '%' is
  // doubled so it is no field code.
  QString quoted = QStringLiteral("\"");
  for (const QChar c : Program) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    if (c == QLatin1Char('%')) quoted += QLatin1Char('%');
    quoted += c;
  }
  quoted += QLatin1Char('"');
  return EscapeValue(quoted);
}

QString DesktopEntryText(const QString &Program) {
  const QString folder = QFileInfo(Program).absolutePath();
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Version=1.0\n"
             "Name=Orvatide\n"
             "Comment=Planetary hours clock\n") +
         QStringLiteral("Exec=") + DesktopEntryExecValue(Program) + QLatin1Char('\n') +
         QStringLiteral("Path=") + EscapeValue(folder) + QLatin1Char('\n') +
         QStringLiteral("Terminal=false\n");
}

bool CreateShortcut(const QString &Path, const QString &Program) {
  if (Path.isEmpty() || Program.isEmpty()) return false;
  if (!QDir().mkpath(QFileInfo(Path).absolutePath())) return false;
  QSaveFile file(Path);
  const QByteArray bytes = DesktopEntryText(Program).toUtf8();
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

void ApplyStartupRule(bool Ticked, const QString &Path, const QString &Program) {
  if (Path.isEmpty()) return;
  const QFileInfo entry(Path);
  const bool exists = entry.exists() || entry.isSymLink();
  if (!Ticked) {
    if (exists) QFile::remove(Path);
  } else if (!exists) {
    CreateShortcut(Path, Program);
  }
}
