// The replies of the map services: any bytes, read as a geocoding, an
// elevation and a time-zone reply, either give an error of the service or
// records whose texts are whole UTF-8 characters within their widths, and
// at most twenty places; the texts built from them for the next requests
// (short, both parts there exactly for a place with a position) and for the
// grid keep their forms.
// The depth pass bounds the tree: a reply it accepts is never built into a
// tree deeper than MaxReplyDepth, and one that it could not read to its end
// is refused by every reader. The same bytes wrapped in more levels of
// elements than a reply may have, before or after them, are always refused.
#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QStringList>

#include <algorithm>

#include "fuzzsupport.h"
#include "numberformat.h"
#include "online/geosearchform.h"
#include "online/geoservices.h"

namespace {

bool WithinWidth(const std::string &Text, std::size_t Width) {
  if (Text.size() > Width) return false;
  const QString Decoded = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
  // Bytes that are not whole UTF-8 characters would not come back as they are.
  return Decoded.toStdString() == Text;
}

bool IsUpper(const QString &Status) { return Status == Status.toUpper(); }

// Digits, full stops and signs around one comma.
bool IsLatLng(const QString &Text) {
  if (Text.count(QLatin1Char(',')) != 1) return false;
  for (const QChar C : Text)
    if (!C.isDigit() && C != QLatin1Char('.') && C != QLatin1Char('-') && C != QLatin1Char(',')) return false;
  return true;
}

// An optional minus, digits, the user's separator and one digit.
bool IsOneDecimal(const QString &Text) {
  qsizetype I = Text.startsWith(QLatin1Char('-')) ? 1 : 0;
  const qsizetype Digits = I;
  while (I < Text.size() && Text[I].isDigit()) ++I;
  return I > Digits && I + 2 == Text.size() && Text[I] == QLatin1Char(NumberFormat::DecimalSeparator()) &&
         Text[I + 1].isDigit();
}

// The deepest level of the tree's elements (and of any other node that
// holds nodes), the document element being level 1; walked without recursion.
int TreeDepth(const QDomDocument &Document) {
  int Deepest = 0;
  int Depth = 1;
  QDomNode Node = Document.firstChild();
  while (!Node.isNull()) {
    if (Node.isElement() || Node.hasChildNodes()) Deepest = std::max(Deepest, Depth);
    if (Node.hasChildNodes()) {
      Node = Node.firstChild();
      ++Depth;
      continue;
    }
    while (!Node.isNull() && Node.nextSibling().isNull()) {
      Node = Node.parentNode();
      --Depth;
    }
    if (!Node.isNull()) Node = Node.nextSibling();
  }
  return Deepest;
}

// Whether a reader refused the bytes.
template <class TRead>
bool Refuses(const QByteArray &Body, TRead Read) {
  try {
    Read(Body);
  } catch (const EGeoServiceError &) {
    return true;
  }
  return false;
}

void CheckZone(const TGTimeZoneRec &Zone) {
  FUZZ_CHECK(WithinWidth(Zone.TimeZoneId, ZoneTextWidth));
  FUZZ_CHECK(WithinWidth(Zone.TimeZoneName, ZoneTextWidth));
  FUZZ_CHECK(WithinWidth(Zone.RawOffset, OffsetWidth));
  FUZZ_CHECK(WithinWidth(Zone.DstOffset, OffsetWidth));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray Body(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

  TGTimeZoneRec Zone;
  bool ZoneRefused = false, ElevationRefused = false, GeoCodeRefused = false;
  try {
    const TTimeZoneReply Reply = ReadTimeZoneReply(Body);
    FUZZ_CHECK(IsUpper(Reply.Status));
    CheckZone(Reply.Zone);
    if (Reply.Status != QLatin1String("OK")) {
      FUZZ_CHECK(Reply.Zone.RawOffset == "0" && Reply.Zone.DstOffset == "0");
      FUZZ_CHECK(Reply.Zone.TimeZoneId.empty() && Reply.Zone.TimeZoneName.empty());
    }
    Zone = Reply.Zone;
  } catch (const EGeoServiceError &) {
    ZoneRefused = true;
  }

  try {
    const TElevationReply Reply = ReadElevationReply(Body);
    FUZZ_CHECK(IsUpper(Reply.Status));
    FUZZ_CHECK(Reply.Status == QLatin1String("OK") || Reply.Elevation.isEmpty());
    // Shown with one decimal, or not at all.
    const QString Shown = TGeoSearchForm::ElevationText(Reply.Elevation);
    if (!Shown.isEmpty()) FUZZ_CHECK(IsOneDecimal(Shown));
  } catch (const EGeoServiceError &) {
    ElevationRefused = true;
  }

  try {
    const TGeoCodeReply Reply = ReadGeoCodeReply(Body);
    FUZZ_CHECK(IsUpper(Reply.Status));
    FUZZ_CHECK(Reply.Status == QLatin1String("OK") || Reply.Results.empty());
    FUZZ_CHECK(Reply.Results.size() <= MaxGeoCodeResults);
    for (const TGCodeRec &Result : Reply.Results) {
      FUZZ_CHECK(WithinWidth(Result.Address, AddressWidth));
      FUZZ_CHECK(WithinWidth(Result.FirstType, TypeWidth));
      FUZZ_CHECK(WithinWidth(Result.SecondType, TypeWidth));
      FUZZ_CHECK(WithinWidth(Result.Lat, CoordinateWidth));
      FUZZ_CHECK(WithinWidth(Result.Lng, CoordinateWidth));
      FUZZ_CHECK(Result.FirstType.empty() ? Result.SecondType.empty() : true);
      const QString LatLng = ResultLatLng(Result);
      FUZZ_CHECK(IsLatLng(LatLng));
      // A sign, three digits, a full stop and twelve decimals each.
      FUZZ_CHECK(LatLng.size() <= 35);
      FUZZ_CHECK(HasCoordinates(Result) ==
                 (!LatLng.startsWith(QLatin1Char(',')) && !LatLng.endsWith(QLatin1Char(','))));
      try {
        const QStringList Row = TGeoSearchForm::RowTexts(Result, QString(), Zone, QString());
        FUZZ_CHECK(Row.size() == 12);
      } catch (const EGeoServiceError &) {
        // An offset of the zone that is no number.
      }
    }
  } catch (const EGeoServiceError &) {
    GeoCodeRefused = true;
  }

  // The depth pass stops at the first level too deep, and says why it did
  // not read to the end.
  const TReplyScan Scan = ScanReply(Body);
  FUZZ_CHECK(Scan.Depth <= MaxReplyDepth + 1);
  FUZZ_CHECK(Scan.TooDeep == (Scan.Depth > MaxReplyDepth));
  FUZZ_CHECK(Scan.Complete == (!Scan.TooDeep && Scan.Error.isEmpty()));
  QDomDocument Document;
  const bool Refused =
      Refuses(Body, [&Document](const QByteArray &Bytes) { ReadReplyDocument(Bytes, Document); });
  if (!Scan.Complete) FUZZ_CHECK(Refused);
  if (!Refused) FUZZ_CHECK(TreeDepth(Document) <= MaxReplyDepth);
  // Every reader refuses what the tree is not built from.
  FUZZ_CHECK(GeoCodeRefused == Refused && ElevationRefused == Refused && ZoneRefused == Refused);

  // The document element and 32 more levels around whatever came, and the
  // same levels after it: whatever the bytes hold (a prefix that is not
  // declared, say), the reply is too deep or no XML.
  const QByteArray Open = QByteArray("<a>").repeated(MaxReplyDepth + 1);
  const QByteArray Close = QByteArray("</a>").repeated(MaxReplyDepth + 1);
  FUZZ_CHECK(Refuses(Open + Body + Close, [](const QByteArray &Bytes) { ReadGeoCodeReply(Bytes); }));
  FUZZ_CHECK(Refuses(Open.left(3) + Body + Open.mid(3) + Close,
                     [](const QByteArray &Bytes) { ReadGeoCodeReply(Bytes); }));
  return 0;
}
