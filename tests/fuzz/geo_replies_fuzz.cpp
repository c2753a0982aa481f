// The replies of the map services: any bytes, read as a geocoding, an
// elevation and a time-zone reply, either give an error of the service or
// records whose texts are whole UTF-8 characters within their widths, and
// at most twenty places; the texts built from them for the next requests
// (short, both parts there exactly for a place with a position) and for the
// grid keep their forms and widths, and the numbers of an accepted reply are
// numbers of a place, kept as the values of their texts. The message of
// every refusal is one line of a message box, whatever the reply held.
// The scan bounds the tree: a reply it accepts is never built into a tree
// beyond its limits (depth, nodes, attributes), and one that it could not
// read to its end is refused. It stops at the first node, attribute or level
// beyond a limit, and refuses a document type declaration and the
// attributes before its reader reads them: on a body it accepted, the
// reader on its own meets no declaration and no more attributes than the
// bytes hold. Checked with the program's limits and with small ones that
// short inputs reach. The same bytes wrapped in more levels of elements than
// a reply may have, before or after them, are always refused.
// Each input is read as few times as these need: the scan with each of the
// two limits, the tree once, and the plain reader and the wrapped bodies
// only where the program itself could read them (a body the scan accepted,
// a body within the fetch limit).
#include <QByteArray>
#include <QDomDocument>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>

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

struct TTreeCounts {
  qint64 Nodes = 0; // the XML declaration and the document type left out
  qint64 Attributes = 0;
};

// The nodes and attributes of the tree, walked without recursion.
TTreeCounts CountTree(const QDomDocument &Document) {
  TTreeCounts Counts;
  QDomNode Node = Document.firstChild();
  while (!Node.isNull()) {
    const bool Declaration = Node.isProcessingInstruction() && Node.parentNode().isDocument() &&
                             Node.nodeName() == QLatin1String("xml");
    if (!Declaration && !Node.isDocumentType()) ++Counts.Nodes;
    if (Node.isElement()) Counts.Attributes += Node.attributes().count();
    if (Node.hasChildNodes()) {
      Node = Node.firstChild();
      continue;
    }
    while (!Node.isNull() && Node.nextSibling().isNull()) Node = Node.parentNode();
    if (!Node.isNull()) Node = Node.nextSibling();
  }
  return Counts;
}

// What the reader met when it read the bytes on its own, to its end or its
// first error: the attributes of its start tags, and whether it met a
// document type declaration.
struct TReaderCounts {
  qint64 Attributes = 0;
  bool DocumentType = false;
};
TReaderCounts CountReader(const QByteArray &Body) {
  TReaderCounts Counts;
  QXmlStreamReader Reader(Body);
  Reader.setNamespaceProcessing(false);
  while (!Reader.atEnd()) {
    const QXmlStreamReader::TokenType Token = Reader.readNext();
    if (Token == QXmlStreamReader::StartElement) Counts.Attributes += Reader.attributes().size();
    if (Token == QXmlStreamReader::DTD) Counts.DocumentType = true;
  }
  return Counts;
}

// The scan with Limits: it stops exactly at the first count beyond a limit,
// and refuses what its reader did not read before the reader began.
void CheckScan(const QByteArray &Body, const TReplyScan &Scan, const TReplyLimits &Limits) {
  FUZZ_CHECK(Scan.Depth <= Limits.MaxDepth + 1);
  FUZZ_CHECK(Scan.Nodes <= Limits.MaxNodes + 1);
  FUZZ_CHECK(Scan.Attributes <= Limits.MaxAttributes + 1);
  FUZZ_CHECK((Scan.Fault == TReplyFault::TooDeep) == (Scan.Depth > Limits.MaxDepth));
  FUZZ_CHECK((Scan.Fault == TReplyFault::TooManyNodes) == (Scan.Nodes > Limits.MaxNodes));
  FUZZ_CHECK((Scan.Fault == TReplyFault::TooManyAttributes) == (Scan.Attributes > Limits.MaxAttributes));
  FUZZ_CHECK(Scan.Error.isEmpty() == (Scan.Fault != TReplyFault::NotXml));
  FUZZ_CHECK(Scan.MarkupEnd >= 0 && Scan.MarkupEnd <= Body.size());
  const bool Early = Scan.Fault == TReplyFault::NotUtf8 || Scan.Fault == TReplyFault::DocumentType ||
                     Scan.Fault == TReplyFault::TooManyAttributes;
  if (Early) FUZZ_CHECK(Scan.Elements == 0 && Scan.Nodes == 0);
  if (Scan.Fault == TReplyFault::DocumentType) FUZZ_CHECK(Body.mid(Scan.MarkupEnd).startsWith("<!DOCTYPE"));
  if (Scan.Fault == TReplyFault::TooManyAttributes) FUZZ_CHECK(Body.at(Scan.MarkupEnd) == '=');
  if (!Early) FUZZ_CHECK(Scan.MarkupEnd == Body.size());
}

// A tree built within Limits keeps to them, and to what the scan counted.
void CheckTree(const QDomDocument &Document, const TReplyScan &Scan, const TReplyLimits &Limits) {
  const TTreeCounts Tree = CountTree(Document);
  FUZZ_CHECK(TreeDepth(Document) <= Limits.MaxDepth);
  FUZZ_CHECK(Tree.Nodes <= Scan.Nodes && Scan.Nodes <= Limits.MaxNodes);
  FUZZ_CHECK(Tree.Attributes <= Scan.Attributes && Scan.Attributes <= Limits.MaxAttributes);
}

// A refusal's message: one line of at most 400 characters, the most that
// its own words and a quote of the reply take.
void CheckMessage(const EGeoServiceError &E) {
  const QString Message = E.Message();
  FUZZ_CHECK(!Message.isEmpty() && Message.size() <= 400);
  for (const QChar C : Message) FUZZ_CHECK(C.category() != QChar::Other_Control);
}

// Whether the geocoding reader refused the bytes.
bool GeoCodeRefuses(const QByteArray &Body) {
  try {
    ReadGeoCodeReply(Body);
  } catch (const EGeoServiceError &E) {
    CheckMessage(E);
    return true;
  }
  return false;
}

// A number of a reply read as the services write it; not a number when it
// is none.
long double ServiceNumber(const std::string &Text) {
  return NumberFormat::TextToExtended(Text, NumberFormat::ServiceDecimalSeparator)
      .value_or(std::numeric_limits<long double>::quiet_NaN());
}

// Every cell of a grid row within its width: the record's, or that of the
// longest coordinate (degrees reduced below 360, also for a latitude that
// is none), elevation or offset text.
void CheckRow(const QStringList &Row) {
  const qsizetype Widths[] = {AddressWidth,  TypeWidth,     TypeWidth, 10, 10, 8,
                              ZoneTextWidth, ZoneTextWidth, 6,         6,  0,  6};
  FUZZ_CHECK(Row.size() == 12);
  for (int Column = 0; Column < 12; ++Column) FUZZ_CHECK(Row[Column].toUtf8().size() <= Widths[Column]);
}

void CheckZone(const TGTimeZoneRec &Zone) {
  FUZZ_CHECK(WithinWidth(Zone.TimeZoneId, ZoneTextWidth));
  FUZZ_CHECK(WithinWidth(Zone.TimeZoneName, ZoneTextWidth));
  FUZZ_CHECK(WithinWidth(Zone.RawOffset, OffsetWidth));
  FUZZ_CHECK(WithinWidth(Zone.DstOffset, OffsetWidth));
}

// The three readers on the tree of an accepted body. The elevation and
// time-zone readers may refuse a number that no place has; the geocoding
// reader reads no such number and refuses nothing. Its rows are built with
// the time zone read (its initial values when refused).
void CheckRecords(const QDomElement &Root) {
  TGTimeZoneRec Zone;
  TZoneOffsets Offsets;
  try {
    const TTimeZoneReply Reply = ReadTimeZoneReply(Root);
    FUZZ_CHECK(IsUpper(Reply.Status));
    CheckZone(Reply.Zone);
    if (Reply.Status != QLatin1String("OK")) {
      FUZZ_CHECK(Reply.Zone.RawOffset == "0" && Reply.Zone.DstOffset == "0");
      FUZZ_CHECK(Reply.Zone.TimeZoneId.empty() && Reply.Zone.TimeZoneName.empty());
    }
    // Offsets of a place, read again here: whole quarter hours within
    // their bounds, and so is their sum.
    const long double Raw = ServiceNumber(Reply.Zone.RawOffset);
    const long double Dst = ServiceNumber(Reply.Zone.DstOffset);
    FUZZ_CHECK(std::fmod(Raw, 900.0L) == 0 && std::fmod(Dst, 900.0L) == 0);
    FUZZ_CHECK(Raw >= -43200 && Raw <= 50400 && Dst >= -3600 && Dst <= 7200);
    FUZZ_CHECK(Raw + Dst >= -43200 && Raw + Dst <= 50400);
    FUZZ_CHECK(Reply.Offsets.Raw == Raw && Reply.Offsets.Dst == Dst);
    Zone = Reply.Zone;
    Offsets = Reply.Offsets;
  } catch (const EGeoServiceError &E) {
    CheckMessage(E);
  }

  try {
    const TElevationReply Reply = ReadElevationReply(Root);
    FUZZ_CHECK(IsUpper(Reply.Status));
    FUZZ_CHECK(Reply.Status == QLatin1String("OK") || Reply.Elevation.isEmpty());
    FUZZ_CHECK(Reply.Metres.has_value() == !Reply.Elevation.isEmpty());
    // Shown with one decimal, or not at all when there is none.
    const QString Shown = TGeoSearchForm::ElevationText(Reply.Metres);
    FUZZ_CHECK(Shown.isEmpty() == Reply.Elevation.isEmpty());
    if (!Shown.isEmpty()) FUZZ_CHECK(IsOneDecimal(Shown) && Shown.size() <= 8);
    // An elevation of a place, read again here, and kept as read.
    if (!Reply.Elevation.isEmpty()) {
      const long double Metres = ServiceNumber(Reply.Elevation.toStdString());
      FUZZ_CHECK(Metres >= -12000 && Metres <= 9000);
      FUZZ_CHECK(*Reply.Metres == Metres);
    }
  } catch (const EGeoServiceError &E) {
    CheckMessage(E);
  }

  const TGeoCodeReply Reply = ReadGeoCodeReply(Root);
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
    CheckRow(TGeoSearchForm::RowTexts(Result, TGeoSearchForm::ElevationText(std::nullopt), Zone, Offsets,
                                      QString()));
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray Body(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

  // The scan with the program's limits and with small ones, each stopping
  // at its first fault.
  const TReplyScan Scan = ScanReply(Body);
  CheckScan(Body, Scan, TReplyLimits{});
  const TReplyLimits Small{3, 12, 2};
  const TReplyScan SmallScan = ScanReply(Body, Small);
  CheckScan(Body, SmallScan, Small);
  // The same tokens, tighter limits.
  if (SmallScan.Fault == TReplyFault::None) FUZZ_CHECK(Scan.Fault == TReplyFault::None);

  // The tree is built exactly from what the scan accepted.
  QDomDocument Document;
  QDomElement Root;
  bool Refused = false;
  try {
    Root = ReadReplyDocument(Body, Document);
  } catch (const EGeoServiceError &E) {
    CheckMessage(E);
    Refused = true;
  }
  FUZZ_CHECK(Refused == (Scan.Fault != TReplyFault::None));

  if (!Refused) {
    CheckTree(Document, Scan, TReplyLimits{});
    if (SmallScan.Fault == TReplyFault::None) CheckTree(Document, SmallScan, Small);
    CheckRecords(Root);
    // The bytes' attributes bound the reader's, and it meets no declaration.
    const TReaderCounts Reader = CountReader(Body);
    FUZZ_CHECK(Reader.Attributes <= Scan.Attributes);
    FUZZ_CHECK(!Reader.DocumentType);
  }

  // The document element and 32 more levels around whatever came, and the
  // same levels after it: whatever the bytes hold (a prefix that is not
  // declared, say), the reply is too deep or no XML. Only bodies that could
  // be fetched.
  const QByteArray Open = QByteArray("<a>").repeated(MaxReplyDepth + 1);
  const QByteArray Close = QByteArray("</a>").repeated(MaxReplyDepth + 1);
  if (Open.size() + Body.size() + Close.size() <= MaxReplyBytes) {
    FUZZ_CHECK(GeoCodeRefuses(Open + Body + Close));
    FUZZ_CHECK(GeoCodeRefuses(Open.left(3) + Body + Open.mid(3) + Close));
  }
  return 0;
}
