// The settings file format: reading rules, where writes go, awkward values,
// and saving.
#include "online/inifile.h"
#include "online/fileerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const QByteArray Sample =
    "; written by hand\r\n"
    "[MainForm]\r\n"
    "Clock.Latitude = 41,9 \r\n"
    "clock.longitude=12.5\r\n"
    "Padded=\"  two blanks  \"\r\n"
    "Single='x'\r\n"
    "Mismatch=\"x'\r\n"
    "Empty=\r\n"
    "Inner=a \"b\" c\r\n"
    "Equals=a=b\r\n"
    "Clock.Latitude=duplicate\r\n"
    "\r\n"
    "[setupform]\n"
    "# another comment\n"
    "Location.Text=Rome, Italy\r"
    "StartupCheck.Checked=False\n";

// Each test works in a fresh folder of its own.
class IniFileTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FData.isValid()); }

  QString DataHome() const { return FData.path(); }

  static QString ReadText(const QString &fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
  }

  static void WriteText(const QString &fileName, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }

private:
  QTemporaryDir FData;
};

TEST_F(IniFileTest, ReadsByTheClassicRules) {
  const QString file = DataHome() + "/sample.ini";
  WriteText(file, Sample);
  const TIniFile ini(file);
  struct Case {
    const char *section, *key, *expected;
  } cases[] = {
      {"MainForm", "Clock.Latitude", "41,9"}, // trimmed; the first of two equal keys
      {"mainform", "CLOCK.LATITUDE", "41,9"}, // letter case ignored
      {"MainForm", "Clock.Longitude", "12.5"},
      {"MainForm", "Padded", "  two blanks  "}, // quotes removed, blanks kept
      {"MainForm", "Single", "x"},
      {"MainForm", "Mismatch", "\"x'"}, // quotes that do not pair stay
      {"MainForm", "Empty", ""},
      {"MainForm", "Inner", "a \"b\" c"},
      {"MainForm", "Equals", "a=b"},
      {"MainForm", "Missing", "<default>"},
      {"SetupForm", "location.text", "Rome, Italy"},
      {"SetupForm", "StartupCheck.Checked", "False"},
      {"NoSection", "Clock.Latitude", "<default>"},
      {"MainForm", "Location.Text", "<default>"}, // keys belong to their section
  };
  for (const Case &c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), QString::fromUtf8(c.expected))
        << c.section << " / " << c.key;
  EXPECT_EQ(ini.ReadSection("SETUPFORM"), QStringList({"Location.Text", "StartupCheck.Checked"}));
}

TEST_F(IniFileTest, KeysKeepTheirLinesAndNewOnesJoinTheirSection) {
  // A write, or a read that gives Value ("<none>" for the default).
  struct TStep {
    bool Write;
    const char *Section, *Key, *Value;
  };
  struct TCase {
    const char *Name;
    QByteArray Before;
    std::vector<TStep> Steps;
    QByteArray After;
  };
  const TCase Cases[] = {
      {"in place, after the section's last entry, and in a new section",
       "; note\n[A]\nOne=1\nTwo=2\n\n[B]\nThree=3\n",
       {{true, "a", "TWO", "22"},   // in place, the key's spelling kept
        {true, "A", "Four", "4"},   // after the last entry of A
        {true, "C", "Five", "5"},   // a new section at the end
        {true, "b", "Three", "3"}}, // unchanged
       "; note\n[A]\nOne=1\nTwo=22\nFour=4\n\n[B]\nThree=3\n\n[C]\nFive=5\n"},
      // Once a section's keys have been looked up, a new key is found too.
      {"a new key after a read, read back and written again",
       "[A]\nOne=1\n\n[B]\nThree=3\n",
       {{false, "A", "One", "1"},
        {true, "A", "Two", "2"},
        {false, "A", "Two", "2"},
        {true, "a", "two", "22"},
        {false, "A", "TWO", "22"},
        {true, "C", "X", "x"},
        {false, "C", "X", "x"},
        {true, "C", "Y", "y"},
        {false, "C", "Y", "y"},
        {true, "C", "Y", "yy"}},
       "[A]\nOne=1\nTwo=22\n\n[B]\nThree=3\n\n[C]\nX=x\nY=yy\n"},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const QString file = DataHome() + "/order.ini";
    WriteText(file, Case.Before);
    TIniFile ini(file);
    for (const TStep &Step : Case.Steps) {
      SCOPED_TRACE(std::string(Step.Section) + " / " + Step.Key);
      if (Step.Write)
        EXPECT_TRUE(ini.WriteString(Step.Section, Step.Key, Step.Value));
      else
        EXPECT_EQ(ini.ReadString(Step.Section, Step.Key, "<none>").toStdString(), Step.Value);
    }
    EXPECT_EQ(ini.Text().toStdString(), Case.After.toStdString());
    ini.UpdateFile();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), Case.After.toStdString());
  }
}

TEST_F(IniFileTest, AwkwardValuesReadBackExactly) {
  const QString file = DataHome() + "/values.ini";
  const QStringList values = {" lead",      "trail ",   "\"quoted\"", "'single'", "\"half",
                              "a=b; c # d", "Zürich ☼", "\"",         "''",       "x"};
  {
    TIniFile ini(file);
    for (int i = 0; i < values.size(); ++i)
      EXPECT_TRUE(ini.WriteString("S", QString("K%1").arg(i), values[i]));
    EXPECT_FALSE(ini.WriteString("S", "Broken", "two\nlines"));
    ini.UpdateFile();
  }
  const TIniFile again(file);
  for (int i = 0; i < values.size(); ++i)
    EXPECT_EQ(again.ReadString("S", QString("K%1").arg(i), "?"), values[i]);
  EXPECT_FALSE(again.ValueExists("S", "Broken"));
}

TEST_F(IniFileTest, SavingCreatesTheFolderAndFailuresAreRaised) {
  const QString file = DataHome() + "/deep/er/settings.dat";
  {
    TIniFile ini(file);
    ini.UpdateFile(); // nothing changed: nothing written, no folder made
    EXPECT_FALSE(QFileInfo::exists(DataHome() + "/deep"));
    ini.WriteString("S", "K", "V");
    ini.UpdateFile();
  }
  EXPECT_EQ(ReadText(file), "[S]\nK=V\n");
  // Only the settings file remains: the save wrote through a temporary file.
  EXPECT_EQ(QDir(DataHome() + "/deep/er").entryList(QDir::Files), QStringList({"settings.dat"}));

  // A folder where the file should be cannot be read or replaced.
  QDir().mkpath(DataHome() + "/dir.dat");
  EXPECT_THROW(TIniFile(DataHome() + "/dir.dat"), EFileError);
  // A file where the folder should be.
  WriteText(DataHome() + "/blocker", "x");
  TIniFile blocked(DataHome() + "/blocker/settings.dat");
  blocked.WriteString("S", "K", "V");
  EXPECT_THROW(blocked.UpdateFile(), EFileError);
  // No file name: nothing to read, nothing that can be saved.
  TIniFile none{QString()};
  EXPECT_EQ(none.ReadString("S", "K", "d"), "d");
  none.WriteString("S", "K", "V");
  EXPECT_THROW(none.UpdateFile(), EFileError);
}

// A settings file kept as a symbolic link into a folder of the user's own,
// whose file is not there yet: it reads as an empty file, and the save makes
// the file the link leads to (and its folder), the link staying a link.
// Where that cannot be made, the save fails and names the folder.
TEST_F(IniFileTest, ALinkThatLeadsToNoFileReadsAsEmptyAndTheSaveMakesItsFile) {
  const QString link = DataHome() + "/config/Orvatide.dat";
  const struct {
    const char *name;
    QString linkTarget; // as the link holds it
    QString made;       // the file the save makes, or empty when it cannot
  } cases[] = {
      {"in a folder that exists", DataHome() + "/dotfiles/Orvatide.dat",
       DataHome() + "/dotfiles/Orvatide.dat"},
      {"written relative to the link", "../dotfiles/orvatide.ini", DataHome() + "/dotfiles/orvatide.ini"},
      {"in a folder not made yet", DataHome() + "/dotfiles/clock/Orvatide.dat",
       DataHome() + "/dotfiles/clock/Orvatide.dat"},
      {"through a second link", DataHome() + "/dotfiles/second", DataHome() + "/dotfiles/Orvatide.dat"},
      {"in a folder that a file takes the place of", DataHome() + "/dotfiles/blocker/Orvatide.dat",
       QString()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QDir().mkpath(DataHome() + "/config"));
    ASSERT_TRUE(QDir().mkpath(DataHome() + "/dotfiles"));
    WriteText(DataHome() + "/dotfiles/blocker", "x");
    ASSERT_TRUE(QFile::link(DataHome() + "/dotfiles/Orvatide.dat", DataHome() + "/dotfiles/second"));
    ASSERT_EQ(::symlink(QFile::encodeName(c.linkTarget).constData(), QFile::encodeName(link).constData()), 0);
    std::string error, readBack;
    try {
      TIniFile ini(link);
      EXPECT_EQ(ini.Bytes(), QByteArray());
      EXPECT_TRUE(ini.WriteString("MainForm", "Clock.Latitude", "41.9"));
      ini.UpdateFile();
      readBack = TIniFile(link).ReadString("MainForm", "Clock.Latitude", "?").toStdString();
    } catch (const EFileError &e) {
      error = e.what();
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    if (c.made.isEmpty()) {
      EXPECT_EQ(error, "Cannot create the folder \"" + (DataHome() + "/dotfiles/blocker").toStdString() +
                           "\" for the settings file.");
    } else {
      EXPECT_EQ(error, "");
      EXPECT_FALSE(QFileInfo(c.made).isSymLink());
      EXPECT_EQ(ReadText(c.made).toStdString(), "[MainForm]\nClock.Latitude=41.9\n");
      EXPECT_EQ(readBack, "41.9");
      // The save's temporary file went.
      EXPECT_EQ(QDir(QFileInfo(c.made).absolutePath())
                    .entryList({"*.orvatide-save-*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
                QStringList());
    }
    EXPECT_EQ(QDir(DataHome() + "/config")
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({"Orvatide.dat"}));
    ASSERT_TRUE(QDir(DataHome()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(DataHome()));
  }
}

// Lines the program does not write to keep their bytes: bytes that are not
// UTF-8, their own line ends, a byte order mark, the spacing of a value
// written again unchanged, a last line without a line end.
TEST_F(IniFileTest, UntouchedLinesKeepTheirBytes) {
  const QString file = DataHome() + "/bytes.ini";
  const QByteArray before =
      "\xEF\xBB\xBF; Z\xFCrich in Latin-1\r\n"
      "[Other]\r\n"
      "Name=Caf\xE9 \xA9\n"
      "Valid=Caf\xC3\xA9\r"
      "[MainForm]\r\n"
      "Clock.Latitude = 41,9 \r\n"
      "Clock.Longitude=12,5\r\n"
      "Last=\xFF";
  WriteText(file, before);
  {
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("Other", "Name", "?"), QString::fromUtf8("Café ©")); // Latin-1 line
    EXPECT_EQ(ini.ReadString("Other", "Valid", "?"), QString::fromUtf8("Café"));  // UTF-8 line
    EXPECT_TRUE(ini.WriteString("MainForm", "Clock.Latitude", "41,9"));           // the same value
    EXPECT_TRUE(ini.WriteString("MainForm", "Clock.Longitude", "13,25"));
    EXPECT_TRUE(ini.WriteString("MainForm", "Clock.TimeZone", "1"));
    ini.UpdateFile();
  }
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("\xEF\xBB\xBF; Z\xFCrich in Latin-1\r\n"
                                    "[Other]\r\n"
                                    "Name=Caf\xE9 \xA9\n"
                                    "Valid=Caf\xC3\xA9\r"
                                    "[MainForm]\r\n"
                                    "Clock.Latitude = 41,9 \r\n"
                                    "Clock.Longitude=13,25\r\n"
                                    "Last=\xFF\r\n"
                                    "Clock.TimeZone=1\r\n"));
}

// Names that would read back as something else are refused.
TEST_F(IniFileTest, NamesThatCannotBeReadBackAreRefused) {
  TIniFile ini{QString()};
  for (const char *key : {"a=b", "[x]", ";note", "#note", " ", "two\nlines"})
    EXPECT_FALSE(ini.WriteString("S", key, "v")) << key;
  EXPECT_FALSE(ini.WriteString("two\nlines", "K", "v"));
  EXPECT_EQ(ini.Bytes(), QByteArray());
  EXPECT_TRUE(ini.WriteString("a]b", "K", "v"));
  EXPECT_EQ(ini.ReadString("a]b", "K", "?"), "v");
}

} // namespace
