/*
 * Downloads the motto file into the settings folder, merges its entries into the motto lists and
 * tells the user the outcome. The caller may pass its own download function; otherwise the
 * program's size-limited DownloadFile is used. An EFileError from the download goes to
 * ReportError; any other outcome is shown as a plain message.
 */
#include "app/mottodownload.h"

#include "app/mottos.h"
#include "app/persistentform.h"
#include "app/services.h"
#include "online/fileerror.h"
#include "online/webhost.h"
#include "online/webupgrade.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString MottosAddedMessage(int Count) {
  const QUrl host(WebHost());
  // A WebHost text that QUrl parses without a host part is shown whole.
  const QString name = host.host().isEmpty() ? WebHost() : host.host();
  return QString::number(Count) + QStringLiteral(" new Motto(s) added.\n\nYou may visit ") + name +
         QStringLiteral(" to find more.");
}

QString NoMottosMessage() { return QStringLiteral("No Mottos to download at this time."); }

QString DownloadedMottoFileName() { return SettingsFolderFile(QStringLiteral("Quillane.mot")); }

int DownloadMottos(TMottoLists &Lists, QWidget *Parent, const TDownloadFunction &Download) {
  struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  };
  // Stays -1 unless the download reported success and the file exists. A merge that adds nothing
  // gives 0, which still shows the added message.
  int count = -1;
  QString fileError;
  {
    // Scoped so the cursor is restored before any message box appears.
    BusyCursor busy;
    const QString destination = DownloadedMottoFileName();
    if (!destination.isEmpty() && QDir().mkpath(QFileInfo(destination).absolutePath())) {
      bool ok = false;
      try {
        ok = Download ? Download(MottoFileURL(), destination)
                      : DownloadFile(MottoFileURL(), destination, MottoFileMaxBytes);
      } catch (const EFileError &e) {
        fileError = e.Message();
      }
      if (ok && QFileInfo::exists(destination)) count = Lists.Merge(destination);
    }
  }
  // The file came but could not be kept: the user hears why.
  if (!fileError.isEmpty())
    ReportError(Parent, fileError);
  else
    Services().ShowMessage(Parent, count >= 0 ? MottosAddedMessage(count) : NoMottosMessage());
  return count;
}
