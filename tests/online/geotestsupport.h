// Shared pieces of the map service and place lookup tests: a record of the
// messages shown, the services' replies, and a configuration that points at
// the tests' own servers.
#pragma once

#include "fakedns.h"
#include "online/geoservices.h"
#include "online/onlinemessages.h"
#include "testserver.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct TShownMessage {
  TOnlineMessageKind Kind;
  QString Text;
};

// Records the messages shown while it lives, instead of showing them.
class TMessageRecorder {
public:
  TMessageRecorder() {
    FPrevious = SetOnlineMessageSink([this](QWidget *, TOnlineMessageKind Kind, const QString &Text) {
      Messages.append({Kind, Text});
    });
  }
  ~TMessageRecorder() { SetOnlineMessageSink(FPrevious); }
  TMessageRecorder(const TMessageRecorder &) = delete;
  TMessageRecorder &operator=(const TMessageRecorder &) = delete;

  QStringList Texts() const {
    QStringList Result;
    for (const TShownMessage &Message : Messages) Result.append(Message.Text);
    return Result;
  }

  QList<TShownMessage> Messages;

private:
  OnlineMessageSink FPrevious;
};

// One result element of a geocoding reply.
struct TPlace {
  QByteArray Address;
  QByteArray Lat;
  QByteArray Lng;
  QByteArrayList Types = {"locality", "political"};
};

QByteArray GeoCodeXml(const QByteArray &Status, const QList<TPlace> &Places);
QByteArray ElevationXml(const QByteArray &Status, const QByteArray &Elevation);
QByteArray TimeZoneXml(const QByteArray &Status, const QByteArray &Raw, const QByteArray &Dst,
                       const QByteArray &Id = "Europe/Rome",
                       const QByteArray &Name = "Central European Standard Time");

// The paths of the three requests (as the server sees them), without a key.
QByteArray GeoCodePath(const QByteArray &EncodedAddress);
QByteArray ElevationPath(const QByteArray &LatLng);
QByteArray TimeZonePath(const QByteArray &LatLng, const QByteArray &Timestamp);

// A configuration for the tests' HTTPS server and DNS server.
TGeoServiceConfig TestConfig(const TTestServer &Server, quint16 DnsPort, int TimeoutMs = 10000);
