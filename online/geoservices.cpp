#include "online/geoservices.h"

#include "online/downloadjob.h"
#include "online/fileerror.h"
#include "online/inifile.h"
#include "online/onlinemessages.h"
#include "online/quotedtext.h"
#include "online/sharedvalue.h"

#include "angleformats.h"
#include "numberformat.h"

#include <QDomDocument>
#include <QDomElement>
#include <QUrl>

#include <cmath>
#include <optional>
#include <string_view>

namespace {

TSharedValue<TGeoServiceConfig> &CurrentConfig() {
  // Holds the values written in TGeoServiceConfig until replaced.
  static TSharedValue<TGeoServiceConfig> Config;
  return Config;
}

using THeaders = QList<QPair<QByteArray, QByteArray>>;

// The headers every request sends, the character-set pair of the geocoding
// request included when asked for.
THeaders RequestHeaders(bool WithCharset) {
  THeaders Headers;
  Headers.emplaceBack(QByteArray("Accept"),
                      QByteArray("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
  Headers.emplaceBack(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
  if (WithCharset) {
    Headers.emplaceBack(QByteArray("Accept-Charset"), QByteArray("UTF-8"));
    Headers.emplaceBack(QByteArray("Content-Encoding"), QByteArray("UTF-8"));
  }
  Headers.emplaceBack(QByteArray("User-Agent"), QByteArray("Mozilla/5.0 (Windows; U; Windows NT 6.1; en-US) "
                                                           "AppleWebKit/534.10 (KHTML, like Gecko) "
                                                           "Chrome/8.0.552.224 Safari/534.10"));
  return Headers;
}

QString TimedOutText(int LimitMs) {
  return QStringLiteral("The map service did not answer in time (it had %1).").arg(WaitText(LimitMs));
}

// One GET; the body of its 2xx reply. The messages name no address.
QByteArray Fetch(const QString &URL, bool WithCharset, const TGeoServiceConfig &Config) {
  TDownloadJob Job(TDownloadJob::TMode::Fetch, URL, QString(), Config.Network);
  Job.SetRequestHeaders(RequestHeaders(WithCharset));
  Job.SetMaxRedirects(15);
  Job.SetMaxBytes(MaxReplyBytes);
  if (Job.Run()) return Job.Body();
  switch (Job.Failure()) {
    case TDownloadJob::TFailure::Address:
      throw EGeoServiceError(QStringLiteral("The address of the map service is not valid."));
    case TDownloadJob::TFailure::TimedOut: {
      // Named by the wait that ran out, which the caller may have cut; the
      // network layer's own time-out counts as the request's.
      const TNetworkWait Wait = Job.ExpiredWait();
      if (Wait == TNetworkWait::None)
        throw EGeoServiceError(QStringLiteral("The map service did not answer in time."),
                               TNetworkWait::TimeOut);
      throw EGeoServiceError(
          TimedOutText(Wait == TNetworkWait::Deadline ? Config.Network.DeadlineMs : Config.Network.TimeoutMs),
          Wait);
    }
    case TDownloadJob::TFailure::Tls:
      throw EGeoServiceError(QStringLiteral("The secure connection to the map service could not be made."));
    case TDownloadJob::TFailure::Status:
      throw EGeoServiceError(
          QStringLiteral("The map service answered with the status %1.").arg(Job.HttpStatus()));
    case TDownloadJob::TFailure::TooLarge:
      throw EGeoServiceError(QStringLiteral("The reply of the map service is too large."));
    case TDownloadJob::TFailure::Unreadable:
      throw EGeoServiceError(QStringLiteral("The reply of the map service could not be read."));
    default:
      throw EGeoServiceError(QStringLiteral("The map service could not be reached."));
  }
}

// The reader's words repeat what the reply wrote: the message quotes them.
[[noreturn]] void RefuseMalformed(const QString &Error, qint64 Line, qint64 Column) {
  throw EGeoServiceError(QStringLiteral("The reply of the map service is not XML "
                                        "(line %1, column %2: %3).")
                             .arg(Line)
                             .arg(Column)
                             .arg(QuoteOutsideText(Error)));
}

[[noreturn]] void Refuse(const TReplyScan &Scan, const TReplyLimits &Limits) {
  switch (Scan.Fault) {
    case TReplyFault::NotUtf8:
      throw EGeoServiceError(QStringLiteral("The reply of the map service is not in UTF-8."));
    case TReplyFault::DocumentType:
      throw EGeoServiceError(QStringLiteral("The reply of the map service has a document type declaration."));
    case TReplyFault::TooManyAttributes:
      throw EGeoServiceError(QStringLiteral("The reply of the map service has more than %1 attributes.")
                                 .arg(Limits.MaxAttributes));
    case TReplyFault::TooManyNodes:
      throw EGeoServiceError(
          QStringLiteral("The reply of the map service has more than %1 elements, texts and comments.")
              .arg(Limits.MaxNodes));
    case TReplyFault::TooDeep:
      throw EGeoServiceError(
          QStringLiteral("The reply of the map service is nested more than %1 levels deep.")
              .arg(Limits.MaxDepth));
    default:
      RefuseMalformed(Scan.Error, Scan.Line, Scan.Column);
  }
}

// The text content of a node: all text inside it, without markup.
QString TextOf(const QDomNode &Node) {
  if (Node.isElement()) return Node.toElement().text();
  if (Node.isCharacterData()) return Node.nodeValue();
  return {};
}

QString TextOfChild(const QDomNode &Parent, const QString &Name) {
  return TextOf(Parent.firstChildElement(Name));
}

QString StatusOf(const QDomElement &Root) { return TextOfChild(Root, QStringLiteral("status")).toUpper(); }

bool IsOk(const QString &Status) { return Status == QLatin1String("OK"); }

// A query value: percent-encoded UTF-8 (commas may stay as they are), each
// blank a "+" when asked for.
QString QueryValue(const QString &Text, bool KeepCommas, bool BlanksAsPlus) {
  QByteArray Keep;
  if (KeepCommas) Keep += ',';
  if (BlanksAsPlus) Keep += ' ';
  QByteArray Encoded = QUrl::toPercentEncoding(Text, Keep);
  if (BlanksAsPlus) Encoded.replace(' ', '+');
  return QString::fromLatin1(Encoded);
}

QString KeyPart(const TGeoServiceConfig &Config) {
  return Config.ApiKey.isEmpty() ? QString()
                                 : QStringLiteral("&key=") + QueryValue(Config.ApiKey, false, false);
}

// A coordinate of a result in decimal degrees: a finite number within
// -Limit..Limit, else none.
std::optional<long double> Coordinate(const std::string &Text, long double Limit) {
  const auto Value = NumberFormat::TextToExtended(Text, NumberFormat::ServiceDecimalSeparator);
  if (!Value || !std::isfinite(*Value) || *Value < -Limit || *Value > Limit) return std::nullopt;
  return Value;
}

// The coordinate for a request, to 12 decimals at most (well below a
// millimetre), so that the text stays short whatever the reply wrote.
QString CoordinatePart(const std::string &Text, long double Limit) {
  const auto Value = Coordinate(Text, Limit);
  if (!Value) return {};
  // Adding zero turns a negative zero into zero.
  const long double Rounded = std::nearbyint(*Value * 1e12L) / 1e12L + 0.0L;
  return QString::fromStdString(NumberFormat::FormatShortest(Rounded, '.'));
}

// A number of a place in any form that a number writer gives it (see
// MaxNumberTextBytes); none for a text of any other form, or one too long to
// be one.
std::optional<long double> PlaceNumber(std::string_view Text) {
  if (Text.size() > MaxNumberTextBytes) return std::nullopt;
  const auto Value = NumberFormat::TextToExtended(Text, NumberFormat::ServiceDecimalSeparator);
  if (!Value || !std::isfinite(*Value)) return std::nullopt;
  return Value;
}

// An offset in seconds within Min..Max, in whole quarter hours; none for any
// other text.
std::optional<int> PlaceOffset(std::string_view Text, int Min, int Max) {
  const auto Value = PlaceNumber(Text);
  if (!Value || *Value < Min || *Value > Max) return std::nullopt;
  const int Seconds = static_cast<int>(*Value);
  if (Seconds != *Value || Seconds % OffsetStep != 0) return std::nullopt;
  return Seconds;
}

// The record's text of an offset that was read as Seconds: the service's
// text without the blanks around it, or, when that is wider than
// OffsetWidth, the seconds written again (a number cut at the width would be
// another).
std::string OffsetField(const std::string &Text, int Seconds) {
  std::string_view Trimmed = Text;
  const auto Blank = [](char C) { return static_cast<unsigned char>(C) <= ' '; };
  while (!Trimmed.empty() && Blank(Trimmed.front())) Trimmed.remove_prefix(1);
  while (!Trimmed.empty() && Blank(Trimmed.back())) Trimmed.remove_suffix(1);
  if (Trimmed.size() <= OffsetWidth) return std::string(Trimmed);
  return std::to_string(Seconds);
}

// The bounds of an offset as the grid shows them: "from -12:00 to +14:00".
QString OffsetBounds(int Min, int Max) {
  return QStringLiteral("from %1 to %2")
      .arg(QString::fromStdString(AngleFormats::SecondsToOffsetText(Min)),
           QString::fromStdString(AngleFormats::SecondsToOffsetText(Max)));
}

} // namespace

TGeoServiceConfig DefaultGeoServiceConfig() { return CurrentConfig().Get(); }

void SetDefaultGeoServiceConfig(const TGeoServiceConfig &Config) { CurrentConfig().Set(Config); }

QString ReadMapApiKey(const QString &IniFileName) {
  if (IniFileName.isEmpty()) return {};
  try {
    const TIniFile Ini(IniFileName);
    return Ini.ReadString(QStringLiteral("Orvatide"), QStringLiteral("MapApiKey"), QString()).trimmed();
  } catch (const EFileError &) {
    // The program reports an unreadable settings file where it reads its
    // settings; the lookup then runs without a key.
    return {};
  }
}

std::string CutUtf8(const QString &Text, std::size_t Width) {
  std::string Bytes = Text.toStdString();
  if (Bytes.size() <= Width) return Bytes;
  std::size_t End = Width;
  // Back over continuation bytes to the start of the character that the
  // width cuts, unless the width ends exactly after a whole one.
  while (End > 0 && (static_cast<unsigned char>(Bytes[End]) & 0xC0) == 0x80) --End;
  Bytes.resize(End);
  return Bytes;
}

QString WaitText(int Milliseconds) {
  if (Milliseconds <= 0) return QStringLiteral("no time");
  if (Milliseconds == 60000) return QStringLiteral("a minute");
  if (Milliseconds % 60000 == 0) return QStringLiteral("%1 minutes").arg(Milliseconds / 60000);
  if (Milliseconds == 1000) return QStringLiteral("1 second");
  if (Milliseconds % 1000 == 0) return QStringLiteral("%1 seconds").arg(Milliseconds / 1000);
  return QStringLiteral("%1 milliseconds").arg(Milliseconds);
}

QString StatusToText(const QString &Status) {
  const QChar First = Status.isEmpty() ? QChar() : Status.front().toUpper();
  switch (First.unicode()) {
    case 'I':
      return QStringLiteral("Invalid request");
    case 'O':
      return QStringLiteral("Quota has exceeded");
    case 'R':
      return QStringLiteral("Request Denied");
    case 'Z':
      return QStringLiteral("No results");
    default:
      return QStringLiteral("Unknown error");
  }
}

QString GeoCodeURL(const QString &Address, const TGeoServiceConfig &Config) {
  return Config.BaseURL + QStringLiteral("/maps/api/geocode/xml?address=") + QueryValue(Address, true, true) +
         QStringLiteral(",&language=EN&sensor=false") + KeyPart(Config);
}

QString ElevationURL(const QString &LatLng, const TGeoServiceConfig &Config) {
  return Config.BaseURL + QStringLiteral("/maps/api/elevation/xml?locations=") +
         QueryValue(LatLng, true, false) + QStringLiteral("&sensor=false") + KeyPart(Config);
}

QString TimeZoneURL(const QString &LatLng, long double Timestamp, const TGeoServiceConfig &Config) {
  std::string Stamp = NumberFormat::FormatFixed(Timestamp, 3, '.');
  if (Stamp.empty()) Stamp = "0.000";
  return Config.BaseURL + QStringLiteral("/maps/api/timezone/xml?location=") +
         QueryValue(LatLng, true, false) + QStringLiteral("&timestamp=") + QString::fromStdString(Stamp) +
         QStringLiteral("&language=EN&sensor=false") + KeyPart(Config);
}

bool IsPlaceElevation(long double Metres) { return Metres >= MinElevation && Metres <= MaxElevation; }

std::optional<long double> ElevationMetres(const QString &Text) {
  // A text of more characters has more bytes still.
  if (static_cast<std::size_t>(Text.size()) > MaxNumberTextBytes) return std::nullopt;
  const auto Value = PlaceNumber(Text.toStdString());
  if (!Value || !IsPlaceElevation(*Value)) return std::nullopt;
  return Value;
}

TZoneOffsets ZoneOffsets(const TGTimeZoneRec &Zone) {
  const auto Raw = PlaceOffset(Zone.RawOffset, MinZoneOffset, MaxZoneOffset);
  if (!Raw)
    throw EGeoServiceError(QStringLiteral("The reply of the map service holds a standard time offset that no "
                                          "place has (not a whole number of quarter hours %1).")
                               .arg(OffsetBounds(MinZoneOffset, MaxZoneOffset)));
  const auto Dst = PlaceOffset(Zone.DstOffset, MinDstOffset, MaxDstOffset);
  if (!Dst)
    throw EGeoServiceError(
        QStringLiteral("The reply of the map service holds a daylight-saving offset that no "
                       "place has (not a whole number of quarter hours %1).")
            .arg(OffsetBounds(MinDstOffset, MaxDstOffset)));
  const TZoneOffsets Offsets{*Raw, *Dst};
  if (Offsets.Total() < MinZoneOffset || Offsets.Total() > MaxZoneOffset)
    throw EGeoServiceError(
        QStringLiteral("The reply of the map service holds time offsets whose sum no place has (not %1).")
            .arg(OffsetBounds(MinZoneOffset, MaxZoneOffset)));
  return Offsets;
}

bool HasCoordinates(const TGCodeRec &Result) {
  return Coordinate(Result.Lat, 90.0L) && Coordinate(Result.Lng, 180.0L);
}

QString ResultLatLng(const TGCodeRec &Result) {
  const std::string Lat = CoordinatePart(Result.Lat, 90.0L).toStdString();
  const std::string Lng = CoordinatePart(Result.Lng, 180.0L).toStdString();
  return QString::fromStdString(AngleFormats::JoinLatLng(Lat, Lng));
}

// The tree is built only from a body that the scan read to its end: the
// tree of a deeply nested body would take time that grows with the square of
// its depth, and one of many small nodes memory far beyond the body's size.
QDomElement ReadReplyDocument(const QByteArray &Body, QDomDocument &Document, const TReplyLimits &Limits) {
  const TReplyScan Scan = ScanReply(Body, Limits);
  if (Scan.Fault != TReplyFault::None) Refuse(Scan, Limits);
  TReplyReader Reader(Body);
  QString Error;
  int Line = 0;
  int Column = 0;
  if (!Document.setContent(&Reader, Reader.namespaceProcessing(), &Error, &Line, &Column))
    RefuseMalformed(Error, Line, Column);
  return Document.documentElement();
}

TGeoCodeReply ReadGeoCodeReply(const QByteArray &Body) {
  QDomDocument Document;
  return ReadGeoCodeReply(ReadReplyDocument(Body, Document));
}

TGeoCodeReply ReadGeoCodeReply(const QDomElement &Root) {
  TGeoCodeReply Reply;
  Reply.Status = StatusOf(Root);
  if (!IsOk(Reply.Status)) return Reply;
  for (QDomNode Node = Root.firstChild(); !Node.isNull(); Node = Node.nextSibling()) {
    if (Node.nodeName() != QLatin1String("result")) continue;
    if (Reply.Results.size() == MaxGeoCodeResults) break;
    TGCodeRec &Rec = Reply.Results.emplace_back();
    const QDomElement FirstType = Node.firstChildElement(QStringLiteral("type"));
    if (!FirstType.isNull()) {
      Rec.FirstType = CutUtf8(TextOf(FirstType), TypeWidth);
      const QDomNode Next = FirstType.nextSibling();
      if (!Next.isNull() && Next.nodeName() == QLatin1String("type"))
        Rec.SecondType = CutUtf8(TextOf(Next), TypeWidth);
    }
    const QDomElement Address = Node.firstChildElement(QStringLiteral("formatted_address"));
    if (!Address.isNull()) Rec.Address = CutUtf8(TextOf(Address), AddressWidth);
    const QDomElement Geometry = Node.firstChildElement(QStringLiteral("geometry"));
    if (!Geometry.isNull()) {
      const QDomElement Location = Geometry.firstChildElement(QStringLiteral("location"));
      Rec.Lat = CutUtf8(TextOfChild(Location, QStringLiteral("lat")), CoordinateWidth);
      Rec.Lng = CutUtf8(TextOfChild(Location, QStringLiteral("lng")), CoordinateWidth);
    }
  }
  return Reply;
}

TElevationReply ReadElevationReply(const QByteArray &Body) {
  QDomDocument Document;
  return ReadElevationReply(ReadReplyDocument(Body, Document));
}

TElevationReply ReadElevationReply(const QDomElement &Root) {
  TElevationReply Reply;
  Reply.Status = StatusOf(Root);
  if (!IsOk(Reply.Status)) return Reply;
  const QString Text =
      TextOfChild(Root.firstChildElement(QStringLiteral("result")), QStringLiteral("elevation"));
  if (Text.isEmpty()) return Reply;
  Reply.Metres = ElevationMetres(Text);
  if (!Reply.Metres)
    throw EGeoServiceError(QStringLiteral("The reply of the map service holds an elevation that no place has "
                                          "(not a number of metres from %1 to %2).")
                               .arg(MinElevation)
                               .arg(MaxElevation));
  Reply.Elevation = Text;
  return Reply;
}

TTimeZoneReply ReadTimeZoneReply(const QByteArray &Body) {
  QDomDocument Document;
  return ReadTimeZoneReply(ReadReplyDocument(Body, Document));
}

TTimeZoneReply ReadTimeZoneReply(const QDomElement &Root) {
  TTimeZoneReply Reply;
  Reply.Status = StatusOf(Root);
  if (!IsOk(Reply.Status)) return Reply;
  // A missing element leaves its field at the initial value. The offsets
  // are taken whole and read, then kept within their width.
  auto Read = [&Root](const char *Name, std::string &Field, std::size_t Width) {
    const QDomElement Element = Root.firstChildElement(QLatin1String(Name));
    if (!Element.isNull()) Field = CutUtf8(TextOf(Element), Width);
  };
  constexpr std::size_t Whole = std::string::npos;
  Read("dst_offset", Reply.Zone.DstOffset, Whole);
  Read("time_zone_id", Reply.Zone.TimeZoneId, ZoneTextWidth);
  Read("time_zone_name", Reply.Zone.TimeZoneName, ZoneTextWidth);
  Read("raw_offset", Reply.Zone.RawOffset, Whole);
  Reply.Offsets = ZoneOffsets(Reply.Zone);
  Reply.Zone.RawOffset = OffsetField(Reply.Zone.RawOffset, Reply.Offsets.Raw);
  Reply.Zone.DstOffset = OffsetField(Reply.Zone.DstOffset, Reply.Offsets.Dst);
  return Reply;
}

TGCodeArray GetGeoCode(const QString &Address, QWidget *Parent) {
  return GetGeoCode(Address, DefaultGeoServiceConfig(), Parent);
}

TGeoCodeReply RequestGeoCode(const QString &Address, const TGeoServiceConfig &Config) {
  return ReadGeoCodeReply(Fetch(GeoCodeURL(Address, Config), true, Config));
}

QString GeoCodeNotice(const QString &Status) {
  return QStringLiteral("Location Not Found: ") + StatusToText(Status);
}

TGCodeArray GetGeoCode(const QString &Address, const TGeoServiceConfig &Config, QWidget *Parent) {
  TGeoCodeReply Reply = RequestGeoCode(Address, Config);
  if (!IsOk(Reply.Status)) ShowOnlineMessage(Parent, TOnlineMessageKind::Notice, GeoCodeNotice(Reply.Status));
  return std::move(Reply.Results);
}

QString GetElevation(const QString &LatLng) { return GetElevation(LatLng, DefaultGeoServiceConfig()); }

QString GetElevation(const QString &LatLng, const TGeoServiceConfig &Config) {
  return RequestElevation(LatLng, Config).Elevation;
}

TElevationReply RequestElevation(const QString &LatLng, const TGeoServiceConfig &Config) {
  return ReadElevationReply(Fetch(ElevationURL(LatLng, Config), false, Config));
}

void GetTimeZone(const QString &LatLng, TGTimeZoneRec &Rec, long double Timestamp, QWidget *Parent) {
  GetTimeZone(LatLng, Rec, Timestamp, DefaultGeoServiceConfig(), Parent);
}

TTimeZoneReply RequestTimeZone(const QString &LatLng, long double Timestamp,
                               const TGeoServiceConfig &Config) {
  return ReadTimeZoneReply(Fetch(TimeZoneURL(LatLng, Timestamp, Config), false, Config));
}

QString TimeZoneNotice(const QString &Status) {
  return QStringLiteral("Time Zone Not Found: ") + StatusToText(Status);
}

void GetTimeZone(const QString &LatLng, TGTimeZoneRec &Rec, long double Timestamp,
                 const TGeoServiceConfig &Config, QWidget *Parent) {
  Rec = TGTimeZoneRec{};
  const TTimeZoneReply Reply = RequestTimeZone(LatLng, Timestamp, Config);
  if (!IsOk(Reply.Status)) {
    ShowOnlineMessage(Parent, TOnlineMessageKind::Notice, TimeZoneNotice(Reply.Status));
    return;
  }
  Rec = Reply.Zone;
}
