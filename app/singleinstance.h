#pragma once
// One clock per user session. The first start holds a lock file and listens
// on a local socket beside it; a later start finds the lock held, asks the
// running clock over the socket to show its window, and ends.
//
// Both live in the user's runtime folder, named after the program and its
// settings folder, so that clocks with different settings folders do not
// meet. Where the runtime folder cannot hold the lock (none is known, or it
// cannot be written), they go into the settings folder, which the clock
// writes anyway (it is made for the lock when missing); only when no lock
// can be made there either does the clock run unguarded. A socket's path
// that is too long for a socket address (a deep settings folder) is
// replaced by one in the temporary folder, named after the user and a hash
// of the long path. A lock left by a clock that crashed counts as stale as
// soon as its process is gone (no age limit: a running clock keeps its lock
// for days).
//
// The request is the line "Show", answered by the line "OK". A start that
// asks waits at most the deadline, never longer.
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

class TSingleInstance : public QObject {
  Q_OBJECT

public:
  enum class TStart {
    First,          // this is the session's clock
    AlreadyRunning, // another clock runs: it was asked to show its window
    Unguarded,      // no lock could be made in any of the folders
  };

  // Folders: where the lock and the socket may live, in order: the first
  // that can hold the lock is used (the starts of one session see the same
  // folders, and so meet in the same one). Name: their name.
  TSingleInstance(const QStringList &Folders, const QString &Name,
                  std::chrono::milliseconds Deadline = std::chrono::seconds(5), QObject *parent = nullptr);
  // The default folders and a name made of the program file's name and its
  // settings folder. Needs the application object and its name.
  explicit TSingleInstance(QObject *parent = nullptr);
  ~TSingleInstance() override;

  // Takes the lock, or asks the clock that holds it to show its window. The
  // first call decides (before the event loop runs); later ones repeat its answer.
  TStart Claim();

  // Gives up the lock and the socket (both files go): a later start is the
  // session's clock at once. The destructor does it too; the program calls
  // it when it ends without running its destructors (see program.cpp).
  void Release();

  // The lock and the socket of the folder in use: once claimed, the one
  // that held the lock or found it held; before, the first.
  QString LockFileName() const;
  QString ServerName() const;

  // The user's runtime folder (empty when none is known), then the settings folder.
  static QStringList DefaultFolders();
  static QString DefaultName();
  // The socket beside the lock in Folder, or in the temporary folder when
  // that path is too long for a socket's address.
  static QString ServerNameIn(const QString &Folder, const QString &Name);

signals:
  // A later start asked this clock to show its window.
  void ShowRequested();

private:
  TStart TryClaim();
  TStart TryClaimIn(const QString &Folder);
  void Listen();
  bool AskToShow(std::chrono::milliseconds Timeout);
  void Accept();
  void Answer(QLocalSocket *Socket);

  QStringList FFolders;
  QString FFolder; // in use
  QString FName;
  std::chrono::milliseconds FDeadline;
  std::unique_ptr<QLockFile> FLock;
  QLocalServer *FServer = nullptr;
  bool FClaimed = false;
  TStart FStart = TStart::Unguarded;
};
