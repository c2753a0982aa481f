/*
 * Holds the build's version block, turns a block into ordered "Name:Value" lines, and looks a
 * value up by name in such lines.
 */
#include "online/versioninfo.h"

#include "versionblock.h"

const TVersionBlock &ProgramVersionBlock() {
  // Built once, at the first call, from the macros of versionblock.h.
  static const TVersionBlock Block = {
      {QStringLiteral("FileVersion"), QStringLiteral(ORVATIDE_VB_FILE_VERSION)},
      {QStringLiteral("LegalCopyright"), QStringLiteral(ORVATIDE_VB_LEGAL_COPYRIGHT)},
      {QStringLiteral("ProductName"), QStringLiteral(ORVATIDE_VB_PRODUCT_NAME)},
      {QStringLiteral("ProductVersion"), QStringLiteral(ORVATIDE_VB_PRODUCT_VERSION)},
  };
  return Block;
}

QStringList GetVersionInfo() { return GetVersionInfo(ProgramVersionBlock()); }

QStringList GetVersionInfo(const TVersionBlock &Block) {
  QStringList Info;
  // Walking VersionKeys rather than the hash fixes the order and drops other names; a missing key
  // adds no line.
  for (const char *Key : VersionKeys) {
    const QString Name = QString::fromLatin1(Key);
    const auto It = Block.constFind(Name);
    if (It != Block.constEnd()) Info.append(Name + QLatin1Char(':') + It.value());
  }
  return Info;
}

QString VersionInfoValue(const QStringList &Info, const QString &Name) {
  for (const QString &Line : Info) {
    const qsizetype Colon = Line.indexOf(QLatin1Char(':'));
    if (Colon < 0) continue;
    // Only the text before the first colon is the name, so "FileVersion:1:2" yields "1:2".
    if (QStringView(Line).left(Colon).compare(Name, Qt::CaseInsensitive) == 0) return Line.mid(Colon + 1);
  }
  return {};
}
