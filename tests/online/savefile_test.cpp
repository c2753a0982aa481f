// Saves that replace a file in one step through a temporary file of their
// own: what a killed save left behind goes at the next save of that file,
// and nothing else in the folder does, not even files named much like it; a
// save in progress keeps its temporary file. A file reached through a link
// has its leftovers beside the file the link leads to; one that the user may
// not write stays. A save keeps what the file was: a symbolic link stays
// one (also when the file it leads to is not there yet), the permissions
// stay.
#include "online/savefile.h"
#include "../support/filebytes.h"
#include "online/fileerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <linux/capability.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QStringList Entries(const QString &folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

std::string Listed(const QStringList &names) { return names.join(' ').toStdString(); }

// While it lives, this thread is held to the permissions of files and
// folders even when run by the superuser: the capabilities that pass over
// them leave its effective set.
class THeldToPermissions {
public:
  THeldToPermissions() {
    if (geteuid() != 0) {
      FHeld = true;
      return;
    }
    if (syscall(SYS_capget, &FHeader, FSaved) != 0) return;
    __user_cap_data_struct lowered[2] = {FSaved[0], FSaved[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    FHeld = FLowered = syscall(SYS_capset, &FHeader, lowered) == 0;
  }
  ~THeldToPermissions() {
    if (FLowered) syscall(SYS_capset, &FHeader, FSaved);
  }
  THeldToPermissions(const THeldToPermissions &) = delete;
  THeldToPermissions &operator=(const THeldToPermissions &) = delete;
  bool Held() const { return FHeld; }

private:
  __user_cap_header_struct FHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct FSaved[2]{};
  bool FHeld = false;
  bool FLowered = false;
};

TEST(SaveFileTest, WhatAKilledSaveLeftGoesAtTheNextSaveAndNothingElse) {
  // The killed save runs in a copy of this process, on this folder.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "fast");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path();
  const QString store = folder + "/Orvatide.mot";
  WriteFileBytes(store, "old");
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
  for (const QString &name : users) WriteFileBytes(folder + "/" + name, name.toUtf8());
  ASSERT_TRUE(QDir(folder).mkdir("Orvatide.mot.orvatide-save-Folder"));
  ASSERT_TRUE(QFile::link(folder + "/Orvatide.mot.backup", folder + "/Orvatide.mot.orvatide-save-Link12"));

  QStringList expected = Entries(folder);
  expected.removeOne(killed);
  SaveFileBytes(store, "new", "motto file");
  EXPECT_EQ(FileBytes(store), "new");
  EXPECT_EQ(Listed(Entries(folder)), Listed(expected));
  for (const QString &name : users)
    EXPECT_EQ(FileBytes(folder + "/" + name), name.toUtf8()) << name.toStdString();

  // The save in progress goes on; its end leaves nothing behind either.
  ASSERT_TRUE(running.Commit());
  EXPECT_EQ(FileBytes(store), "running");
  expected.removeOne(runningFile);
  EXPECT_EQ(Listed(Entries(folder)), Listed(expected));
}

// Leftovers of saves that were cut short, written here as a killed save
// leaves them (no save holds them): which of them go, at the next save of a
// file or at the program's start.
TEST(SaveFileTest, TheLeftoversOfTheFileGoOthersStay) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path();
  const QString link = folder + "/Orvatide.dat";
  const QString real = folder + "/dotfiles/Orvatide.dat";
  const THeldToPermissions held;
  if (!held.Held()) GTEST_SKIP() << "the superuser's capabilities could not be lowered";
  const struct {
    const char *name;
    QString file; // the name the save or the start is given
    QString leftover;
    mode_t mode;
    bool removed;
  } cases[] = {
      {"beside the file", real, real + ".orvatide-save-Ab12Cd", 0600, true},
      {"beside the file a link leads to, through the link", link, real + ".orvatide-save-Ab12Cd", 0600, true},
      {"beside the link, named after it", link, link + ".orvatide-save-Ab12Cd", 0600, false},
      {"one the user may not write", real, real + ".orvatide-save-Ab12Cd", 0400, false},
  };
  for (const auto &c : cases) {
    for (const bool atStart : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (atStart ? ", at the start" : ", at a save"));
      ASSERT_TRUE(QDir().mkpath(folder + "/dotfiles"));
      WriteFileBytes(real, "old");
      ASSERT_TRUE(QFile::link(real, link));
      WriteFileBytes(c.leftover, "half of the new");
      ASSERT_EQ(chmod(QFile::encodeName(c.leftover).constData(), c.mode), 0);
      if (atStart)
        RemoveSaveLeftovers(c.file);
      else
        SaveFileBytes(c.file, "new", "settings file");
      EXPECT_EQ(FileBytes(real), atStart ? "old" : "new");
      EXPECT_TRUE(QFileInfo(link).isSymLink());
      EXPECT_EQ(QFileInfo::exists(c.leftover), !c.removed);
      QDir(folder).removeRecursively();
      QDir().mkpath(folder);
    }
  }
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
         WriteFileBytes(real, "old");
         ASSERT_TRUE(QFile::link(real, file));
       },
       nullptr,
       [&] {
         EXPECT_TRUE(QFileInfo(file).isSymLink());
         EXPECT_EQ(FileBytes(real), "new");
         EXPECT_EQ(Listed(Entries(dir.path() + "/dotfiles")), "Orvatide.dat");
       }},
      {"a symbolic link to no file yet: the file is made, with its folder",
       [&] { ASSERT_TRUE(QFile::link(real, file)); }, nullptr,
       [&] {
         EXPECT_TRUE(QFileInfo(file).isSymLink());
         EXPECT_EQ(FileBytes(real), "new");
         struct stat st {};
         ASSERT_EQ(lstat(QFile::encodeName(real).constData(), &st), 0);
         EXPECT_EQ(st.st_mode & 07777, 0644u);
         EXPECT_EQ(Listed(Entries(dir.path() + "/dotfiles")), "Orvatide.dat");
       }},
      {"its permissions",
       [&] {
         WriteFileBytes(file, "old");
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
      EXPECT_EQ(FileBytes(file), "new");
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

// The folder is flushed once the new file is in place; a folder that the
// user may write but not read cannot be, and the save is done all the same.
TEST(SaveFileTest, ASaveInAFolderThatMayNotBeReadIsDone) {
  const THeldToPermissions held;
  if (!held.Held()) GTEST_SKIP() << "the superuser's capabilities could not be lowered";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path() + "/drop";
  const QString file = folder + "/Orvatide.dat";
  ASSERT_TRUE(QDir().mkpath(folder));
  WriteFileBytes(file, "old");
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0300), 0);
  QString error;
  try {
    SaveFileBytes(file, "new", "settings file");
  } catch (const EFileError &e) {
    error = e.Message();
  }
  EXPECT_EQ(error.toStdString(), "");
  EXPECT_EQ(FileBytes(file), "new");
  ASSERT_EQ(chmod(QFile::encodeName(folder).constData(), 0700), 0);
  EXPECT_EQ(Listed(Entries(folder)), "Orvatide.dat");
}

} // namespace
