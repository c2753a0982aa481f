#include "app/singleinstance.h"

#include "app/persistentform.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace {

const QByteArray ShowRequest = QByteArrayLiteral("Show\n");
const QByteArray ShowAnswer = QByteArrayLiteral("OK\n");
// A request longer than this is not ours.
constexpr qint64 MaxLine = 64;
// The longest path Qt takes for a socket: the 108 bytes of a socket's
// address less its closing zero and one more.
constexpr qsizetype MaxSocketPath = 106;

int Msecs(const QDeadlineTimer &Deadline) { return int(qMax<qint64>(0, Deadline.remainingTime())); }

} // namespace

TSingleInstance::TSingleInstance(const QStringList &Folders, const QString &Name,
                                 std::chrono::milliseconds Deadline, QObject *parent)
    : QObject(parent), FFolders(Folders), FFolder(Folders.value(0)), FName(Name), FDeadline(Deadline) {}

TSingleInstance::TSingleInstance(QObject *parent) : TSingleInstance(DefaultFolders(), DefaultName()) {
  setParent(parent);
}

TSingleInstance::~TSingleInstance() { Release(); }

void TSingleInstance::Release() {
  // The server first: a later start that finds the lock free does not meet
  // a socket that still answers.
  if (FServer) FServer->close();
  FLock.reset();
}

QStringList TSingleInstance::DefaultFolders() {
  return {QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), SettingsFolder()};
}

QString TSingleInstance::DefaultName() {
  // The settings folder's path can be long; a socket's path may not be.
  const QByteArray hash =
      QCryptographicHash::hash(QDir::cleanPath(SettingsFolder()).toUtf8(), QCryptographicHash::Sha256)
          .toHex()
          .left(16);
  return ProgramFileBaseName() + QLatin1Char('-') + QString::fromLatin1(hash);
}

QString TSingleInstance::LockFileName() const {
  return FFolder + QLatin1Char('/') + FName + QStringLiteral(".lock");
}

QString TSingleInstance::ServerName() const { return ServerNameIn(FFolder, FName); }

QString TSingleInstance::ServerNameIn(const QString &Folder, const QString &Name) {
  const QString beside = Folder + QLatin1Char('/') + Name + QStringLiteral(".socket");
  if (QFile::encodeName(beside).size() <= MaxSocketPath) return beside;
  // Only the user may connect to it (UserAccessOption), and the user's id
  // keeps it apart from other users' sockets there.
  const QByteArray hash =
      QCryptographicHash::hash(QFile::encodeName(beside), QCryptographicHash::Sha256).toHex().left(16);
  return QDir::tempPath() +
         QStringLiteral("/orvatide-%1-%2.socket").arg(QString::number(geteuid()), QString::fromLatin1(hash));
}

TSingleInstance::TStart TSingleInstance::Claim() {
  if (!FClaimed) {
    FStart = TryClaim();
    FClaimed = true;
  }
  return FStart;
}

TSingleInstance::TStart TSingleInstance::TryClaim() {
  for (const QString &folder : FFolders) {
    const TStart start = TryClaimIn(folder);
    if (start != TStart::Unguarded) return start;
    FLock.reset();
  }
  FFolder = FFolders.value(0);
  return TStart::Unguarded;
}

TSingleInstance::TStart TSingleInstance::TryClaimIn(const QString &Folder) {
  FFolder = Folder;
  if (FFolder.isEmpty() || !QDir::isAbsolutePath(FFolder) || !QDir().mkpath(FFolder))
    return TStart::Unguarded;
  FLock = std::make_unique<QLockFile>(LockFileName());
  // Stale only when its process has gone, however old it is.
  FLock->setStaleLockTime(0);
  const QDeadlineTimer deadline(FDeadline);
  for (;;) {
    if (FLock->tryLock(0)) {
      Listen();
      return TStart::First;
    }
    if (FLock->error() != QLockFile::LockFailedError) return TStart::Unguarded;
    // Another clock holds the lock. It may not listen yet, or be ending:
    // keep trying both until the deadline.
    if (AskToShow(std::chrono::milliseconds(Msecs(deadline))) || deadline.hasExpired())
      return TStart::AlreadyRunning;
    QThread::msleep(quint32(qMin(20, Msecs(deadline))));
  }
}

void TSingleInstance::Listen() {
  FServer = new QLocalServer(this);
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket file left by a clock that crashed; the lock says it is not in use.
  QLocalServer::removeServer(ServerName());
  // Should it fail, this is still the only clock; a later start cannot
  // reach it and ends at its deadline.
  if (FServer->listen(ServerName()))
    connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
}

bool TSingleInstance::AskToShow(std::chrono::milliseconds Timeout) {
  const QDeadlineTimer deadline(Timeout);
  QLocalSocket socket;
  socket.connectToServer(ServerName());
  if (!socket.waitForConnected(Msecs(deadline))) return false;
  socket.write(ShowRequest);
  if (!socket.waitForBytesWritten(Msecs(deadline)) && socket.bytesToWrite() > 0) return false;
  QByteArray answer;
  while (!answer.endsWith('\n') && answer.size() < MaxLine) {
    if (!socket.bytesAvailable() && !socket.waitForReadyRead(Msecs(deadline))) break;
    answer += socket.read(MaxLine - answer.size());
  }
  // The request was delivered; a clock too busy to answer in time still shows
  // its window when it gets to it.
  return true;
}

void TSingleInstance::Accept() {
  while (QLocalSocket *socket = FServer->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Answer(socket); });
    // A caller that never says anything is not kept.
    QTimer::singleShot(FDeadline, socket, [socket] { socket->abort(); });
    if (socket->bytesAvailable()) Answer(socket);
  }
}

void TSingleInstance::Answer(QLocalSocket *Socket) {
  if (!Socket->canReadLine()) {
    if (Socket->bytesAvailable() >= MaxLine) Socket->abort();
    return;
  }
  const QByteArray line = Socket->readLine(MaxLine + 1);
  if (line == ShowRequest) {
    Socket->write(ShowAnswer);
    emit ShowRequested();
  }
  Socket->disconnectFromServer();
}
