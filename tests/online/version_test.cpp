// Version numbers, their comparison, the version block and the files
// published on the maker's web host.
#include "online/versionfile.h"
#include "online/versioninfo.h"
#include "online/webupgrade.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <climits>

namespace {

struct TVersionCase {
  const char *Text;
  std::int32_t Expected;
};

TEST(OnlineVersion, VersionToIntTable) {
  const TVersionCase Cases[] = {
      {"1.5.0.26", (1 << 24) + (5 << 16) + 26},
      {"1.5.0.0", (1 << 24) + (5 << 16)},
      {"0.0.0.0", 0},
      {"1.2.3.4", 0x01020304},
      // blanks separate parts too, and blanks around a full stop are no part
      {"1 2 3 4", 0x01020304},
      {" 1. 2 .3.4 ", 0x01020304},
      // not four integers
      {"", 0},
      {"1.5", 0},
      {"1.5.0", 0},
      {"1.2.3.4.5", 0},
      {"1.5.a.0", 0},
      {"1.5.0.26b", 0},
      {"1.2.3.", 0},
      {"1..3.4", 0},
      {"1.2.3.99999999999", 0},
      // no masking: a part above 255 spills into the next one
      {"0.0.0.256", 0x100},
      {"1.256.0.0", 0x02000000},
      {"0.0.1.300", 0x100 + 300},
      // wrap-around: a first part of 128 or more is negative
      {"128.0.0.0", INT_MIN},
      {"255.255.255.255", -1},
      {"256.0.0.1", 1},
      {"-1.0.0.0", -(1 << 24)},
  };
  for (const TVersionCase &Case : Cases)
    EXPECT_EQ(VersionToInt(QString::fromLatin1(Case.Text)), Case.Expected) << Case.Text;
}

struct TNewerCase {
  const char *Remote;
  const char *Local;
  bool Newer;
};

TEST(OnlineVersion, IsNewerTable) {
  const TNewerCase Cases[] = {
      {"1.5.0.26", "1.5.0.0", true},
      {"1.5.0.0", "1.5.0.0", false},
      {"1.5.0.0", "1.5.0.26", false},
      {"2.0.0.0", "1.255.255.255", true},
      // a broken local version counts as 0
      {"0.0.0.1", "", true},
      {"1.0.0.0", "1.0", true},
      {"1.0.0.0", "1.x.0.0", true},
      {"0.0.0.0", "", false},
      {"127.0.0.0", "", true},
      {"128.0.0.0", "", false},
      // a broken remote version is never newer than a valid local one
      {"", "1.0.0.0", false},
      {"1.0", "0.0.0.1", false},
      {"garbage", "0.0.0.0", false},
      // a first part of 128 or more compares as older
      {"128.0.0.0", "1.0.0.0", false},
      {"1.0.0.0", "128.0.0.0", true},
  };
  for (const TNewerCase &Case : Cases)
    EXPECT_EQ(TWebUpgrade::IsNewer(QString::fromLatin1(Case.Remote), QString::fromLatin1(Case.Local)),
              Case.Newer)
        << Case.Remote << " against " << Case.Local;
}

TEST(OnlineVersion, ProgramVersionInformation) {
  const QStringList Info = GetVersionInfo();
  ASSERT_EQ(Info.size(), 4);
  EXPECT_TRUE(Info[0].startsWith(QStringLiteral("FileVersion:")));
  EXPECT_TRUE(Info[1].startsWith(QStringLiteral("LegalCopyright:")));
  EXPECT_EQ(Info[2], QStringLiteral("ProductName:Quillane"));
  EXPECT_EQ(Info[3], QStringLiteral("ProductVersion:" ORVATIDE_EXPECTED_VERSION));
  EXPECT_EQ(VersionInfoValue(Info, QStringLiteral("productversion")),
            QStringLiteral(ORVATIDE_EXPECTED_VERSION));
  EXPECT_FALSE(VersionInfoValue(Info, QStringLiteral("LegalCopyright")).isEmpty());
  // the program's own version is one the update check can compare
  EXPECT_GT(VersionToInt(VersionInfoValue(Info, QStringLiteral("ProductVersion"))), 0);
}

TEST(OnlineVersion, VersionInformationFromABlock) {
  EXPECT_TRUE(GetVersionInfo(TVersionBlock{}).isEmpty());
  EXPECT_TRUE(VersionInfoValue({}, QStringLiteral("ProductVersion")).isEmpty());

  // Keys keep the fixed order; missing keys and foreign keys add nothing; a
  // value may hold the separator itself.
  const TVersionBlock Block = {{QStringLiteral("ProductVersion"), QStringLiteral("2.0.0.1")},
                               {QStringLiteral("Comments"), QStringLiteral("ignored")},
                               {QStringLiteral("LegalCopyright"), QStringLiteral("a:b")}};
  const QStringList Info = GetVersionInfo(Block);
  EXPECT_EQ(Info,
            (QStringList{QStringLiteral("LegalCopyright:a:b"), QStringLiteral("ProductVersion:2.0.0.1")}));
  EXPECT_EQ(VersionInfoValue(Info, QStringLiteral("LegalCopyright")), QStringLiteral("a:b"));
  EXPECT_TRUE(VersionInfoValue(Info, QStringLiteral("ProductName")).isEmpty());
}

TEST(OnlineVersion, VersionFileReading) {
  // Names compare without letter case, blanks around names and values go,
  // comments and other sections are skipped, the first section counts.
  const QByteArray Text =
      "\xEF\xBB\xBF; published by the maker\r\n"
      "[Other]\r\nOrvatide=9.9.9.9\r\n"
      "[ currentversions ]\r\n  ORVATIDE =  1.2.3.4  \r\n"
      "[DownloadURL]\nOrvatide=https://example.invalid/a=b\n"
      "[MD5]\rNoKey\rOrvatide=0123abcd\r"
      "[CurrentVersions]\r\nOrvatide=5.0.0.0\r\n";
  const TVersionFileEntry Entry = ParseVersionFile(Text);
  EXPECT_EQ(Entry.CurrentVersion, QStringLiteral("1.2.3.4"));
  EXPECT_EQ(Entry.DownloadURL, QStringLiteral("https://example.invalid/a=b"));
  EXPECT_EQ(Entry.MD5, QStringLiteral("0123abcd"));

  for (const QByteArray &NotIni : {QByteArray(), QByteArray("<html><body>Not found</body></html>"),
                                   QByteArray("\x00\x01\x02\xff\xfe", 5), QByteArray("Orvatide=2.0.0.0\n")}) {
    const TVersionFileEntry Empty = ParseVersionFile(NotIni);
    EXPECT_EQ(Empty.CurrentVersion, QStringLiteral("0.0.0.0"));
    EXPECT_TRUE(Empty.DownloadURL.isEmpty());
    EXPECT_TRUE(Empty.MD5.isEmpty());
  }
}

QByteArray ReadRepositoryFile(const char *Path) {
  QFile File(QStringLiteral(ORVATIDE_SOURCE_DIR "/") + QString::fromLatin1(Path));
  if (!File.open(QIODevice::ReadOnly)) return {};
  return File.readAll();
}

TEST(OnlineVersion, PublishedFilesAndAddresses) {
  EXPECT_EQ(VersionFileURL(), QStringLiteral(ORVATIDE_EXPECTED_WEB_HOST "/releases/Quillane.ver"));
  EXPECT_EQ(MottoFileURL(), QStringLiteral(ORVATIDE_EXPECTED_WEB_HOST "/downloads/Quillane.mot"));

  // The version file announces the version this source builds.
  const QByteArray VersionFile = ReadRepositoryFile("releases/Quillane.ver");
  ASSERT_FALSE(VersionFile.isEmpty());
  const TVersionFileEntry Entry = ParseVersionFile(VersionFile);
  EXPECT_EQ(Entry.CurrentVersion, QStringLiteral(ORVATIDE_EXPECTED_VERSION));
  EXPECT_TRUE(IsWebURL(Entry.DownloadURL)) << Entry.DownloadURL.toStdString();
  EXPECT_FALSE(
      TWebUpgrade::IsNewer(Entry.CurrentVersion, VersionInfoValue(GetVersionInfo(), "ProductVersion")));

  // The motto file: lines of three quoted fields, CR LF after every line,
  // named planets only, a few sayings for each.
  const QByteArray Mottos = ReadRepositoryFile("downloads/Quillane.mot");
  ASSERT_FALSE(Mottos.isEmpty());
  ASSERT_TRUE(Mottos.endsWith("\r\n"));
  const QRegularExpression Line(QString::fromUtf8(
      R"re(^"(Sun|Moon|Mercury|Venus|Mars|Jupiter|Saturn)","((?:[^"]|"")+)","((?:[^"]|"")+)"$)re"));
  QHash<QString, int> PerPlanet;
  QSet<QString> Seen;
  const QList<QByteArray> Lines = Mottos.chopped(1).split('\n');
  for (const QByteArray &Raw : Lines) {
    ASSERT_TRUE(Raw.endsWith('\r')) << Raw.toStdString();
    const QString Text = QString::fromUtf8(Raw.chopped(1));
    const QRegularExpressionMatch Match = Line.match(Text);
    ASSERT_TRUE(Match.hasMatch()) << Text.toStdString();
    ++PerPlanet[Match.captured(1)];
    EXPECT_FALSE(Seen.contains(Match.captured(2).toLower())) << Text.toStdString();
    Seen.insert(Match.captured(2).toLower());
  }
  EXPECT_EQ(PerPlanet.size(), 7);
  for (auto It = PerPlanet.cbegin(); It != PerPlanet.cend(); ++It)
    EXPECT_GE(It.value(), 2) << It.key().toStdString();
}

} // namespace
