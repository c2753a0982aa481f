// A small HTTP/1.1 server on 127.0.0.1 for the tests, plain or over TLS,
// answering each path with canned replies.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QTemporaryDir>
#include <functional>

class QTcpServer;
class QTcpSocket;

struct TReply {
  enum class TBody {
    WithLength, // Content-Length and the whole body
    Chunked,    // Transfer-Encoding: chunked, no Content-Length
    CutShort,   // Content-Length of the whole body, half of it, then close
    Stall,      // Content-Length, half of the body, then nothing more
    NoAnswer,   // read the request, never answer
    Trickle,    // Content-Length, then the body 16 bytes at a time every 20 ms
  };
  int Status = 200;
  QByteArray Body;
  TBody Mode = TBody::WithLength;
  QList<QPair<QByteArray, QByteArray>> Headers;

  static TReply Ok(const QByteArray &Body) { return TReply{200, Body, TBody::WithLength, {}}; }
  static TReply Code(int Status) { return TReply{Status, "status page\n", TBody::WithLength, {}}; }
  static TReply Redirect(int Status, const QByteArray &Location) {
    TReply R{Status, {}, TBody::WithLength, {}};
    R.Headers.append({"Location", Location});
    return R;
  }
  static TReply Hang() { return TReply{200, {}, TBody::NoAnswer, {}}; }
};

struct TRequestSeen {
  QByteArray Path;
  QByteArray UserAgent;
  QList<QPair<QByteArray, QByteArray>> Headers;    // as sent, names as written
  QByteArray Header(const QByteArray &Name) const; // the first, any letter case
};

// A certificate for 127.0.0.1 made for this test run with the openssl
// command; IsValid() is false when it could not be made or Qt has no TLS.
struct TTestCertificate {
  QSslCertificate Certificate;
  QSslKey Key;
  bool IsValid() const;
  static const TTestCertificate &Get();
};

// Client settings that trust exactly the test certificate.
QSslConfiguration TrustingTestCertificate();

class TTestServer : public QObject {
  Q_OBJECT
public:
  explicit TTestServer(bool Tls = false, QObject *Parent = nullptr);
  ~TTestServer() override;

  bool IsListening() const;
  quint16 Port() const;
  QString Url(const QString &Path) const;

  // Replies for a path, served in turn; the last one repeats.
  void Route(const QByteArray &Path, const QList<TReply> &Replies);
  void Route(const QByteArray &Path, const TReply &Reply) { Route(Path, QList<TReply>{Reply}); }
  // The reply for every path without a route of its own (404 unless set).
  void RouteOthers(const TReply &Reply) { FOthers = Reply; }

  // Requests whose reply is held back until Release().
  void HoldAnswers(bool Hold) { FHold = Hold; }
  void Release();

  const QList<TRequestSeen> &Requests() const { return FRequests; }
  int RequestsFor(const QByteArray &Path) const;
  int OpenConnections() const { return FOpen; }

private:
  void Accept();
  void Serve(QTcpSocket *Socket);
  void Answer(QTcpSocket *Socket, const TReply &Reply);

  QTcpServer *FServer = nullptr;
  bool FTls = false;
  QHash<QByteArray, QList<TReply>> FRoutes;
  QHash<QByteArray, int> FServed;
  QList<TRequestSeen> FRequests;
  QList<QPair<QTcpSocket *, TReply>> FHeld;
  TReply FOthers = TReply::Code(404);
  bool FHold = false;
  int FOpen = 0;
};

// Runs the event loop until Done() or the time is up.
bool WaitUntil(const std::function<bool()> &Done, int Milliseconds = 10000);
