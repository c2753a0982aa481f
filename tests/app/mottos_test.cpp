// The motto file: its fields, loading, saving, merging, the balloon's pick
// and the download.
#include "app/mottos.h"
#include "app/mottodownload.h"
#include "online/fileerror.h"
#include "online/webhost.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Fields split at commas, and also at blanks or tabs outside quotes. A doubled quote inside quotes
// gives one quote. A quote left open runs to the end of the line. A closing quote ends a field
// even with no comma, so "ab"cd gives ab and cd. A trailing comma adds an empty field, and a
// blank-only line gives no fields.
TEST(MottoFields, SplitLikeCommaTextWithQuotes) {
  struct Case {
    const char *line;
    QStringList fields;
  } cases[] = {
      {R"("Sun","A motto","Author")", {"Sun", "A motto", "Author"}},
      {R"(Sun,Motto,Author,extra,"more")", {"Sun", "Motto", "Author", "extra", "more"}},
      {"  \"Moon\" ,  \"x\" ,\ty  ", {"Moon", "x", "y"}},
      {"Sun,two words,Author", {"Sun", "two", "words", "Author"}}, // a blank splits
      {"Sun,,Author", {"Sun", "", "Author"}},
      {"Sun,Motto,", {"Sun", "Motto", ""}},
      {",", {"", ""}},
      {"", {}},
      {"   ", {}},
      {R"("He said ""hi""",b)", {"He said \"hi\"", "b"}},
      {R"("""",x)", {"\"", "x"}},
      {R"("unterminated, still one)", {"unterminated, still one"}},
      {R"("ab"cd,e)", {"ab", "cd", "e"}},
      {"\"Zürich, ☼\",Ünïcode,x", {"Zürich, ☼", "Ünïcode", "x"}},
  };
  // Each failing case is reported with its raw input line.
  for (const Case &c : cases) EXPECT_EQ(SplitMottoFields(QString::fromUtf8(c.line)), c.fields) << c.line;
}

class MottoTest : public ShellTest {
protected:
  QString File(const char *name) const { return DataHome() + "/" + name; }
};

// Planet numbers run Sun 1, Moon 2, Mercury 3, Venus 4, Mars 5, Jupiter 6, Saturn 7. Planet names
// match case-sensitively, and lines with fewer than three fields are dropped. Fields past the
// third are ignored. CR, LF and CRLF all end a line.
TEST_F(MottoTest, LoadingKeepsOnlyLinesOfKnownPlanets) {
  WriteText(File("store.mot"),
            "\"Sun\",\"Shine\",\"Helios\"\r\n"
            "\"sun\",\"wrong case\",\"x\"\r\n"
            "\r\n"
            "\"Moon\",\"only two fields\"\n"
            "Saturn,Time eats all,Ovid\r"
            "\"Mars\",\"Courage\",\"Anon\",\"extra\"\n"
            "Venus,\"Love, \"\"they\"\" say\",Sappho\r\n"
            "\"Sun\",\"Shine\",\"Helios\"\r\n"
            "Pluto,\"no planet\",x\r\n"
            "\"Jupiter\",\"Last line without a break\",\"Zeus\"");
  TMottoLists lists;
  lists.Load(File("store.mot"));
  // Each entry is stored as the quoted motto, then " - ", then the author.
  EXPECT_EQ(lists[1], QStringList({"\"Shine\" - Helios", "\"Shine\" - Helios"})); // no duplicate test
  EXPECT_TRUE(lists[2].isEmpty());
  EXPECT_EQ(lists[4], QStringList({"\"Love, \"they\" say\" - Sappho"}));
  EXPECT_EQ(lists[5], QStringList({"\"Courage\" - Anon"}));
  EXPECT_EQ(lists[6], QStringList({"\"Last line without a break\" - Zeus"}));
  // The unquoted Saturn line splits into Saturn, Time, eats, all, Ovid, so the second and third
  // fields become motto and author.
  EXPECT_EQ(lists[7], QStringList({"\"Time\" - eats"})); // unquoted blanks split the motto
  // Six lines are kept: two Sun and one each for Venus, Mars, Jupiter and Saturn.
  EXPECT_EQ(lists.Count(), 6);
  // A missing store leaves the lists empty, and so does a link to a store
  // not made yet; its first save makes the store the link leads to.
  lists.Load(File("missing.mot"));
  EXPECT_EQ(lists.Count(), 0);
  // QFile::link takes the target first, so linked.mot points at own/kept.mot, which does not exist
  // yet.
  ASSERT_TRUE(QFile::link(File("own/kept.mot"), File("linked.mot")));
  TMottoLists linked;
  linked[3] << MottoEntry("Shine", "Helios");
  // Load replaces what the lists held: the entry added just before is gone, and the dangling link
  // raises nothing.
  linked.Load(File("linked.mot"));
  EXPECT_EQ(linked.Count(), 0);
  linked[3] << MottoEntry("Shine", "Helios");
  // The save writes through the link and makes own/kept.mot, including its folder. The link itself
  // stays a link.
  ASSERT_TRUE(linked.Save(File("linked.mot")));
  EXPECT_TRUE(QFileInfo(File("linked.mot")).isSymLink());
  EXPECT_EQ(ReadText(File("own/kept.mot")), "\"Mercury\",\"Shine\",\"Helios\"\r\n");
  QDir().mkpath(File("folder.mot"));
  // A folder in place of the store raises EFileError instead of reading as empty.
  EXPECT_THROW(lists.Load(File("folder.mot")), EFileError);
}

// Lines are written in planet order, so Sun comes before Saturn whatever the order of insertion.
// An entry without the " - " separator is not written.
TEST_F(MottoTest, SavingWritesQuotedLinesThatReadBack) {
  TMottoLists lists;
  lists[7] << MottoEntry("Patience", "Anon");
  lists[1] << MottoEntry("He said \"go\"", "Ann") << "no separator here" << MottoEntry("A \" - B", "C")
           << MottoEntry("Zürich ☼", "Ünï");
  // The folders new/folder do not exist yet; Save creates them.
  const QString file = DataHome() + "/new/folder/store.mot";
  EXPECT_TRUE(lists.Save(file));
  EXPECT_EQ(ReadText(file),
            QString::fromUtf8("\"Sun\",\"He said \"\"go\"\"\",\"Ann\"\r\n"
                              "\"Sun\",\"A \",\"B\"\" - C\"\r\n" // split at the first separator
                              "\"Sun\",\"Zürich ☼\",\"Ünï\"\r\n"
                              "\"Saturn\",\"Patience\",\"Anon\"\r\n"));
  TMottoLists back;
  back.Load(file);
  EXPECT_EQ(back[1], QStringList({MottoEntry("He said \"go\"", "Ann"), MottoEntry("A ", "B\" - C"),
                                  MottoEntry("Zürich ☼", "Ünï")}));
  EXPECT_EQ(back[7], lists[7]);
  // Nothing to write leaves the store as it is.
  TMottoLists empty;
  // Empty lists make Save return false, and the file keeps its three Sun lines and one Saturn
  // line.
  EXPECT_FALSE(empty.Save(file));
  TMottoLists again;
  again.Load(file);
  EXPECT_EQ(again.Count(), 4);
  // A store that cannot be written is raised.
  WriteText(File("blocker"), "x");
  // The store's parent path is a regular file, so no folder can be made there.
  EXPECT_THROW(lists.Save(File("blocker") + "/store.mot"), EFileError);
}

// Bytes that are not valid UTF-8 are read as Latin-1. After a save and reload the text stays the
// same.
TEST_F(MottoTest, An8BitStoreKeepsItsCharactersThroughASave) {
  // A store written by an 8-bit program: "Zürich" in Latin-1 is not UTF-8.
  const QString file = File("latin1.mot");
  QDir().mkpath(DataHome());
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("\"Sun\",\"Z\xFCrich\",\"Anon\"\r\n");
  }
  TMottoLists lists;
  lists.Load(file);
  EXPECT_EQ(lists[1], QStringList({MottoEntry(QString::fromUtf8("Zürich"), "Anon")}));
  ASSERT_TRUE(lists.Save(file));
  TMottoLists back;
  back.Load(file);
  EXPECT_EQ(back[1], lists[1]);
}

// One line of an 8-bit program among UTF-8 lines: each line reads in its own
// encoding, and a save writes every line it did not change byte for byte.
TEST_F(MottoTest, ASaveKeepsTheBytesOfEveryLineItDidNotChange) {
  // The store mixes a comment line, a Latin-1 line, irregular spacing and a last line without a
  // line end.
  const QByteArray store =
      "\"Sun\",\"Caf\xC3\xA9 au lait\",\"Ren\xC3\xA9\"\r\n"
      "; my own notes, \xE2\x98\xBC\r\n"
      "\"Moon\",\"Z\xFCrich\",\"Anon\"\n"      // Latin-1
      "Saturn , \"Time\" ,  Ovid\r\n"          // spacing of its own
      "\"Sun\",\"\xC2\xA9 Shine\",\"Helios\""; // no line end
  const QString file = File("mixed.mot");
  WriteText(file, store);
  TMottoLists lists;
  lists.Load(file);
  EXPECT_EQ(lists[1], QStringList({MottoEntry(QString::fromUtf8("Café au lait"), QString::fromUtf8("René")),
                                   MottoEntry(QString::fromUtf8("© Shine"), "Helios")}));
  EXPECT_EQ(lists[2], QStringList({MottoEntry(QString::fromUtf8("Zürich"), "Anon")}));
  EXPECT_EQ(lists[7], QStringList({MottoEntry("Time", "Ovid")}));
  lists[2] << MottoEntry(QString::fromUtf8("Mond über"), "x");
  ASSERT_TRUE(lists.Save(file));
  QFile saved(file);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // Every loaded line is kept byte for byte, comment included. Because the store ended without a
  // line end, a CRLF is added first. The new Moon entry is then appended at the end in UTF-8, not
  // placed beside the existing Moon line.
  EXPECT_EQ(saved.readAll(), store +
                                 "\r\n\"Moon\",\"Mond \xC3\xBC"
                                 "ber\",\"x\"\r\n");
  TMottoLists back;
  back.Load(file);
  // Reloading the mixed-encoding file must give back all seven lists unchanged.
  for (int planet = 1; planet <= 7; ++planet) EXPECT_EQ(back[planet], lists[planet]) << planet;
}

// Duplicates are compared case-insensitively on motto and author. So SHINE/helios matches the
// existing entry, and rise/eos matches Rise, added earlier from the same file. Planet names stay
// case-sensitive, so the moon line is dropped.
TEST_F(MottoTest, MergingAddsOnlyNewEntries) {
  TMottoLists lists;
  lists[1] << MottoEntry("Shine", "Helios");
  WriteText(File("new.mot"),
            "\"Sun\",\"SHINE\",\"helios\"\r\n"
            "\"Sun\",\"Rise\",\"Eos\"\r\n"
            "\"Sun\",\"rise\",\"eos\"\r\n"
            "\"Moon\",\"Wax\",\"Selene\"\r\n"
            "\"moon\",\"Wane\",\"x\"\r\n");
  // Merge returns the number of entries added: Rise and Wax.
  EXPECT_EQ(lists.Merge(File("new.mot")), 2);
  EXPECT_EQ(lists[1], QStringList({MottoEntry("Shine", "Helios"), MottoEntry("Rise", "Eos")}));
  EXPECT_EQ(lists[2], QStringList({MottoEntry("Wax", "Selene")}));
  EXPECT_EQ(lists.Merge(File("new.mot")), 0);
  // A missing file adds nothing and raises nothing.
  EXPECT_EQ(lists.Merge(File("missing.mot")), 0);
}

// Pick calls random with the list size and uses its result as an index. Returning bound - 1 = 2
// selects "c".
TEST_F(MottoTest, PickDrawsFromTheRulersList) {
  TMottoLists lists;
  lists[3] << "a"
           << "b"
           << "c";
  QList<quint32> bounds;
  auto random = [&](quint32 bound) {
    bounds << bound;
    return bound - 1;
  };
  EXPECT_EQ(lists.Pick(3, random), "c");
  EXPECT_EQ(bounds, QList<quint32>({3}));
  EXPECT_TRUE(lists.Pick(0, random).isNull()); // no ruler yet
  EXPECT_TRUE(lists.Pick(4, random).isNull()); // no mottos
  EXPECT_TRUE(lists.Pick(8, random).isNull());
  // A planet out of range or an empty list gives a null string without calling random, so only one
  // bound was recorded.
  EXPECT_EQ(bounds.size(), 1);
}

// The callback gets the motto URL and a target file in the settings folder. Its result is merged:
// Mars/Dare and Moon/Wax are new, while Sun/Shine is a duplicate.
TEST_F(MottoTest, DownloadMergesAndSaysHowManyWereAdded) {
  TMottoLists lists;
  lists[1] << MottoEntry("Shine", "Helios");
  QStringList calls;
  auto download = [&](const QString &url, const QString &file) {
    calls << url << file;
    // The stub fails unless the target folder already exists. Passing therefore shows
    // DownloadMottos has the folder in place before calling it.
    if (!QFileInfo(file).absoluteDir().exists()) return false; // the folder is there before
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(
                                               "\"Sun\",\"Shine\",\"Helios\"\r\n\"Mars\",\"Dare\","
                                               "\"Ares\"\r\n\"Moon\",\"Wax\",\"Selene\"\r\n") > 0;
  };
  EXPECT_EQ(DownloadMottos(lists, nullptr, download), 2);
  EXPECT_EQ(calls, QStringList({MottoFileURL(), SettingsDir() + "/Quillane.mot"}));
  EXPECT_EQ(lists.Count(), 3);
  // A second download adds nothing but still shows a message, giving two messages in all.
  EXPECT_EQ(DownloadMottos(lists, nullptr, download), 0);
  ASSERT_EQ(Fake.Messages.size(), 2);
  EXPECT_TRUE(Fake.Messages[0].startsWith("2 new Motto(s) added.\n\nYou may visit "));
  EXPECT_TRUE(Fake.Messages[1].startsWith("0 new Motto(s) added."));
  EXPECT_TRUE(Fake.Messages[1].endsWith(" to find more."));
  // The file stays beside the store.
  EXPECT_TRUE(QFileInfo::exists(SettingsDir() + "/Quillane.mot"));
}

// Both a false result and a claimed success with no file give -1 and the same message. The lists
// are left untouched.
TEST_F(MottoTest, AFailedDownloadSaysSo) {
  TMottoLists lists;
  EXPECT_EQ(DownloadMottos(lists, nullptr, [](const QString &, const QString &) { return false; }), -1);
  // Success claimed, but no file.
  EXPECT_EQ(DownloadMottos(lists, nullptr, [](const QString &, const QString &) { return true; }), -1);
  EXPECT_EQ(Fake.Messages,
            QStringList({"No Mottos to download at this time.", "No Mottos to download at this time."}));
  EXPECT_EQ(lists.Count(), 0);
}

TEST_F(MottoTest, PlanetNamesAreTheEnglishOnes) {
  const QStringList names = {"Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn"};
  for (int planet = 1; planet <= 7; ++planet) {
    EXPECT_EQ(MottoPlanetName(planet), names[planet - 1]);
    EXPECT_EQ(MottoPlanetNumber(names[planet - 1]), planet);
  }
  // Lookup is case-sensitive, so an unknown or wrongly cased name gives 0, and planet 0 has a null
  // name.
  EXPECT_EQ(MottoPlanetNumber("SUN"), 0);
  EXPECT_EQ(MottoPlanetName(0), QString());
}

} // namespace
