#pragma once
// One clock per user session. The first start holds a lock file and listens
// on a local socket beside it; a later start finds the lock held, asks the
// running clock over the socket to show its window, and ends.
//
// Both live in the user's runtime folder, named after the program and its
// settings folder, so that clocks with different settings folders do not
// meet. A lock left by a clock that crashed counts as stale as soon as its
// process is gone (no age limit: a running clock keeps its lock for days).
//
// The request is the line "Show", answered by the line "OK". A start that
// asks waits at most the deadline, never longer.
#include <QLockFile>
#include <QObject>
#include <QString>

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
    Unguarded,      // no lock could be made (no runtime folder, no rights)
  };

  // Folder: where the lock and the socket live; Name: their name.
  TSingleInstance(const QString &Folder, const QString &Name,
                  std::chrono::milliseconds Deadline = std::chrono::seconds(5), QObject *parent = nullptr);
  // The user's runtime folder and a name made of the program file's name and
  // its settings folder. Needs the application object and its name.
  explicit TSingleInstance(QObject *parent = nullptr);
  ~TSingleInstance() override;

  // Takes the lock, or asks the clock that holds it to show its window. The
  // first call decides (before the event loop runs); later ones repeat its answer.
  TStart Claim();

  QString LockFileName() const;
  QString ServerName() const;

  static QString DefaultFolder();
  static QString DefaultName();

signals:
  // A later start asked this clock to show its window.
  void ShowRequested();

private:
  TStart TryClaim();
  void Listen();
  bool AskToShow(std::chrono::milliseconds Timeout);
  void Accept();
  void Answer(QLocalSocket *Socket);

  QString FFolder;
  QString FName;
  std::chrono::milliseconds FDeadline;
  std::unique_ptr<QLockFile> FLock;
  QLocalServer *FServer = nullptr;
  bool FClaimed = false;
  TStart FStart = TStart::Unguarded;
};
