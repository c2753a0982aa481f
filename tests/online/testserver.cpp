/*
 * A loopback HTTP or HTTPS server on a free port, for tests of network requests. Routes map a path
 * to a list of replies given out in turn, the last one repeating; unrouted paths get the catch-all
 * reply. Each connection is answered once, after its headers end, and each request seen is
 * recorded. While holding is on, answers wait until Release. WaitUntil drives the event loop that
 * the sockets and timers need.
 */
#include "testserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <memory>

// Usable only when the Qt build has TLS support and both the certificate and the key were loaded.
bool TTestCertificate::IsValid() const {
  return QSslSocket::supportsSsl() && !Certificate.isNull() && !Key.isNull();
}

// Made once per process by a static local; any failure leaves both members null, so IsValid is
// false. The temporary folder goes when the lambda returns, after the files are read.
const TTestCertificate &TTestCertificate::Get() {
  static const TTestCertificate Made = [] {
    TTestCertificate Result;
    QTemporaryDir Dir;
    if (!Dir.isValid()) return Result;
    const QString KeyFile = Dir.filePath(QStringLiteral("key.pem"));
    const QString CertFile = Dir.filePath(QStringLiteral("cert.pem"));
    QProcess OpenSsl;
    OpenSsl.start(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-keyout"), KeyFile, QStringLiteral("-out"), CertFile, QStringLiteral("-days"),
         QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
         QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // Waits at most 30 s; a crash or a nonzero exit leaves the result empty.
    if (!OpenSsl.waitForFinished(30000) || OpenSsl.exitStatus() != QProcess::NormalExit ||
        OpenSsl.exitCode() != 0)
      return Result;
    QFile Cert(CertFile);
    QFile Key(KeyFile);
    if (!Cert.open(QIODevice::ReadOnly) || !Key.open(QIODevice::ReadOnly)) return Result;
    Result.Certificate = QSslCertificate(Cert.readAll(), QSsl::Pem);
    Result.Key = QSslKey(Key.readAll(), QSsl::Ec, QSsl::Pem);
    return Result;
  }();
  return Made;
}

// Replaces the CA list, so a client with this configuration trusts only the test certificate.
QSslConfiguration TrustingTestCertificate() {
  QSslConfiguration Config = QSslConfiguration::defaultConfiguration();
  Config.setCaCertificates({TTestCertificate::Get().Certificate});
  return Config;
}

// Names are compared case-insensitively; the first match wins, and an absent header gives an empty
// array.
QByteArray TRequestSeen::Header(const QByteArray &Name) const {
  for (const auto &[Key, Value] : Headers)
    if (Key.toLower() == Name.toLower()) return Value;
  return {};
}

TTestServer::TTestServer(bool Tls, QObject *Parent) : QObject(Parent), FTls(Tls) {
  if (Tls) {
    auto *Server = new QSslServer(this);
    QSslConfiguration Config = QSslConfiguration::defaultConfiguration();
    Config.setLocalCertificate(TTestCertificate::Get().Certificate);
    Config.setPrivateKey(TTestCertificate::Get().Key);
    Config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
    Server->setSslConfiguration(Config);
    FServer = Server;
  } else {
    FServer = new QTcpServer(this);
  }
  connect(FServer, &QTcpServer::pendingConnectionAvailable, this, &TTestServer::Accept);
  // Port 0 lets the system pick a free port, reported by Port; a failed listen shows as
  // IsListening false.
  FServer->listen(QHostAddress::LocalHost, 0);
}

TTestServer::~TTestServer() { FServer->close(); }

bool TTestServer::IsListening() const { return FServer->isListening(); }

quint16 TTestServer::Port() const { return FServer->serverPort(); }

QString TTestServer::Url(const QString &Path) const {
  return QStringLiteral("%1://127.0.0.1:%2%3")
      .arg(FTls ? QStringLiteral("https") : QStringLiteral("http"))
      .arg(Port())
      .arg(Path);
}

// Resets the served count, so the sequence starts again from its first reply.
void TTestServer::Route(const QByteArray &Path, const QList<TReply> &Replies) {
  FRoutes[Path] = Replies;
  FServed[Path] = 0;
}

int TTestServer::RequestsFor(const QByteArray &Path) const {
  int Count = 0;
  for (const TRequestSeen &Seen : FRequests)
    if (Seen.Path == Path) ++Count;
  return Count;
}

void TTestServer::Accept() {
  // Drains every pending connection. Sockets are parented to the server so they die with it, and
  // data that came before the socket was taken is served at once.
  while (QTcpSocket *Socket = FServer->nextPendingConnection()) {
    ++FOpen;
    Socket->setParent(this);
    connect(Socket, &QTcpSocket::disconnected, this, [this, Socket] {
      --FOpen;
      Socket->deleteLater();
    });
    connect(Socket, &QTcpSocket::readyRead, this, [this, Socket] { Serve(Socket); });
    if (Socket->bytesAvailable() > 0) Serve(Socket);
  }
}

void TTestServer::Serve(QTcpSocket *Socket) {
  if (Socket->property("answered").toBool()) return;
  // Bytes gather in a socket property across readyRead calls until a blank line ends the headers;
  // a request body is never read.
  QByteArray Buffer = Socket->property("buffer").toByteArray() + Socket->readAll();
  Socket->setProperty("buffer", Buffer);
  const qsizetype End = Buffer.indexOf("\r\n\r\n");
  if (End < 0) return;
  Socket->setProperty("answered", true);

  const QList<QByteArray> Lines = Buffer.left(End).split('\n');
  const QList<QByteArray> RequestLine = Lines.value(0).trimmed().split(' ');
  TRequestSeen Seen;
  // From "GET /a?b HTTP/1.1" this gives "/a?b"; the query stays part of the route key.
  Seen.Path = RequestLine.value(1);
  for (const QByteArray &Line : Lines.mid(1)) {
    const qsizetype Colon = Line.indexOf(':');
    // Skips lines with no name before a colon.
    if (Colon <= 0) continue;
    const QByteArray Name = Line.left(Colon).trimmed();
    const QByteArray Value = Line.mid(Colon + 1).trimmed();
    Seen.Headers.append({Name, Value});
    if (Name.toLower() == "user-agent") Seen.UserAgent = Value;
  }
  FRequests.append(Seen);

  TReply Reply = FOthers;
  const auto It = FRoutes.constFind(Seen.Path);
  if (It != FRoutes.constEnd() && !It->isEmpty()) {
    int &Served = FServed[Seen.Path];
    // With two replies, the first request gets index 0, the second index 1, and the third index
    // min(2, 1) = 1 again.
    Reply = It->at(std::min<qsizetype>(Served, It->size() - 1));
    ++Served;
  }
  if (FHold) {
    FHeld.append({Socket, Reply});
    return;
  }
  Answer(Socket, Reply);
}

void TTestServer::Release() {
  FHold = false;
  // The list is copied and cleared before answering.
  const auto Held = FHeld;
  FHeld.clear();
  for (const auto &[Socket, Reply] : Held) Answer(Socket, Reply);
}

void TTestServer::Answer(QTcpSocket *Socket, const TReply &Reply) {
  if (Reply.Mode == TReply::TBody::NoAnswer) return;
  QByteArray Head = "HTTP/1.1 " + QByteArray::number(Reply.Status) + " Status\r\n";
  // Every answer ends its connection, so a client never reuses one.
  Head += "Connection: close\r\n";
  for (const auto &[Name, Value] : Reply.Headers) Head += Name + ": " + Value + "\r\n";
  QByteArray Body;
  switch (Reply.Mode) {
    case TReply::TBody::WithLength:
      Head += "Content-Length: " + QByteArray::number(Reply.Body.size()) + "\r\n";
      Body = Reply.Body;
      break;
    // The head goes out at once and the body 16 bytes every 20 ms; a 300-byte body takes 19 ticks,
    // about 380 ms, before the socket closes.
    case TReply::TBody::Trickle: {
      Head += "Content-Length: " + QByteArray::number(Reply.Body.size()) + "\r\n";
      Socket->write(Head + "\r\n");
      // A timer of the socket's own: it ends with the socket.
      auto *Timer = new QTimer(Socket);
      auto Sent = std::make_shared<qsizetype>(0);
      const QByteArray Whole = Reply.Body;
      QObject::connect(Timer, &QTimer::timeout, Socket, [Socket, Timer, Sent, Whole] {
        Socket->write(Whole.mid(*Sent, 16));
        *Sent += 16;
        if (*Sent >= Whole.size()) {
          Timer->stop();
          Socket->disconnectFromHost();
        }
      });
      Timer->start(20);
      return;
    }
    case TReply::TBody::CutShort:
    // Content-Length claims the whole body, but only half is sent; CutShort then closes, while
    // Stall leaves the connection open.
    case TReply::TBody::Stall:
      Head += "Content-Length: " + QByteArray::number(Reply.Body.size()) + "\r\n";
      Body = Reply.Body.left(Reply.Body.size() / 2);
      break;
    case TReply::TBody::Chunked:
      Head += "Transfer-Encoding: chunked\r\n";
      // Chunk sizes are hex: a 2500-byte body gives 3e8, 3e8 and 1f4, then the zero chunk.
      for (qsizetype Pos = 0; Pos < Reply.Body.size(); Pos += 1000) {
        const QByteArray Chunk = Reply.Body.mid(Pos, 1000);
        Body += QByteArray::number(Chunk.size(), 16) + "\r\n" + Chunk + "\r\n";
      }
      Body += "0\r\n\r\n";
      break;
    case TReply::TBody::NoAnswer:
      break;
  }
  Socket->write(Head + "\r\n" + Body);
  if (Reply.Mode != TReply::TBody::Stall) Socket->disconnectFromHost();
}

// Done is checked before the deadline, so a condition already true succeeds even with no time
// left. Posted deferred deletes are flushed on each pass, so sockets closed in handlers really go.
bool WaitUntil(const std::function<bool()> &Done, int Milliseconds) {
  QDeadlineTimer Deadline(Milliseconds);
  while (!Done()) {
    if (Deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(1);
  }
  return true;
}
