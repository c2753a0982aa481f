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

// Reads an INI value the way the settings files do: section and key names
// compare without regard to letter case, names and values are trimmed, the
// first matching key of the first matching section wins, lines starting with
// ';' are comments. Default is returned when the key is absent.
QString ReadIniValue(const QByteArray &Text, const QString &Section, const QString &Key,
                     const QString &Default);

// The entry of the application title in a version file's text. Text that is
// no INI at all reads as the defaults.
TVersionFileEntry ParseVersionFile(const QByteArray &Text);
