#pragma once
// Reading one of the user's files, and replacing it in one step: a reader
// sees the old file or the new one, never a cut one, and a write that fails
// leaves the old file exactly as it was.
//
// A file that is not there reads as no bytes. So does a symbolic link that
// leads to no file (yet), as users who keep their files in a folder of their
// own may have: the first save makes the file it leads to.
//
// The new bytes go to a temporary file in the same folder, named
//   <file name>.orvatide-save-XXXXXX   (six letters or digits)
// which is flushed to the disk (fsync) and renamed over the file once every
// byte has reached it; then the folder is flushed, so that a save reported
// done survives a power loss. Only this program gives files names of that
// form.
// While a save lives it holds a lock (flock) on its temporary file, which
// the system lets go when the process ends, however it ends: a temporary
// file of that form that no save holds was left by a save that was cut
// short (the program was killed), and is removed at the next save of the
// same file and when the program starts (RemoveSaveLeftovers); the
// temporary file of a file reached through a symbolic link lies beside the
// file the link leads to. It is locked through a handle open for writing,
// as NFS needs, so one that the user may not write stays. No other
// file in the folder is ever touched: not a user's "Orvatide.mot.backup",
// nor the "<file name>.XXXXXX" files of earlier versions, which cannot be
// told from a user's own for sure.
//
// As before: a symbolic link is followed (the file it leads to is
// replaced, or made when it is not there, with its folder); the file keeps
// its permissions, a new one gets 0666 less the umask; an existing file
// that may not be written, or a folder in its place, is not replaced. A
// write that fails names the system's reason ("No space left on device",
// "File too large").
//
// One failure comes after the new file has taken the old one's place: the
// disk's failure to record the folder (an I/O error). The save is reported
// failed then, since the new file may not survive a power loss, though the
// file now holds the new bytes. A folder that may not be read (only
// written), or a file system that does not flush folders, is no failure.
#include <QByteArray>
#include <QString>

struct stat;

class TSaveFile {
public:
  explicit TSaveFile(const QString &FileName);
  // A save that was not committed is cancelled.
  ~TSaveFile();
  TSaveFile(const TSaveFile &) = delete;
  TSaveFile &operator=(const TSaveFile &) = delete;

  // Removes what earlier saves of the file left behind, then creates the
  // temporary file. False on failure, with the reason in ErrorString().
  bool Open();
  // Appends Bytes to the temporary file. False when not every byte was
  // written; the save then fails at Commit.
  bool Write(const QByteArray &Bytes);
  // Puts the temporary file in place of the file when every byte written
  // reached the disk, and flushes the folder; otherwise removes it and
  // leaves the old file. False on failure, with the reason in ErrorString().
  bool Commit();
  // Removes the temporary file; the old file stays.
  void Cancel();

  QString ErrorString() const { return FError; }
  // The temporary file while the save is open, else empty.
  QString TemporaryFileName() const { return FHandle >= 0 ? FTemporary : QString(); }

private:
  void Fail(int Error);
  // Creates the temporary file beside the target, locked and with the
  // permissions of Old (the file replaced, or null for a new one).
  bool CreateTemporary(const struct stat *Old);

  QString FFileName;
  QString FTarget;
  QString FTemporary;
  int FHandle = -1;
  bool FFailed = false;
  QString FError;
};

// Removes the temporary files that saves of FileName (through its symbolic
// links, as a save goes) left behind when they were cut short; a save in
// progress, in this process or another, keeps its own. Never raises.
void RemoveSaveLeftovers(const QString &FileName) noexcept;

// Whether Name (a file name without folder) has the form of a temporary
// file of a save of the file named Target (without folder).
bool IsSaveTemporaryName(const QString &Name, const QString &Target);

// The bytes of FileName, through its symbolic links; none when there is no
// file there (nor a folder on the way to it). Raises EFileError when there
// is one that cannot be read (a folder in its place, say), naming the file
// as What ("settings file", "motto file", ...).
QByteArray ReadFileBytes(const QString &FileName, const QString &What);

// Replaces FileName by Bytes in one step, creating its folder (the folder of
// the file a link leads to) when missing. Raises EFileError on failure,
// naming the file as What ("settings file", "motto file", ...); the old
// file is then left as it was (but for the failure after the new file took
// its place, above).
void SaveFileBytes(const QString &FileName, const QByteArray &Bytes, const QString &What);

// The message of a file that could not be written.
QString FileWriteErrorMessage(const QString &FileName, const QString &What, const QString &Reason);
