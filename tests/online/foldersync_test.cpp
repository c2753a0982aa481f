// The flush of the folder at the end of a save, seen through an fsync of
// this program's own: every call goes on to the system's; one on a folder
// is recorded, with what the saved file's name held at that moment, and can
// be made to fail as a disk does. (A program of its own, so that no other
// test runs with this fsync.)
#include "../support/filebytes.h"
#include "online/fileerror.h"
#include "online/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// What the flushes of folders saw, and how they end.
struct TFolderFlushes {
  int Count = 0;
  ino_t Folder = 0; // the folder flushed last
  QString Watched;  // the file whose bytes are looked at
  QByteArray Seen;  // what it held at the last flush of a folder
  int FailWith = 0; // the error the flush of a folder fails with, 0 none
};

TFolderFlushes Flushes;

ino_t InodeOf(const QString &Path) {
  struct stat st {};
  return ::stat(QFile::encodeName(Path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

extern "C" int fsync(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ++Flushes.Count;
    Flushes.Folder = st.st_ino;
    Flushes.Seen = FileBytes(Flushes.Watched);
    if (Flushes.FailWith != 0) {
      errno = Flushes.FailWith;
      return -1;
    }
  }
  return int(::syscall(SYS_fsync, fd));
}

namespace {

// The folder of the file saved is flushed once, after the new file took
// the old one's place (through a link: the folder of the file it leads to).
// The disk's failure to record it fails the save with its reason, though
// the file holds the new bytes; a file system that flushes no folders is no
// failure.
TEST(FolderFlushTest, TheFolderIsFlushedOnceTheNewFileIsInPlace) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.path() + "/Orvatide.dat";
  const QString real = dir.path() + "/dotfiles/Orvatide.dat";
  const struct {
    const char *name;
    bool link;     // the file is a link to the one in dotfiles
    bool existing; // the file has old bytes
    int failWith;
    const char *error; // the reason the save fails with, or nullptr
  } cases[] = {
      {"a file replaced", false, true, 0, nullptr},
      {"a new file", false, false, 0, nullptr},
      {"through a link", true, true, 0, nullptr},
      {"an I/O error", false, true, EIO, "Input/output error"},
      {"a file system that flushes no folders", false, true, EINVAL, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/dotfiles"));
    const QString saved = c.link ? real : file;
    if (c.existing) WriteFileBytes(saved, "old");
    if (c.link) {
      ASSERT_TRUE(QFile::link(real, file));
    }
    Flushes = {};
    Flushes.Watched = saved;
    Flushes.FailWith = c.failWith;
    std::string error;
    try {
      SaveFileBytes(file, "new", "settings file");
    } catch (const EFileError &e) {
      error = e.what();
    }
    Flushes.FailWith = 0;
    EXPECT_EQ(Flushes.Count, 1);
    EXPECT_EQ(Flushes.Folder, InodeOf(QFileInfo(saved).absolutePath()));
    EXPECT_EQ(Flushes.Seen.toStdString(), "new");
    EXPECT_EQ(error, c.error ? "Cannot write the settings file \"" + file.toStdString() + "\":\n" + c.error
                             : std::string());
    EXPECT_EQ(FileBytes(saved), "new");
    EXPECT_EQ(QFileInfo(file).isSymLink(), c.link);
    EXPECT_EQ(QDir(QFileInfo(saved).absolutePath())
                  .entryList({"*.orvatide-save-*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
              QStringList());
    ASSERT_TRUE(QDir(dir.path()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(dir.path()));
  }
}

} // namespace
