// Saves that replace a file in one step through a temporary file of their
// own: what a killed save left behind goes at the next save of that file,
// and nothing else in the folder does, not even files named much like it; a
// save in progress keeps its temporary file. A save keeps what the file was:
// a symbolic link stays one, the permissions stay.
#include "online/savefile.h"
#include "online/fileerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Read(const QString &fileName) {
  QFile f(fileName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

void Write(const QString &fileName, const QByteArray &bytes) {
  QFile f(fileName);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList Entries(const QString &folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

std::string Listed(const QStringList &names) { return names.join(' ').toStdString(); }

TEST(SaveFileTest, WhatAKilledSaveLeftGoesAtTheNextSaveAndNothingElse) {
  // The killed save runs in a copy of this process, on this folder.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "fast");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path();
  const QString store = folder + "/Orvatide.mot";
  Write(store, "old");
  // A save in progress, through an open file of its own as another
  // program's would be.
  TSaveFile running(store);
  ASSERT_TRUE(running.Open());
  ASSERT_TRUE(running.Write("running"));
  const QString runningFile = QFileInfo(running.TemporaryFileName()).fileName();
  ASSERT_TRUE(IsSaveTemporaryName(runningFile, "Orvatide.mot")) << runningFile.toStdString();
  EXPECT_EXIT(
      {
        TSaveFile file(store);
        if (file.Open() && file.Write("half of the new")) raise(SIGKILL);
        _exit(1);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  GTEST_FLAG_SET(death_test_style, style);
  QStringList left = Entries(folder);
  left.removeOne("Orvatide.mot");
  left.removeOne(runningFile);
  ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
  const QString killed = left[0];
  EXPECT_TRUE(IsSaveTemporaryName(killed, "Orvatide.mot")) << killed.toStdString();

  // The user's files, some named much like it, and another file's leftover
  // (it goes at a save of that file).
  const QStringList users = {"Orvatide.mot.backup",
                             "Orvatide.mot.zyRpCy",
                             "orvatide.mot.orvatide-save-Ab12Cd",
                             "Orvatide.mot.orvatide-save-Ab12C",
                             "Orvatide.mot.orvatide-save-Ab12Cde",
                             "Orvatide.mot.orvatide-save-Ab1-Cd",
                             "Orvatide.mot.orvatide-save-Ab12Cd.old",
                             "Orvatide.dat.orvatide-save-Ab12Cd"};
  for (const QString &name : users) Write(folder + "/" + name, name.toUtf8());
  ASSERT_TRUE(QDir(folder).mkdir("Orvatide.mot.orvatide-save-Folder"));
  ASSERT_TRUE(QFile::link(folder + "/Orvatide.mot.backup", folder + "/Orvatide.mot.orvatide-save-Link12"));

  QStringList expected = Entries(folder);
  expected.removeOne(killed);
  SaveFileBytes(store, "new", "motto file");
  EXPECT_EQ(Read(store), "new");
  EXPECT_EQ(Listed(Entries(folder)), Listed(expected));
  for (const QString &name : users) EXPECT_EQ(Read(folder + "/" + name), name.toUtf8()) << name.toStdString();

  // The save in progress goes on; its end leaves nothing behind either.
  ASSERT_TRUE(running.Commit());
  EXPECT_EQ(Read(store), "running");
  expected.removeOne(runningFile);
  EXPECT_EQ(Listed(Entries(folder)), Listed(expected));
}

TEST(SaveFileTest, ASaveKeepsWhatTheFileWas) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.path() + "/Orvatide.dat";
  const QString real = dir.path() + "/dotfiles/Orvatide.dat";
  const mode_t previousMask = umask(022);
  const struct {
    const char *name;
    std::function<void()> prepare;
    const char *error; // the reason a save that fails gives, or nullptr
    std::function<void()> check;
  } cases[] = {
      {"a symbolic link: the file it leads to is replaced",
       [&] {
         QDir().mkpath(dir.path() + "/dotfiles");
         Write(real, "old");
         ASSERT_TRUE(QFile::link(real, file));
       },
       nullptr,
       [&] {
         EXPECT_TRUE(QFileInfo(file).isSymLink());
         EXPECT_EQ(Read(real), "new");
         EXPECT_EQ(Listed(Entries(dir.path() + "/dotfiles")), "Orvatide.dat");
       }},
      {"its permissions",
       [&] {
         Write(file, "old");
         chmod(QFile::encodeName(file).constData(), 0640);
       },
       nullptr,
       [&] {
         struct stat st {};
         ASSERT_EQ(stat(QFile::encodeName(file).constData(), &st), 0);
         EXPECT_EQ(st.st_mode & 07777, 0640u);
       }},
      {"a new file: the permissions the umask leaves", [] {}, nullptr,
       [&] {
         struct stat st {};
         ASSERT_EQ(stat(QFile::encodeName(file).constData(), &st), 0);
         EXPECT_EQ(st.st_mode & 07777, 0644u);
       }},
      {"a folder in its place", [&] { ASSERT_TRUE(QDir().mkpath(file)); }, "Is a directory",
       [&] { EXPECT_TRUE(QFileInfo(file).isDir()); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    QString error;
    try {
      SaveFileBytes(file, "new", "settings file");
      EXPECT_EQ(Read(file), "new");
    } catch (const EFileError &e) {
      error = e.Message();
    }
    if (c.error)
      EXPECT_TRUE(error.endsWith(QStringLiteral(":\n") + c.error)) << error.toStdString();
    else
      EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    c.check();
    EXPECT_EQ(Listed(Entries(dir.path()).filter("orvatide-save")), "");
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
  }
  umask(previousMask);
}

} // namespace
