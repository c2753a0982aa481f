// The client of the web map services: a connectivity probe by one DNS
// query, the geocoding, elevation and time-zone requests with their XML
// replies, and the messages of their status words.
//
// Every call runs on the GUI thread and blocks it until the answer is in: the
// requests wait in a local event loop that takes no user input, each for at
// most the request time-out; the probe waits at most the probe time-out.
// Failures of the transport or of the reply's format (no connection, TLS,
// an HTTP status outside 2xx, a time-out, a body over MaxReplyBytes or one
// that cannot be decoded, a body that is not well-formed UTF-8 XML or is
// beyond the bounds of a reply of online/replyscan.h, a number that no place
// has) raise EGeoServiceError;
// status words that are not OK are answers, not errors. No message or
// exception text holds a request address: the API key travels in it.
#pragma once

#include "online/replyscan.h"
#include "online/webupgrade.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class QDomDocument;
class QDomElement;
class QWidget;

// Where the requests and the probe go.
struct TGeoServiceConfig {
  // Scheme, host and port of the map services, without a trailing slash;
  // the host is also the name the probe asks for.
  QString BaseURL = QStringLiteral("https://maps.googleapis.com");
  // The public DNS server that the probe asks (an IPv4 or IPv6 address).
  QString DnsServer = QStringLiteral("8.8.8.8");
  quint16 DnsPort = 53;
  // The probe's wait; 0 or less leaves it no time (it asks nothing).
  int ProbeTimeoutMs = 5000;
  // Sent as "key=" with every request when not empty; never shown or logged.
  QString ApiKey;
  // TLS settings (certificates are always verified) and the time-out of one
  // whole request.
  TNetworkSettings Network;
};

// The configuration used when none is given: the values above unless
// replaced (the program puts the API key from its settings file in).
TGeoServiceConfig DefaultGeoServiceConfig();
void SetDefaultGeoServiceConfig(const TGeoServiceConfig &Config);

// The API key kept in a settings file: key "MapApiKey" of the section
// "Orvatide". Empty when the file or the key is missing or unreadable.
QString ReadMapApiKey(const QString &IniFileName);

// A failure of a request that the caller reports; Wait() tells a request
// that ran out of its time from one that failed otherwise: the wait of
// Network that ran out (the network layer's own time-out counts as the
// request's time-out), or None.
class EGeoServiceError : public std::runtime_error {
public:
  explicit EGeoServiceError(const QString &Message, TNetworkWait Wait = TNetworkWait::None)
      : std::runtime_error(Message.toStdString()), FWait(Wait) {}
  QString Message() const { return QString::fromUtf8(what()); }
  TNetworkWait Wait() const { return FWait; }
  bool TimedOut() const { return FWait != TNetworkWait::None; }

private:
  TNetworkWait FWait;
};

// A wait as the messages name it: "a minute", "30 seconds", "1 second",
// "1500 milliseconds", "no time" (0 or less).
QString WaitText(int Milliseconds);

// Byte widths of the record fields: a longer text is cut at the last whole
// UTF-8 character within its width.
inline constexpr std::size_t AddressWidth = 100;
inline constexpr std::size_t TypeWidth = 50;
inline constexpr std::size_t CoordinateWidth = 20;
inline constexpr std::size_t ZoneTextWidth = 50;
inline constexpr std::size_t OffsetWidth = 20;

// The text cut after at most Width bytes, at a character boundary.
std::string CutUtf8(const QString &Text, std::size_t Width);

// One geocoding result (UTF-8 texts). Lat and Lng are decimal degrees
// (north and east positive) exactly as the service writes them.
struct TGCodeRec {
  std::string Address;    // formatted_address, AddressWidth
  std::string FirstType;  // the first type, TypeWidth
  std::string SecondType; // the node right after it when that is a type, TypeWidth
  std::string Lat;        // geometry/location/lat, CoordinateWidth
  std::string Lng;        // geometry/location/lng, CoordinateWidth
};
using TGCodeArray = std::vector<TGCodeRec>;

// The time-zone answer for one place; the offsets are the service's decimal
// texts of seconds (standard offset, and daylight saving at the instant),
// within their width (see TTimeZoneReply).
struct TGTimeZoneRec {
  std::string TimeZoneId;      // ZoneTextWidth
  std::string TimeZoneName;    // ZoneTextWidth
  std::string RawOffset = "0"; // OffsetWidth
  std::string DstOffset = "0"; // OffsetWidth
};

// True when the configured DNS server answers an A query for Host (class
// IN, recursion desired) with at least one record in its answer section
// within the probe time-out; false on any error, silently. The system's own
// resolver is not used.
bool CheckConnection(const QString &Host);
bool CheckConnection(const QString &Host, const TGeoServiceConfig &Config);

// The results for the address as the user typed it, in reply order, the
// first MaxGeoCodeResults of them. A status
// that is not OK shows "Location Not Found: " and the status text as a notice
// (over Parent) and gives no results.
TGCodeArray GetGeoCode(const QString &Address, QWidget *Parent = nullptr);
TGCodeArray GetGeoCode(const QString &Address, const TGeoServiceConfig &Config, QWidget *Parent = nullptr);

// The elevation in metres as the service writes it, or empty text when its
// status is not OK (nothing shown). LatLng: "lat,lng" in decimal degrees
// with full stops.
QString GetElevation(const QString &LatLng);
QString GetElevation(const QString &LatLng, const TGeoServiceConfig &Config);

// Fills Rec (first reset to its initial values) with the time zone at the
// place and instant (seconds since 1970-01-01 00:00 UTC). A status that is
// not OK shows "Time Zone Not Found: " and the status text as a notice and
// leaves Rec at its initial values.
void GetTimeZone(const QString &LatLng, TGTimeZoneRec &Rec, long double Timestamp, QWidget *Parent = nullptr);
void GetTimeZone(const QString &LatLng, TGTimeZoneRec &Rec, long double Timestamp,
                 const TGeoServiceConfig &Config, QWidget *Parent = nullptr);

// The message text of a status word, by its first letter.
QString StatusToText(const QString &Status);

// The three requests without their notices, for a caller that shows them
// itself: the reply as read (raising EGeoServiceError as above), and the
// notice that a status other than OK calls for.
struct TGeoCodeReply;
struct TTimeZoneReply;
TGeoCodeReply RequestGeoCode(const QString &Address, const TGeoServiceConfig &Config);
struct TElevationReply;
TElevationReply RequestElevation(const QString &LatLng, const TGeoServiceConfig &Config);
TTimeZoneReply RequestTimeZone(const QString &LatLng, long double Timestamp, const TGeoServiceConfig &Config);
QString GeoCodeNotice(const QString &Status);  // "Location Not Found: " and the status text
QString TimeZoneNotice(const QString &Status); // "Time Zone Not Found: " and the status text

// ---------------------------------------------------------------------------
// The pieces of the requests, for the form and the tests.

// The request addresses. The address text is percent-encoded with each blank
// as "+"; the comma after it is always there.
QString GeoCodeURL(const QString &Address, const TGeoServiceConfig &Config);
QString ElevationURL(const QString &LatLng, const TGeoServiceConfig &Config);
QString TimeZoneURL(const QString &LatLng, long double Timestamp, const TGeoServiceConfig &Config);

// Whether both coordinates of a result are numbers: finite, the latitude
// within -90..90 and the longitude within -180..180 degrees.
bool HasCoordinates(const TGCodeRec &Result);

// The "lat,lng" text of a result's coordinates, each read as a number and
// written again with a full stop and at most 12 decimals (an empty part for
// one that is no number in the sense of HasCoordinates).
QString ResultLatLng(const TGCodeRec &Result);

// The most geocoding results read from one reply; the rest are passed over.
inline constexpr std::size_t MaxGeoCodeResults = 20;

// The numbers of a place that the elevation and time-zone replies hold, read
// in every form that a number writer gives them: the lexical form of XML
// Schema's decimal and double numbers without INF and NaN, that is blanks
// around, an optional sign, digits with at most one full stop among them, an
// optional exponent ("E" or "e", an optional sign, digits); "1608.637939453125",
// "-0.012299999594688416", "9.5367431640625E-4" and " 1.98E4 " among them.
// No hexadecimal, no thousands separators, and a full stop whatever the
// user's locale. Every place on Earth has them within the bounds below: the
// value is checked, not the width of its text, and a reply that holds a text
// of another form or a value beyond them is refused.
//
// The longest text of such a number that a reply may hold, its blanks
// included; a longer one is refused unread, so that reading a number costs
// little whatever a reply holds. It has room for every text that a number
// writer makes of a 32-bit float, its exact decimal value included (that of
// the smallest has 149 decimals), and of a 64-bit float its shortest text (at
// most 24 bytes) and, for a magnitude from 10^-59 to 10^9 (every number of a
// place, and far smaller ones), its exact value. A record's field width
// (OffsetWidth) is no bound of a number's text.
inline constexpr std::size_t MaxNumberTextBytes = 256;
// Elevations in metres: the deepest sea floor lies about 10,935 m below sea
// level, the highest summit 8,849 m above it.
inline constexpr int MinElevation = -12000;
inline constexpr int MaxElevation = 9000;
// Offsets from UTC in seconds, east positive. Every time zone in use has a
// standard offset within -12..+14 hours, and so is its offset with daylight
// saving; daylight saving adds -1..+2 hours. All are whole quarter hours.
inline constexpr int OffsetStep = 900;
inline constexpr int MinZoneOffset = -12 * 3600;
inline constexpr int MaxZoneOffset = 14 * 3600;
inline constexpr int MinDstOffset = -3600;
inline constexpr int MaxDstOffset = 2 * 3600;

// Whether Metres is an elevation of a place (MinElevation..MaxElevation; not
// NaN).
bool IsPlaceElevation(long double Metres);

// The elevation in metres of an elevation text; none for a text that is no
// elevation of a place.
std::optional<long double> ElevationMetres(const QString &Text);

// The offsets of a time-zone answer in seconds. Raises EGeoServiceError when
// either, or their sum, is no offset of a place.
struct TZoneOffsets {
  int Raw = 0;
  int Dst = 0;
  int Total() const { return Raw + Dst; }
};
TZoneOffsets ZoneOffsets(const TGTimeZoneRec &Zone);

// The replies. Each raises EGeoServiceError for a body that ScanReply does
// not read to its end, and for an elevation (when there is one) or an
// offset that is no number of a place. Status: the upper-cased text of the document
// element's first status child (empty when there is none). The numbers are
// kept as they were read, beside the texts.
struct TGeoCodeReply {
  QString Status;
  TGCodeArray Results; // empty unless Status is "OK"
};
struct TElevationReply {
  QString Status;
  QString Elevation;                 // as the service wrote it; empty unless Status is "OK"
  std::optional<long double> Metres; // its value; none when Elevation is empty
};
struct TTimeZoneReply {
  QString Status;
  // Initial values unless Status is "OK". The offsets' texts are the
  // service's without the blanks around them, or their seconds written
  // again when those would be wider than OffsetWidth.
  TGTimeZoneRec Zone;
  TZoneOffsets Offsets; // the values of Zone's offsets
};
TGeoCodeReply ReadGeoCodeReply(const QByteArray &Body);
TElevationReply ReadElevationReply(const QByteArray &Body);
TTimeZoneReply ReadTimeZoneReply(const QByteArray &Body);
// The same from the document element of a reply's tree (ReadReplyDocument).
TGeoCodeReply ReadGeoCodeReply(const QDomElement &Root);
TElevationReply ReadElevationReply(const QDomElement &Root);
TTimeZoneReply ReadTimeZoneReply(const QDomElement &Root);

// The document element of a reply, its tree built in Document only when
// ScanReply read the body to its end; raises EGeoServiceError with the
// fault otherwise.
QDomElement ReadReplyDocument(const QByteArray &Body, QDomDocument &Document,
                              const TReplyLimits &Limits = {});
