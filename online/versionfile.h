// Reading the version file that the maker publishes: an INI text with the
// sections "CurrentVersions", "DownloadURL" and "MD5", each keyed by the
// application title.
#pragma once

#include <QByteArray>
#include <QString>

struct TVersionFileEntry {
  QString CurrentVersion = QStringLiteral("0.0.0.0");
  QString DownloadURL;
  QString MD5;
};

// The entry of the application title in a version file's text, read by the
// rules of the settings file (TIniFile). Text that is no INI at all reads as
// the defaults.
TVersionFileEntry ParseVersionFile(const QByteArray &Text);
