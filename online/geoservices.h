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
// beyond the bounds of a reply below) raise EGeoServiceError;
// status words that are not OK are answers, not errors. No message or
// exception text holds a request address: the API key travels in it.
#pragma once

#include "online/webupgrade.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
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
// texts of seconds (standard offset, and daylight saving at the instant).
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

// The geocoding and time-zone requests without their notices, for a caller
// that shows them itself: the reply as read (raising EGeoServiceError as
// above), and the notice that a status other than OK calls for.
struct TGeoCodeReply;
struct TTimeZoneReply;
TGeoCodeReply RequestGeoCode(const QString &Address, const TGeoServiceConfig &Config);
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

// The bounds of a reply. The services send a few dozen kilobytes of UTF-8
// XML without a document type declaration or attributes: twenty places come
// to about 42 KB of 1,142 elements and 821 texts. Within these bounds,
// reading any body up to MaxReplyBytes takes a moment and a few megabytes,
// whatever its shape.
//
// The longest body fetched from the map services.
inline constexpr qint64 MaxReplyBytes = 1 << 20;
// The deepest nesting of elements that a reply may have (the document
// element is at depth 1); a deeper reply is refused before its tree is built.
inline constexpr int MaxReplyDepth = 32;
// The most nodes of a reply's tree: elements, texts (not the whitespace
// between elements, which the tree leaves out), comments and processing
// instructions.
inline constexpr qint64 MaxReplyNodes = 20000;
// The most attributes of a reply, all its tags together.
inline constexpr qint64 MaxReplyAttributes = 500;
// The most geocoding results read from one reply; the rest are passed over.
inline constexpr std::size_t MaxGeoCodeResults = 20;

// The limits a scan applies: the program's, unless a test chooses others.
struct TReplyLimits {
  int MaxDepth = MaxReplyDepth;
  qint64 MaxNodes = MaxReplyNodes;
  qint64 MaxAttributes = MaxReplyAttributes;
};

// The replies. Each raises EGeoServiceError for a body that ScanReply does
// not read to its end. Status: the upper-cased text of the document
// element's first status child (empty when there is none).
struct TGeoCodeReply {
  QString Status;
  TGCodeArray Results; // empty unless Status is "OK"
};
struct TElevationReply {
  QString Status;
  QString Elevation; // empty unless Status is "OK"
};
struct TTimeZoneReply {
  QString Status;
  TGTimeZoneRec Zone; // initial values unless Status is "OK"
};
TGeoCodeReply ReadGeoCodeReply(const QByteArray &Body);
TElevationReply ReadElevationReply(const QByteArray &Body);
TTimeZoneReply ReadTimeZoneReply(const QByteArray &Body);

// Why the pass over a reply stopped before its end.
enum class TReplyFault {
  None,              // read to its end: well-formed and within every bound
  NotUtf8,           // a byte order mark or the XML declaration names another encoding
  DocumentType,      // a document type declaration (MarkupEnd is where it starts)
  TooManyAttributes, // the attribute beyond the limit (MarkupEnd is at its "=")
  TooManyNodes,      // the node beyond the limit
  TooDeep,           // the element deeper than the limit
  NotXml,            // not well-formed (Error, Line, Column)
};

// The pass over a reply that comes before its tree is built. It stops at
// the first fault, so that its work is bounded by the limits whatever the
// body holds:
// 1. the encoding: the services send UTF-8, in which every byte of markup
//    is the character it looks like;
// 2. the bytes, before the reader reads past the XML declaration: a
//    document type declaration (outside comments, processing instructions
//    and character data) is refused before anything in it is expanded, and
//    each "=" of a start tag outside its quoted values is one more attribute
//    (the reader checks each attribute of a tag against all earlier ones,
//    so that a tag's work grows with the square of their number and cannot
//    be stopped once begun);
// 3. the reader, with the very settings of the tree (no namespace
//    processing, the same decoding), counting the nodes and the depth of the
//    elements as it meets them.
struct TReplyScan {
  TReplyFault Fault = TReplyFault::None;
  // What was read, up to and with the count that went beyond its limit.
  int Depth = 0;           // the deepest level the reader reached
  qint64 Elements = 0;     // the start tags the reader read
  qint64 Nodes = 0;        // the nodes the reader read, counted as MaxReplyNodes counts them
  qint64 Attributes = 0;   // the attributes the byte pass found
  qsizetype MarkupEnd = 0; // where the byte pass stopped (the body's size at its end)
  // Why a body within the limits could not be read to its end.
  QString Error;
  qint64 Line = 0;
  qint64 Column = 0;
};
TReplyScan ScanReply(const QByteArray &Body, const TReplyLimits &Limits = {});

// The document element of a reply, its tree built in Document only when
// ScanReply read the body to its end; raises EGeoServiceError with the
// fault otherwise.
QDomElement ReadReplyDocument(const QByteArray &Body, QDomDocument &Document,
                              const TReplyLimits &Limits = {});
