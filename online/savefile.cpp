#include "online/savefile.h"

#include "online/fileerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString TemporaryMark = QStringLiteral(".orvatide-save-");
constexpr int RandomLength = 6;

bool IsLetterOrDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

QString RandomLetters() {
  static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString text;
  for (int i = 0; i < RandomLength; ++i)
    text += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))]);
  return text;
}

// The file a save of FileName replaces: the end of its chain of symbolic
// links, or FileName itself when the chain does not end.
QString SaveTarget(const QString &FileName) {
  QFileInfo existing(FileName);
  int depth = 128;
  while (--depth > 0 && existing.isSymLink()) existing.setFile(existing.symLinkTarget());
  return depth > 0 ? existing.filePath() : FileName;
}

bool SameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes Path when it is a regular file that no save holds. It is removed
// while this process holds its lock, and only while the name still leads
// to the file that was locked.
void RemoveIfAbandoned(const QString &Path) {
  const QByteArray path = QFile::encodeName(Path);
  struct stat before {};
  if (::lstat(path.constData(), &before) != 0 || !S_ISREG(before.st_mode)) return;
  // Opened for writing (never created nor cut): on NFS the lock is a
  // byte-range lock, which is exclusive only through such a handle. A save
  // of this user always leaves a file they may write; one they may not
  // write is not theirs to remove, and stays.
  const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {
  }, now{};
  if (::fstat(fd, &opened) == 0 && SameFile(opened, before) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::lstat(path.constData(), &now) == 0 && SameFile(now, opened))
    ::unlink(path.constData());
  ::close(fd);
}

// Writes the folder's entries to the disk, so that a new name in it
// survives a power loss: 0, or the reason it could not be done. A folder
// that cannot be opened (one the user may write but not read) and a file
// system that cannot flush folders are not failures: nothing more can be
// done for the name there. The disk's failure to record it is (an I/O
// error).
int SyncFolder(const QString &Folder) {
  const int fd = ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  int synced;
  while ((synced = ::fsync(fd)) != 0 && errno == EINTR) {
  }
  const int error = synced == 0 ? 0 : errno;
  ::close(fd);
  return error == EINVAL || error == EOPNOTSUPP || error == ENOSYS ? 0 : error;
}

} // namespace

bool IsSaveTemporaryName(const QString &Name, const QString &Target) {
  if (Target.isEmpty() || Name.size() != Target.size() + TemporaryMark.size() + RandomLength ||
      !Name.startsWith(Target) || QStringView(Name).mid(Target.size(), TemporaryMark.size()) != TemporaryMark)
    return false;
  for (const QChar c : QStringView(Name).right(RandomLength))
    if (!IsLetterOrDigit(c)) return false;
  return true;
}

void RemoveSaveLeftovers(const QString &FileName) noexcept {
  try {
    if (FileName.isEmpty()) return;
    const QFileInfo target(SaveTarget(FileName));
    const QDir folder = target.absoluteDir();
    const QString name = target.fileName();
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries)
      if (IsSaveTemporaryName(entry, name)) RemoveIfAbandoned(folder.filePath(entry));
  } catch (...) {
    // What cannot be removed now is removed at a later save.
  }
}

TSaveFile::TSaveFile(const QString &FileName) : FFileName(FileName) {}

TSaveFile::~TSaveFile() { Cancel(); }

void TSaveFile::Fail(int Error) {
  if (!FFailed) FError = qt_error_string(Error);
  FFailed = true;
}

bool TSaveFile::Open() {
  Cancel();
  FFailed = false;
  FError.clear();
  FTarget = SaveTarget(FFileName);
  RemoveSaveLeftovers(FTarget);
  const QByteArray target = QFile::encodeName(FTarget);
  struct stat old {};
  const bool exists = ::stat(target.constData(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    Fail(EISDIR);
    return false;
  }
  if (exists && ::access(target.constData(), W_OK) != 0) {
    Fail(errno);
    return false;
  }
  return CreateTemporary(exists ? &old : nullptr);
}

bool TSaveFile::CreateTemporary(const struct stat *Old) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    FTemporary = FTarget + TemporaryMark + RandomLetters();
    const QByteArray temporary = QFile::encodeName(FTemporary);
    // Private until it has the old file's permissions.
    const int fd =
        ::open(temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, Old ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      Fail(errno);
      return false;
    }
    // Held from here on. Another program's RemoveSaveLeftovers may have
    // taken the file in the instant between its creation and the lock:
    // it removes it, and another name is tried. (A file system without
    // locks holds none, and none is removed there either.)
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    struct stat mine {
    }, there{};
    if (taken || ::fstat(fd, &mine) != 0 || ::lstat(temporary.constData(), &there) != 0 ||
        !SameFile(mine, there)) {
      ::close(fd);
      continue;
    }
    if (Old) ::fchmod(fd, Old->st_mode & 07777);
    FHandle = fd;
    return true;
  }
  Fail(EEXIST);
  return false;
}

bool TSaveFile::Write(const QByteArray &Bytes) {
  if (FHandle < 0) Fail(EBADF);
  if (FFailed) return false;
  const char *data = Bytes.constData();
  qsizetype left = Bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(FHandle, data, size_t(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // Past a file size limit or the end of the disk's room the write
      // stops short, and the next one says why.
      Fail(written < 0 ? errno : EIO);
      return false;
    }
    data += written;
    left -= written;
  }
  return true;
}

bool TSaveFile::Commit() {
  if (FHandle < 0) Fail(EBADF);
  if (!FFailed) {
    int synced;
    while ((synced = ::fsync(FHandle)) != 0 && errno == EINTR) {
    }
    if (synced != 0)
      Fail(errno);
    else if (::rename(QFile::encodeName(FTemporary).constData(), QFile::encodeName(FTarget).constData()) != 0)
      Fail(errno);
    else {
      // In place: the lock goes with the last handle.
      ::close(FHandle);
      FHandle = -1;
      const int error = SyncFolder(QFileInfo(FTarget).absolutePath());
      if (error == 0) return true;
      Fail(error);
      return false;
    }
  }
  Cancel();
  return false;
}

void TSaveFile::Cancel() {
  if (FHandle < 0) return;
  // Removed while still held, so that no one else's cleaning races it.
  ::unlink(QFile::encodeName(FTemporary).constData());
  ::close(FHandle);
  FHandle = -1;
}

QString FileWriteErrorMessage(const QString &FileName, const QString &What, const QString &Reason) {
  return QStringLiteral("Cannot write the %1 \"%2\":\n%3")
      .arg(What, QDir::toNativeSeparators(FileName), Reason);
}

QByteArray ReadFileBytes(const QString &FileName, const QString &What) {
  const auto fail = [&](int Error) {
    return EFileError(QStringLiteral("Cannot read the %1 \"%2\":\n%3")
                          .arg(What, QDir::toNativeSeparators(FileName), qt_error_string(Error)));
  };
  // Opened, not asked whether it exists: a link that leads to no file is
  // there, but no file is.
  const int fd = ::open(QFile::encodeName(FileName).constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    throw fail(errno);
  }
  // A folder in its place opens, and its first read fails (EISDIR).
  QByteArray bytes;
  int error = 0;
  char buffer[65536];
  while (error == 0) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = errno;
    if (got <= 0) break;
    bytes.append(buffer, qsizetype(got));
  }
  ::close(fd);
  if (error != 0) throw fail(error);
  return bytes;
}

void SaveFileBytes(const QString &FileName, const QByteArray &Bytes, const QString &What) {
  if (FileName.isEmpty()) throw EFileError(QStringLiteral("No folder is known for the %1.").arg(What));
  // Through a link, the folder of the file it leads to.
  const QString folder = QFileInfo(SaveTarget(FileName)).absolutePath();
  if (!QDir().mkpath(folder))
    throw EFileError(QStringLiteral("Cannot create the folder \"%1\" for the %2.")
                         .arg(QDir::toNativeSeparators(folder), What));
  TSaveFile file(FileName);
  if (!file.Open() || !file.Write(Bytes) || !file.Commit())
    throw EFileError(FileWriteErrorMessage(FileName, What, file.ErrorString()));
}
