/*
 * Builds the XDG autostart entry that starts the program at log-on, and creates or removes it.
 * AutostartEntryPath names the file in the start-up folder. DesktopEntryText assembles the entry:
 * its Exec value is quoted by DesktopEntryExecValue, and both Exec and Path pass through
 * EscapeValue. CreateShortcut writes the text through SaveFileBytes, and ApplyStartupRule calls it
 * or deletes the file to match the tick box.
 */
#include "app/autostart.h"

#include "app/persistentform.h"
#include "online/fileerror.h"
#include "online/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString AutostartEntryPath() {
  const QString folder = GetSpecialFolder(CSIDL_STARTUP);
  const QString program = ProgramFileBaseName();
  // An empty result makes ApplyStartupRule do nothing.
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
  // Example: /opt/a$b becomes "/opt/a\$b" here, and EscapeValue then doubles that backslash,
  // giving Exec="/opt/a\\$b".
  for (const QChar c : Program) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    if (c == QLatin1Char('%')) quoted += QLatin1Char('%');
    quoted += c;
  }
  quoted += QLatin1Char('"');
  // The string escapes come after the quoting, so the backslashes the quoting adds are escaped
  // too.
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

void CreateShortcut(const QString &Path, const QString &Program) {
  if (Program.isEmpty()) throw EFileError(QStringLiteral("The program's own file is not known."));
  SaveFileBytes(Path, DesktopEntryText(Program).toUtf8(), QStringLiteral("start-up entry"));
}

void ApplyStartupRule(bool Ticked, const QString &Path, const QString &Program) {
  if (Path.isEmpty()) return;
  const QFileInfo entry(Path);
  // A dangling symlink counts as an entry: it is removed when unticked and is not overwritten when
  // ticked.
  const bool exists = entry.exists() || entry.isSymLink();
  if (!Ticked) {
    QFile file(Path);
    // Removal is tried only for an existing entry, so an unticked box with no entry raises
    // nothing.
    if (exists && !file.remove())
      throw EFileError(QStringLiteral("Cannot remove the start-up entry \"%1\":\n%2")
                           .arg(QDir::toNativeSeparators(Path), file.errorString()));
  } else if (!exists) {
    CreateShortcut(Path, Program);
  }
}
