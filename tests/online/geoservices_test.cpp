// The map service client against the tests' own HTTPS server and DNS server
// on 127.0.0.1.
#include "geotestsupport.h"
#include "numberformat.h"
#include "online/geosearchform.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <functional>

namespace {

// Tests the map service client against a local HTTPS test server and a fake DNS server. The
// fixture starts both, builds a Config that points at them, and records every message the client
// shows. Each network test first sets a canned reply with Server.Route or RouteOthers. It then
// calls GetGeoCode, GetElevation, GetTimeZone or CheckConnection, and checks the requests the
// server saw, the returned records, any EGeoServiceError text and the recorded notices. Parser
// tests call ReadGeoCodeReply, ReadElevationReply, ReadTimeZoneReply and ScanReply on bodies
// directly, with no network involved.
class GeoServices : public ::testing::Test {
protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp skips the test body, so machines without TLS support or a certificate
    // report skipped tests rather than failures.
    if (!TTestCertificate::Get().IsValid()) GTEST_SKIP() << "no TLS or no openssl command";
    ASSERT_TRUE(Server.IsListening());
    ASSERT_NE(Dns.Port(), 0);
    // Config must be built only after both servers are up, because TestConfig takes the server and
    // the DNS port. Tests then change its fields (ApiKey, timeouts, DNS server), and the fixture
    // is rebuilt for each test, so those changes never carry over.
    Config = TestConfig(Server, Dns.Port());
  }

  // Records each request it receives (path, headers, user agent) and answers by path, with
  // RouteOthers covering every path that has no route of its own.
  TTestServer Server{true};
  // Its mode decides how it answers; the probe tests read back the queries it received.
  TFakeDns Dns;
  TGeoServiceConfig Config;
  // Collects the messages the client shows; tests clear it, compare Texts() and check each
  // message's Kind.
  TMessageRecorder Recorder;
};

// These places are built with no types, yet the first case of GeoCodeReplies expects them back
// with the types locality and political.
const TPlace Rome{"Rome, Metropolitan City of Rome, Italy", "41.9027835", "12.4963655"};
const TPlace Paris{"Paris, France", "48.856614", "2.3522219"};
const TPlace Lima{"Lima, Peru", "-12.0463731", "-77.042754"};

// Wraps the literal in std::string so that EXPECT_EQ compares the record's text by value and not
// by pointer.
std::string Utf8(const char *Text) { return std::string(Text); }

// The reply made exactly Size bytes long by blanks before its end.
QByteArray Padded(const QByteArray &Xml, qsizetype Size) {
  // Tail is the position of the last "</", the closing tag of the document element, so the blanks
  // go inside that element. For example, a 300-byte reply padded to 1,048,576 bytes gets 1,048,276
  // blanks. Size must be at least Xml.size().
  const qsizetype Tail = Xml.lastIndexOf("</");
  return Xml.left(Tail) + QByteArray(Size - Xml.size(), ' ') + Xml.mid(Tail);
}

// Elements Depth levels deep below the document element of a reply, after
// its status and what comes Before them.
QByteArray Nested(const QByteArray &Root, const QByteArray &Inner, int Depth, const QByteArray &Before = {}) {
  QByteArray Xml;
  // Each level adds "<Inner>" and "</Inner>", which is 2 * Inner.size() + 5 bytes, and the 200
  // spare bytes cover the root, the status and Before. With "result" at a depth of 500,000, that
  // is 17 bytes per level, about 8.5 MB reserved once.
  Xml.reserve(static_cast<qsizetype>(Depth) * (2 * Inner.size() + 5) + 200);
  // The status of OK comes first, so a reader that accepts the depth sees a successful reply. The
  // document element is level 1, so Depth nested elements reach level Depth + 1.
  Xml += "<" + Root + "><status>OK</status>" + Before;
  for (int I = 0; I < Depth; ++I) Xml += "<" + Inner + ">";
  // A single text node sits at the innermost level, and it adds one to the node count that
  // ScanReply reports.
  Xml += "x";
  for (int I = 0; I < Depth; ++I) Xml += "</" + Inner + ">";
  return Xml + "</" + Root + ">";
}

} // namespace

// Checks how the address is encoded into the query and which headers each service sends. A blank
// becomes "+", a comma stays as it is, "&", "#", "+" and "=" are percent-escaped, and non-ASCII
// text is escaped as its UTF-8 bytes.
TEST_F(GeoServices, RequestAddressesAndHeaders) {
  struct TCase {
    const char *Name;
    QString Address;
    QByteArray Path;
  };
  const TCase Cases[] = {
      {"two words", QStringLiteral("Rome Italy"), GeoCodePath("Rome+Italy")},
      {"comma kept", QStringLiteral("Rome, Italy"), GeoCodePath("Rome,+Italy")},
      {"ampersand and number sign", QStringLiteral("A&B #1"), GeoCodePath("A%26B+%231")},
      {"plus and equals", QStringLiteral("1+1=2"), GeoCodePath("1%2B1%3D2")},
      {"non-ASCII", QStringLiteral("Zürich Straße"), GeoCodePath("Z%C3%BCrich+Stra%C3%9Fe")},
      {"empty", QString(), GeoCodePath("")},
  };
  // Every geocoding call in the loop gets the same empty reply, because only the request is
  // checked here.
  Server.RouteOthers(TReply::Ok(GeoCodeXml("ZERO_RESULTS", {})));
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Comparing against the count taken before the call proves that each call sends exactly one
    // request.
    const qsizetype Before = Server.Requests().size();
    GetGeoCode(Case.Address, Config);
    ASSERT_EQ(Server.Requests().size(), Before + 1);
    const TRequestSeen &Seen = Server.Requests().last();
    EXPECT_EQ(Seen.Path.toStdString(), Case.Path.toStdString());
    // These four headers are checked for geocoding only; the elevation and time zone requests
    // below differ in Accept-Charset and Content-Encoding.
    EXPECT_EQ(Seen.Header("Accept"), "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(Seen.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(Seen.Header("Accept-Charset"), "UTF-8");
    EXPECT_EQ(Seen.Header("Content-Encoding"), "UTF-8");
    EXPECT_EQ(Seen.UserAgent,
              "Mozilla/5.0 (Windows; U; Windows NT 6.1; en-US) AppleWebKit/534.10 (KHTML, like "
              "Gecko) Chrome/8.0.552.224 Safari/534.10");
  }

  Server.RouteOthers(TReply::Ok(ElevationXml("OK", "20.1")));
  GetElevation(QStringLiteral("41.9,12.5"), Config);
  EXPECT_EQ(Server.Requests().last().Path.toStdString(), ElevationPath("41.9,12.5").toStdString());
  // Unlike geocoding, the elevation request carries no Accept-Charset value.
  EXPECT_EQ(Server.Requests().last().Header("Accept-Charset"), "");
  EXPECT_EQ(Server.Requests().last().Header("Content-Type"), "application/x-www-form-urlencoded");

  Server.RouteOthers(TReply::Ok(TimeZoneXml("OK", "3600", "0")));
  TGTimeZoneRec Zone;
  // The long double time stamp is written with exactly three decimals, so 1700000000.25 becomes
  // "1700000000.250" and 0 becomes "0.000".
  GetTimeZone(QStringLiteral("-12.5,-77"), Zone, 1700000000.25L, Config);
  EXPECT_EQ(Server.Requests().last().Path.toStdString(),
            TimeZonePath("-12.5,-77", "1700000000.250").toStdString());
  EXPECT_EQ(Server.Requests().last().Header("Content-Encoding"), "");

  // With a key, each request carries it last.
  Config.ApiKey = QStringLiteral("AIza k&=");
  Server.RouteOthers(TReply::Ok(ElevationXml("OK", "1")));
  GetElevation(QStringLiteral("1,2"), Config);
  EXPECT_EQ(Server.Requests().last().Path.toStdString(),
            (ElevationPath("1,2") + "&key=AIza%20k%26%3D").toStdString());
  Server.RouteOthers(TReply::Ok(GeoCodeXml("ZERO_RESULTS", {})));
  GetGeoCode(QStringLiteral("x"), Config);
  EXPECT_EQ(Server.Requests().last().Path.toStdString(),
            (GeoCodePath("x") + "&key=AIza%20k%26%3D").toStdString());
  // The route still serves the empty geocoding reply, because only the path of this time zone
  // request is checked.
  GetTimeZone(QStringLiteral("1,2"), Zone, 0, Config);
  EXPECT_EQ(Server.Requests().last().Path.toStdString(),
            (TimeZonePath("1,2", "0.000") + "&key=AIza%20k%26%3D").toStdString());
}

// Each row maps a reply body to the records and notices it must produce. The expected data sets
// the rules: the address is cut to 100 bytes and each type to 50, always at a whole UTF-8
// character. Only the first 20 results are kept, and a coordinate is cut to 20 bytes. The status
// is matched in any case, and any status other than OK discards the results and gives one notice.
TEST_F(GeoServices, GeoCodeReplies) {
  struct TCase {
    const char *Name;
    QByteArray Body;
    std::vector<TGCodeRec> Results;
    QStringList Messages;
  };
  // 102 bytes: an é that ends at byte 100, and one that would end at byte 101.
  const QByteArray Long = QByteArray(98, 'a') + "\xC3\xA9" + "bc";
  const QByteArray Cut100 = QByteArray(98, 'a') + "\xC3\xA9";
  // 99 bytes of "b" are followed by a two-byte é that would span bytes 100 and 101, so the cut
  // drops the whole é and leaves 99 bytes.
  const QByteArray Cut99 = QByteArray(99, 'b') + "\xC3\xA9";
  // A hand-written reply head, used for element orders that GeoCodeXml does not produce.
  const QByteArray Head = "<?xml version=\"1.0\"?><GeocodeResponse><status>OK</status>";
  // Three- and four-byte characters across the widths of the address (100)
  // and the types (50), and ones that end exactly at them.
  const QByteArray Euro = "\xE2\x82\xAC";
  const QByteArray Face = "\xF0\x9F\x98\x80";
  const QByteArray A = "a";
  // More results than are read: the first twenty count.
  QList<TPlace> TwentyOne;
  std::vector<TGCodeRec> FirstTwenty;
  for (int I = 1; I <= 21; ++I) {
    const QByteArray Number = QByteArray::number(I);
    TwentyOne.append(TPlace{"Place " + Number, Number, "-" + Number, {"locality"}});
    if (I <= 20)
      FirstTwenty.push_back({("Place " + Number).toStdString(), "locality", "", Number.toStdString(),
                             ("-" + Number).toStdString()});
  }
  // In "type then address" and "comment after the first type", the second type stays empty. The
  // rows expect a second type only from a <type> that directly follows the first, and even a
  // comment in between stops it.
  const TCase Cases[] = {
      {"three results in order",
       GeoCodeXml("OK", {Rome, Paris, Lima}),
       {{Rome.Address.toStdString(), "locality", "political", "41.9027835", "12.4963655"},
        {"Paris, France", "locality", "political", "48.856614", "2.3522219"},
        {"Lima, Peru", "locality", "political", "-12.0463731", "-77.042754"}},
       {}},
      {"OK without results", GeoCodeXml("OK", {}), {}, {}},
      {"one type",
       GeoCodeXml("OK", {TPlace{"Rome", "1", "2", {"locality"}}}),
       {{"Rome", "locality", "", "1", "2"}},
       {}},
      {"type then address",
       Head + "<result><type>route</type><formatted_address>Via</formatted_address>"
              "<type>political</type></result></GeocodeResponse>",
       {{"Via", "route", "", "", ""}},
       {}},
      {"three types",
       GeoCodeXml("OK", {TPlace{"X", "1", "2", {"a", "b", "c"}}}),
       {{"X", "a", "b", "1", "2"}},
       {}},
      {"comment after the first type",
       Head + "<result><type>a</type><!-- note --><type>b</type></result></GeocodeResponse>",
       {{"", "a", "", "", ""}},
       {}},
      {"no geometry",
       GeoCodeXml("OK", {TPlace{"Nowhere", {}, {}, {"a"}}}),
       {{"Nowhere", "a", "", "", ""}},
       {}},
      {"geometry without location",
       Head + "<result><geometry><bounds/></geometry></result></GeocodeResponse>",
       {{"", "", "", "", ""}},
       {}},
      {"long address cut after a whole character",
       GeoCodeXml("OK", {TPlace{Long, "1", "2", {"a"}}}),
       {{Cut100.toStdString(), "a", "", "1", "2"}},
       {}},
      {"long address cut before a character",
       GeoCodeXml("OK", {TPlace{Cut99 + "z", "1", "2", {"a"}}}),
       {{QByteArray(99, 'b').toStdString(), "a", "", "1", "2"}},
       {}},
      {"three-byte character across the address width",
       GeoCodeXml("OK", {TPlace{A.repeated(98) + Euro + "z", "1", "2", {"a"}}}),
       {{A.repeated(98).toStdString(), "a", "", "1", "2"}},
       {}},
      {"three-byte character ending at the address width",
       GeoCodeXml("OK", {TPlace{A.repeated(97) + Euro + "z", "1", "2", {"a"}}}),
       {{(A.repeated(97) + Euro).toStdString(), "a", "", "1", "2"}},
       {}},
      {"four-byte character across the address width",
       GeoCodeXml("OK", {TPlace{A.repeated(97) + Face, "1", "2", {"a"}}}),
       {{A.repeated(97).toStdString(), "a", "", "1", "2"}},
       {}},
      {"four-byte character one byte over the address width",
       GeoCodeXml("OK", {TPlace{A.repeated(99) + Face, "1", "2", {"a"}}}),
       {{A.repeated(99).toStdString(), "a", "", "1", "2"}},
       {}},
      {"four-byte character ending at the address width",
       GeoCodeXml("OK", {TPlace{A.repeated(96) + Face + Face, "1", "2", {"a"}}}),
       {{(A.repeated(96) + Face).toStdString(), "a", "", "1", "2"}},
       {}},
      {"multi-byte characters across the type widths",
       GeoCodeXml("OK", {TPlace{"X", "1", "2", {A.repeated(48) + Euro, A.repeated(47) + Face}}}),
       {{"X", A.repeated(48).toStdString(), A.repeated(47).toStdString(), "1", "2"}},
       {}},
      {"multi-byte characters ending at the type widths",
       GeoCodeXml("OK", {TPlace{"X", "1", "2", {A.repeated(47) + Euro + "b", A.repeated(46) + Face + "b"}}}),
       {{"X", (A.repeated(47) + Euro).toStdString(), (A.repeated(46) + Face).toStdString(), "1", "2"}},
       {}},
      {"twenty-one results", GeoCodeXml("OK", TwentyOne), FirstTwenty, {}},
      {"long coordinate",
       GeoCodeXml("OK", {TPlace{"A", "41.90278350000000000001234", "2", {}}}),
       {{"A", "", "", "41.90278350000000000", "2"}},
       {}},
      {"lower-case ok",
       GeoCodeXml("ok", {Paris}),
       {{"Paris, France", "locality", "political", "48.856614", "2.3522219"}},
       {}},
      {"zero results", GeoCodeXml("ZERO_RESULTS", {Paris}), {}, {"Location Not Found: No results"}},
      {"quota", GeoCodeXml("OVER_QUERY_LIMIT", {}), {}, {"Location Not Found: Quota has exceeded"}},
      {"lower-case quota",
       GeoCodeXml("over_query_limit", {}),
       {},
       {"Location Not Found: Quota has exceeded"}},
      {"denied", GeoCodeXml("REQUEST_DENIED", {}), {}, {"Location Not Found: Request Denied"}},
      {"invalid", GeoCodeXml("INVALID_REQUEST", {}), {}, {"Location Not Found: Invalid request"}},
      {"unknown", GeoCodeXml("UNKNOWN_ERROR", {}), {}, {"Location Not Found: Unknown error"}},
      {"empty status", GeoCodeXml("", {Paris}), {}, {"Location Not Found: Unknown error"}},
      {"no status", GeoCodeXml(QByteArray(), {Paris}), {}, {"Location Not Found: Unknown error"}},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Recorder.Messages.clear();
    Server.RouteOthers(TReply::Ok(Case.Body));
    const TGCodeArray Results = GetGeoCode(QStringLiteral("x"), Config);
    // ASSERT rather than EXPECT, so the loop below never indexes past the end of the shorter list.
    ASSERT_EQ(Results.size(), Case.Results.size());
    for (std::size_t I = 0; I < Results.size(); ++I) {
      SCOPED_TRACE(I);
      EXPECT_EQ(Results[I].Address, Case.Results[I].Address);
      EXPECT_EQ(Results[I].FirstType, Case.Results[I].FirstType);
      EXPECT_EQ(Results[I].SecondType, Case.Results[I].SecondType);
      EXPECT_EQ(Results[I].Lat, Case.Results[I].Lat);
      EXPECT_EQ(Results[I].Lng, Case.Results[I].Lng);
    }
    EXPECT_EQ(Recorder.Texts(), Case.Messages);
    // Every status text, including quota and denial, is shown as a notice and never as another
    // kind of message.
    for (const TShownMessage &Message : Recorder.Messages)
      EXPECT_EQ(Message.Kind, TOnlineMessageKind::Notice);
  }
}

// Unlike geocoding, a failed or empty elevation reply returns an empty string and shows no notice.
TEST_F(GeoServices, ElevationAndTimeZoneReplies) {
  Server.RouteOthers(TReply::Ok(ElevationXml("OK", "1608.637")));
  EXPECT_EQ(GetElevation(QStringLiteral("1,2"), Config), QStringLiteral("1608.637"));
  Server.RouteOthers(TReply::Ok(ElevationXml("INVALID_REQUEST", "5")));
  EXPECT_EQ(GetElevation(QStringLiteral("1,2"), Config), QString());
  Server.RouteOthers(TReply::Ok("<ElevationResponse><status>OK</status></ElevationResponse>"));
  EXPECT_EQ(GetElevation(QStringLiteral("1,2"), Config), QString());
  EXPECT_TRUE(Recorder.Messages.isEmpty());

  TGTimeZoneRec Zone;
  Server.RouteOthers(
      TReply::Ok(TimeZoneXml("OK", "3600.0", "3600", "Europe/Rome", "Central European Summer Time")));
  GetTimeZone(QStringLiteral("1,2"), Zone, 0, Config);
  // The offsets keep the service's own text, so "3600.0" stays "3600.0" and is not turned into a
  // whole number.
  EXPECT_EQ(Zone.RawOffset, Utf8("3600.0"));
  EXPECT_EQ(Zone.DstOffset, Utf8("3600"));
  EXPECT_EQ(Zone.TimeZoneId, Utf8("Europe/Rome"));
  EXPECT_EQ(Zone.TimeZoneName, Utf8("Central European Summer Time"));
  EXPECT_TRUE(Recorder.Messages.isEmpty());

  // A failure resets what an earlier answer left in the record.
  Server.RouteOthers(TReply::Ok(TimeZoneXml("ZERO_RESULTS", "3600", "3600")));
  GetTimeZone(QStringLiteral("1,2"), Zone, 0, Config);
  // "0" and the empty texts are the record's initial values, which the comment before the
  // missing-elements case also relies on.
  EXPECT_EQ(Zone.RawOffset, Utf8("0"));
  EXPECT_EQ(Zone.DstOffset, Utf8("0"));
  EXPECT_EQ(Zone.TimeZoneId, Utf8(""));
  EXPECT_EQ(Zone.TimeZoneName, Utf8(""));
  EXPECT_EQ(Recorder.Texts(), QStringList{QStringLiteral("Time Zone Not Found: No results")});

  // Zone texts cut at 50 bytes, before a character that crosses the width.
  const QByteArray Euro = "\xE2\x82\xAC";
  const QByteArray Face = "\xF0\x9F\x98\x80";
  // Widths of 50 bytes: 48 + 3 = 51 and 47 + 4 = 51 drop the character, 49 + 4 and 49 + 3 also
  // drop it, and 47 + 3 = 50 and 46 + 4 = 50 fit exactly and are kept.
  const struct {
    QByteArray Id, Name;
    std::string CutId, CutName;
  } ZoneCases[] = {
      {QByteArray(48, 'z') + Euro, QByteArray(47, 'n') + Face, std::string(48, 'z'), std::string(47, 'n')},
      {QByteArray(49, 'z') + Face, QByteArray(49, 'n') + Euro, std::string(49, 'z'), std::string(49, 'n')},
      {QByteArray(47, 'z') + Euro + "z", QByteArray(46, 'n') + Face + "n",
       (QByteArray(47, 'z') + Euro).toStdString(), (QByteArray(46, 'n') + Face).toStdString()},
  };
  for (const auto &Case : ZoneCases) {
    SCOPED_TRACE(Case.CutId);
    Server.RouteOthers(TReply::Ok(TimeZoneXml("OK", "0", "0", Case.Id, Case.Name)));
    GetTimeZone(QStringLiteral("1,2"), Zone, 0, Config);
    EXPECT_EQ(Zone.TimeZoneId, Case.CutId);
    EXPECT_EQ(Zone.TimeZoneName, Case.CutName);
  }

  // Missing elements keep their initial values; long ones are cut.
  Server.RouteOthers(TReply::Ok("<TimeZoneResponse><status>OK</status><time_zone_name>" +
                                QByteArray(60, 'n') + "</time_zone_name></TimeZoneResponse>"));
  GetTimeZone(QStringLiteral("1,2"), Zone, 0, Config);
  EXPECT_EQ(Zone.RawOffset, Utf8("0"));
  EXPECT_EQ(Zone.DstOffset, Utf8("0"));
  // 60 bytes of "n" are cut to the 50-byte width; all of them are one-byte characters, so the cut
  // falls exactly at 50.
  EXPECT_EQ(Zone.TimeZoneName, std::string(50, 'n'));
}

// The limits in seconds are -43200 to 50400 for the standard offset and -3600 to 7200 for daylight
// saving, each a multiple of 900. For example, 37800 is 42 quarter hours, 51300 is 50400 + 900 and
// so lies beyond +14:00, and 8100 is two and a quarter hours. An empty elevation is accepted, but
// an empty standard offset is refused. A reply that is not OK has its numbers ignored.
TEST_F(GeoServices, NumbersThatNoPlaceHasAreRefused) {
  // An elevation (metres, -12000..9000) and the offsets (seconds: standard
  // -12..+14 h, daylight saving -1..+2 h, their sum -12..+14 h, each in
  // whole quarter hours), in any form of a number writer (see the table of
  // accepted numbers) and at most 256 bytes long.
  const char *const Elevation =
      "The reply of the map service holds an elevation that no place has (not a number of metres from "
      "-12000 to 9000).";
  const char *const Standard =
      "The reply of the map service holds a standard time offset that no place has "
      "(not a whole number of quarter hours from -12:00 to +14:00).";
  const char *const Dst =
      "The reply of the map service holds a daylight-saving offset that no place has "
      "(not a whole number of quarter hours from -01:00 to +02:00).";
  const char *const Sum =
      "The reply of the map service holds time offsets whose sum no place has (not from -12:00 to +14:00).";
  struct TCase {
    const char *Name;
    QByteArray Body;
    const char *Refusal; // empty: accepted
  };
  const auto Zone = [](const QByteArray &Raw, const QByteArray &Daylight) {
    return TimeZoneXml("OK", Raw, Daylight);
  };
  // The 256-byte limit counts the whole text: "0." plus 253 zeros plus "1" is 256 bytes and
  // passes, and one zero more, 257 bytes, is refused even though the value is in range.
  const TCase Cases[] = {
      {"an elevation as the service writes it", ElevationXml("OK", "1608.6379395"), ""},
      {"the deepest elevation", ElevationXml("OK", "-12000"), ""},
      {"the highest elevation", ElevationXml("OK", "9000.0"), ""},
      {"no elevation", ElevationXml("OK", ""), ""},
      {"an elevation of a reply that is not OK", ElevationXml("INVALID_REQUEST", "1e4931"), ""},
      {"20 bytes", ElevationXml("OK", "-0.00000000000000001"), ""},
      {"256 bytes", ElevationXml("OK", "0." + QByteArray(253, '0') + "1"), ""},
      {"above the highest", ElevationXml("OK", "9000.1"), Elevation},
      {"below the deepest", ElevationXml("OK", "-12000.01"), Elevation},
      {"above the highest with an exponent", ElevationXml("OK", "9.0001E3"), Elevation},
      {"below the deepest with an exponent", ElevationXml("OK", "-1.2000001e+4"), Elevation},
      {"a huge elevation", ElevationXml("OK", "1e4931"), Elevation},
      {"beyond the range of any float", ElevationXml("OK", "1e99999"), Elevation},
      {"a decimal comma", ElevationXml("OK", "5,5"), Elevation},
      {"a thousands separator", ElevationXml("OK", "1,000"), Elevation},
      {"a blank as thousands separator", ElevationXml("OK", "1 000"), Elevation},
      {"hexadecimal", ElevationXml("OK", "0x1A"), Elevation},
      {"not a number", ElevationXml("OK", "nan"), Elevation},
      {"infinity", ElevationXml("OK", "INF"), Elevation},
      {"a lone full stop", ElevationXml("OK", "."), Elevation},
      {"a lone minus", ElevationXml("OK", "-"), Elevation},
      {"two signs", ElevationXml("OK", "+-5"), Elevation},
      {"two full stops", ElevationXml("OK", "1.2.3"), Elevation},
      {"an exponent without digits", ElevationXml("OK", "5e"), Elevation},
      {"an exponent with a sign only", ElevationXml("OK", "5E-"), Elevation},
      {"an exponent with a fraction", ElevationXml("OK", "5e1.5"), Elevation},
      {"a unit", ElevationXml("OK", "5 m"), Elevation},
      // Within the range, but longer than any number writer's text.
      {"257 bytes", ElevationXml("OK", "0." + QByteArray(254, '0') + "1"), Elevation},
      {"a megabyte of digits", ElevationXml("OK", "0." + QByteArray(1 << 20, '0')), Elevation},

      {"offsets as the service writes them", Zone("-28800.0000000", "0.0000000"), ""},
      {"a quarter-hour zone with half an hour of daylight saving", Zone("37800", "1800"), ""},
      {"the lowest standard offset", Zone("-43200", "0"), ""},
      {"the highest standard offset", Zone("50400", "0"), ""},
      {"two hours of daylight saving", Zone("0", "7200"), ""},
      {"an hour less of daylight saving", Zone("3600", "-3600"), ""},
      {"minus zero", Zone("-0", "-0.0"), ""},
      {"offsets of a reply that is not OK", TimeZoneXml("ZERO_RESULTS", "1e4000", "x"), ""},
      {"a standard offset of twenty digits", Zone("99999999999999999999", "0"), Standard},
      {"a standard offset beyond +14:00", Zone("51300", "0"), Standard},
      {"a standard offset beyond -12:00", Zone("-44100", "0"), Standard},
      {"a standard offset of no whole quarter hour", Zone("3601", "0"), Standard},
      {"a standard offset with a fraction of a second", Zone("3600.5", "0"), Standard},
      {"a standard offset with a fraction of a second and an exponent", Zone("3.6005E3", "0"), Standard},
      {"a standard offset of 257 bytes", Zone(QByteArray(253, '0') + "3600", "0"), Standard},
      {"an empty standard offset", Zone("", "0"), Standard},
      {"a huge daylight-saving offset", Zone("0", "1e4000"), Dst},
      {"daylight saving beyond two hours", Zone("0", "8100"), Dst},
      {"daylight saving beyond an hour less", Zone("0", "-4500"), Dst},
      {"daylight saving of no whole quarter hour", Zone("0", "60"), Dst},
      {"a sum beyond +14:00", Zone("50400", "900"), Sum},
      {"a sum beyond -12:00", Zone("-43200", "-900"), Sum},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    QString Message;
    try {
      // The document element of the body decides which reader is used, because each reader accepts
      // only its own reply.
      if (Case.Body.contains("<ElevationResponse>")) {
        const TElevationReply Reply = ReadElevationReply(Case.Body);
        // Shown with one decimal, or as nothing when there is none.
        const QString Shown = TGeoSearchForm::ElevationText(Reply.Metres);
        EXPECT_LE(Shown.size(), 8) << Shown.toStdString();
        EXPECT_EQ(Shown.isEmpty(), Reply.Elevation.isEmpty());
      } else {
        const TTimeZoneReply Reply = ReadTimeZoneReply(Case.Body);
        // The raw offset text must fit its field, and the seconds read from it must be whole
        // quarter hours.
        EXPECT_LE(Reply.Zone.RawOffset.size(), OffsetWidth);
        EXPECT_EQ(Reply.Offsets.Raw % 900, 0);
      }
    } catch (const EGeoServiceError &E) {
      Message = E.Message();
    }
    // An accepted row leaves Message empty, which matches the row's empty Refusal.
    EXPECT_EQ(Message.toStdString(), Case.Refusal);
  }

  // Through a request: the error, no notice, and nothing in the record.
  Server.RouteOthers(TReply::Ok(TimeZoneXml("OK", "0", "1e4000")));
  TGTimeZoneRec Rec;
  EXPECT_THROW(GetTimeZone(QStringLiteral("1,2"), Rec, 0, Config), EGeoServiceError);
  // "0" is the initial value of a fresh record, so the refused reply left no offset in it.
  EXPECT_EQ(Rec.DstOffset, "0");
  Server.RouteOthers(TReply::Ok(ElevationXml("OK", "1e4931")));
  EXPECT_THROW(GetElevation(QStringLiteral("1,2"), Config), EGeoServiceError);
  EXPECT_TRUE(Recorder.Messages.isEmpty());
}

TEST(GeoServiceTexts, NumbersAreReadInEveryFormOfANumberWriter) {
  // Elevations as services that keep them as 32- or 64-bit floats write
  // them: in full, in exponent form, with blanks around. The value is
  // checked and shown with one decimal (ties to even), however long its
  // text.
  NumberFormat::SetDecimalSeparatorSource([] { return '.'; });
  const std::pair<QByteArray, const char *> Elevations[] = {
      {"-0.012299999594688416", "0.0"},         // -0.0123 m as a 32-bit float
      {"-0.01229999959468841552734375", "0.0"}, // the same float's exact value
      {"-0.0002153396606445312", "0.0"},
      {"9.5367431640625E-4", "0.0"},
      {"1.5e-05", "0.0"},
      {"1608.637939453125", "1608.6"},
      {"8.84886E3", "8848.9"},
      {"-1.2E+4", "-12000.0"},
      {"9e3", "9000.0"},
      {"1e3", "1000.0"},
      {"-10.25", "-10.2"},
      {"10.75", "10.8"},
      {"+5", "5.0"},
      {"5.", "5.0"},
      {".5", "0.5"},
      {" 5", "5.0"},
      {"\n      20.637\n    ", "20.6"},
      {"-0.000000000000000001", "0.0"},           // 21 bytes
      {"0." + QByteArray(253, '0') + "1", "0.0"}, // 256 bytes
      {QByteArray(250, ' ') + "-430", "-430.0"},
  };
  for (const auto &[Text, Shown] : Elevations) {
    SCOPED_TRACE(Text.left(40).toStdString());
    TElevationReply Reply;
    try {
      Reply = ReadElevationReply(ElevationXml("OK", Text));
    } catch (const EGeoServiceError &E) {
      ADD_FAILURE() << E.what();
      continue;
    }
    // The reply keeps the service's text unchanged, including blanks and line breaks, while Metres
    // holds the value that was read.
    EXPECT_EQ(Reply.Elevation, QString::fromLatin1(Text));
    ASSERT_TRUE(Reply.Metres.has_value());
    EXPECT_EQ(TGeoSearchForm::ElevationText(Reply.Metres).toStdString(), Shown);
  }

  // Offsets the same way, as far as the rule fits them: whole quarter hours
  // of seconds. The record keeps the service's text without its blanks, or
  // the seconds again where that text is wider than its field.
  struct TOffsets {
    QByteArray Raw, Dst;
    int RawSeconds, DstSeconds;
    const char *RawField, *DstField;
  };
  const TOffsets Offsets[] = {
      {"19800.0", "0", 19800, 0, "19800.0", "0"},
      {"1.98E4", "1.8e3", 19800, 1800, "1.98E4", "1.8e3"},
      {" 3600 ", "\n3600\n", 3600, 3600, "3600", "3600"},
      {"+3.6e+3", "-3.6E3", 3600, -3600, "+3.6e+3", "-3.6E3"},
      {"-28800.000000000000000", "0.00000000000000000000", -28800, 0, "-28800", "0"},
      {"000000000000000000003600", "0", 3600, 0, "3600", "0"},
      {"45900.00000000000000000000000000001", "-0.0", 45900, 0, "45900", "-0.0"},
  };
  for (const TOffsets &Case : Offsets) {
    SCOPED_TRACE(Case.Raw.toStdString() + " " + Case.Dst.toStdString());
    TTimeZoneReply Reply;
    try {
      Reply = ReadTimeZoneReply(TimeZoneXml("OK", Case.Raw, Case.Dst));
    } catch (const EGeoServiceError &E) {
      ADD_FAILURE() << E.what();
      continue;
    }
    EXPECT_EQ(Reply.Offsets.Raw, Case.RawSeconds);
    EXPECT_EQ(Reply.Offsets.Dst, Case.DstSeconds);
    EXPECT_EQ(Reply.Zone.RawOffset, Case.RawField);
    EXPECT_EQ(Reply.Zone.DstOffset, Case.DstField);
  }
  NumberFormat::SetDecimalSeparatorSource({});
}

// A failure in transport throws EGeoServiceError and never shows a notice. Its message must name
// the kind of failure and never include the API key or the server's address. The body limit is 1
// MiB, checked both when the length is sent and when the body is chunked.
TEST_F(GeoServices, TransportFailuresAreErrorsWithoutNoticesOrAddresses) {
  Config.ApiKey = QStringLiteral("SECRETKEY");
  struct TCase {
    const char *Name;
    QList<TReply> Replies;
    const char *Message;
    // Only the rows that test the deadline have a short one, which must have
    // fired (with seconds of margin); the others have time to spare on a
    // busy machine.
    int DeadlineMs = 0;
  };
  // The limit of a reply's body, written out rather than taken from the
  // program, so that a changed limit fails here.
  constexpr qsizetype OneMiB = 1048576;
  // Content encoded in a way that does not decode.
  TReply Undecodable = TReply::Ok("this is no gzip stream");
  Undecodable.Headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
  const TCase Cases[] = {
      {"HTML with 200", {TReply::Ok("<html><body>Welcome<br></body></html>")}, "not XML"},
      {"empty 200", {TReply::Ok("")}, "not XML"},
      {"404", {TReply::Code(404)}, "status 404"},
      {"500", {TReply::Code(500)}, "status 500"},
      {"stalled", {TReply{200, GeoCodeXml("OK", {Rome}), TReply::TBody::Stall, {}}}, "in time", 1500},
      {"silent", {TReply::Hang()}, "in time", 1500},
      {"cut short",
       {TReply{200, GeoCodeXml("OK", {Rome}), TReply::TBody::CutShort, {}}},
       "could not be reached"},
      {"content that does not decode", {Undecodable}, "The reply of the map service could not be read."},
      {"1 MiB and a byte", {TReply::Ok(Padded(GeoCodeXml("OK", {Rome}), OneMiB + 1))}, "too large"},
      {"1 MiB and a byte, chunked",
       {TReply{200, Padded(GeoCodeXml("OK", {Rome}), OneMiB + 1), TReply::TBody::Chunked, {}}},
       "too large"},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Server.RouteOthers(Case.Replies.first());
    // Rows that test no deadline get 40 seconds, well above any normal reply time, so a slow
    // machine does not turn them into time-outs.
    Config.Network.TimeoutMs = Case.DeadlineMs > 0 ? Case.DeadlineMs : 40000;
    QElapsedTimer Clock;
    Clock.start();
    QString Message;
    try {
      GetGeoCode(QStringLiteral("Rome"), Config);
      ADD_FAILURE() << "no error";
    } catch (const EGeoServiceError &E) {
      Message = E.Message();
    }
    // The short deadline, not the default of 30 seconds, ended the wait.
    if (Case.DeadlineMs > 0) {
      // Five seconds of margin above the deadline, and still far below 40 seconds, so a row that
      // waits out the long deadline fails here.
      EXPECT_LT(Clock.elapsed(), Case.DeadlineMs + 5000);
    }
    EXPECT_TRUE(Message.contains(QLatin1String(Case.Message))) << Message.toStdString();
    // The key was set to SECRETKEY above only so that its absence from every message can be
    // checked.
    EXPECT_FALSE(Message.contains(QLatin1String("SECRETKEY")));
    EXPECT_FALSE(Message.contains(QLatin1String("127.0.0.1")));
    EXPECT_TRUE(Recorder.Messages.isEmpty());
  }
  // A body of exactly the limit is read, with or without its length.
  Config.Network.TimeoutMs = 60000;
  // A body of exactly 1,048,576 bytes must pass in both framings, which bounds the limit from both
  // sides together with the "1 MiB and a byte" rows.
  for (const TReply::TBody Mode : {TReply::TBody::WithLength, TReply::TBody::Chunked}) {
    Server.RouteOthers(TReply{200, Padded(GeoCodeXml("OK", {Rome}), OneMiB), Mode, {}});
    TGCodeArray Results;
    try {
      Results = GetGeoCode(QStringLiteral("Rome"), Config);
    } catch (const EGeoServiceError &E) {
      ADD_FAILURE() << "1 MiB refused: " << E.what();
    }
    // Results stays empty if the call threw, so this ASSERT stops the test before Results[0] is
    // read.
    ASSERT_EQ(Results.size(), 1u);
    EXPECT_EQ(Results[0].Lat, "41.9027835");
  }
  // The elevation and time zone requests fail the same way on a 404 and show no notice either.
  Server.RouteOthers(TReply::Code(404));
  EXPECT_THROW(GetElevation(QStringLiteral("1,2"), Config), EGeoServiceError);
  TGTimeZoneRec Zone;
  EXPECT_THROW(GetTimeZone(QStringLiteral("1,2"), Zone, 0, Config), EGeoServiceError);
  EXPECT_TRUE(Recorder.Messages.isEmpty());
}

// ScanReply's counts are checked exactly, so each row also pins how far the scan read before it
// stopped.
TEST_F(GeoServices, RepliesAreReadWithinTheirBounds) {
  // The scan stops at the first fault: what it read bounds its work, and a
  // reply it refuses gets no tree. A document type declaration and the
  // attributes are found on the bytes, before the reader reads the tag that
  // holds them (it has read no element then); a node beyond the budget or an
  // element below level 32 (the document element is level 1) stops the
  // reader at that node. The cheap rows of each bound come first, so that a
  // missing check fails on them before the huge ones are read.
  const char *const TooDeep = "The reply of the map service is nested more than 32 levels deep.";
  const char *const DocumentType = "The reply of the map service has a document type declaration.";
  const char *const TooManyAttributes = "The reply of the map service has more than 500 attributes.";
  const char *const TooManyNodes =
      "The reply of the map service has more than 20000 elements, texts and comments.";
  const char *const NotUtf8 = "The reply of the map service is not in UTF-8.";
  const QByteArray Head = "<GeocodeResponse><status>OK</status>"; // three nodes
  const QByteArray Tail = "</GeocodeResponse>";
  // N tags with one attribute each, and one tag with N attributes.
  const auto Attributes = [&](int N) { return Head + QByteArray("<a b=''/>").repeated(N) + Tail; };
  const auto OneTag = [&](int N) {
    QByteArray Xml = Head + "<a";
    for (int I = 0; I < N; ++I) Xml += " a" + QByteArray::number(I) + "=\"\"";
    return Xml + "/>" + Tail;
  };
  const QByteArray ManyAttributes = OneTag(100000);
  const QByteArray Entity =
      "<!DOCTYPE GeocodeResponse [<!ENTITY e \"" + QByteArray("<a/>").repeated(1000) + "\">]>";
  const QByteArray Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- <!DOCTYPE x> -->\n";
  // An encoding's name that makes the body a megabyte, and an entity's name
  // of 4 KB: the reader's words repeat them.
  const QByteArray EncodingHead = "<?xml version=\"1.0\" encoding=\"";
  const QByteArray EncodingTail = "\"?><a/>";
  const QByteArray LongEncoding =
      EncodingHead +
      QByteArray("Ab ").repeated(1 << 19).left((1 << 20) - EncodingHead.size() - EncodingTail.size()) +
      EncodingTail;
  const QByteArray LongEntity = Head + "<a>&" + QByteArray(4096, 'e') + ";</a>" + Tail;
  QStringEncoder Utf16(QStringConverter::Utf16LE, QStringEncoder::Flag::WriteBom);
  struct TCase {
    const char *Name;
    QByteArray Body;
    const char *Refusal;      // empty: accepted
    int Depth;                // the deepest level the reader reached
    qint64 Elements;          // the start tags it read
    qint64 Nodes;             // the nodes it read
    qint64 Attributes;        // the attributes the byte pass found
    qsizetype MarkupEnd = -1; // where the byte pass stopped; -1: at the end
  };
  // In "20,000 nodes", Head gives 3 nodes (root, status, text) and 19,997 <a/> give the rest,
  // 20,000 in all; one more element is refused. In "texts between elements", each "<a/>x" adds two
  // nodes, so 3 + 2 × 9,999 = 20,001. In the "501 attributes" rows, MarkupEnd points at the "=" of
  // the 501st attribute: each "<a b=''/>" is 9 bytes, and "=" sits 4 bytes into a tag and 5 bytes
  // into " a500=".
  const TCase Cases[] = {
      {"32 levels", Nested("GeocodeResponse", "result", 31), "", 32, 33, 35, 0},
      {"33 levels", Nested("GeocodeResponse", "result", 32), TooDeep, 33, 34, 34, 0},
      {"32 levels after a prefix that is not declared", Nested("GeocodeResponse", "result", 31, "<p:x/>"), "",
       32, 34, 36, 0},
      {"33 levels after a prefix that is not declared", Nested("GeocodeResponse", "result", 32, "<p:x/>"),
       TooDeep, 33, 35, 35, 0},
      // Not well-formed and too deep: the depth is what is reported.
      {"unclosed and too deep", QByteArray("<a>").repeated(40), TooDeep, 33, 33, 32, 0},
      {"unclosed within the limit", QByteArray("<a>").repeated(32), "not XML", 32, 32, 32, 0},
      {"50,000 levels after a prefix that is not declared",
       Nested("GeocodeResponse", "result", 50000, "<p:x/>"), TooDeep, 33, 35, 35, 0},
      {"half a million levels", Nested("GeocodeResponse", "result", 500000), TooDeep, 33, 34, 34, 0},

      // A document type declaration is refused before anything in it is
      // expanded; the same text in a comment, in character data or in a
      // processing instruction is none.
      {"a declaration after a comment", Declaration + Entity + Head + Tail, DocumentType, 0, 0, 0, 0,
       Declaration.size()},
      {"a DTD entity of 1,000 empty elements, used 10,000 times",
       Entity + Head + QByteArray("&e;").repeated(10000) + Tail, DocumentType, 0, 0, 0, 0, 0},
      {"an ATTLIST default on a million empty elements",
       "<!DOCTYPE GeocodeResponse [<!ATTLIST a b CDATA \"c\">]>" + Head +
           QByteArray("<a/>").repeated(1000000) + Tail,
       DocumentType, 0, 0, 0, 0, 0},
      {"a declaration in a comment, character data and a processing instruction",
       Declaration + Head + "<a><![CDATA[<!DOCTYPE x>]]></a><?p <!DOCTYPE x>?>" + Tail, "", 2, 3, 7, 0},

      // The attributes of all tags together. A "=" or ">" in a value, a
      // text or a comment is not one.
      {"500 attributes in 500 tags", Attributes(500), "", 2, 502, 503, 500},
      {"501 attributes in 501 tags", Attributes(501), TooManyAttributes, 0, 0, 0, 501,
       Head.size() + 500 * 9 + 4},
      {"500 attributes on one element", OneTag(500), "", 2, 3, 4, 500},
      {"100,000 attributes on one element", ManyAttributes, TooManyAttributes, 0, 0, 0, 501,
       ManyAttributes.indexOf(" a500=") + 5},
      {"signs in values, texts and comments",
       Head + "<a b=\"x>y\" c='1=2=3' d=\"'\">=><!-- = --></a><?p a=b?>" + Tail, "", 2, 3, 7, 3},

      // The nodes: elements, texts, comments and processing instructions,
      // but not the whitespace between elements.
      {"20,000 nodes", Head + QByteArray("<a/>").repeated(19997) + Tail, "", 2, 19999, 20000, 0},
      {"20,000 nodes between blanks", Head + QByteArray("\n <a/>").repeated(19997) + "\n" + Tail, "", 2,
       19999, 20000, 0},
      {"20,001 nodes", Head + QByteArray("<a/>").repeated(19998) + Tail, TooManyNodes, 2, 20000, 20001, 0},
      {"a million empty siblings", Head + QByteArray("<a/>").repeated(1000000) + Tail, TooManyNodes, 2, 20000,
       20001, 0},
      {"texts between elements", Head + QByteArray("<a/>x").repeated(100000) + Tail, TooManyNodes, 2, 10001,
       20001, 0},
      {"comments", Head + QByteArray("<!---->").repeated(100000) + Tail, TooManyNodes, 2, 2, 20001, 0},
      {"processing instructions", Head + QByteArray("<?a?>").repeated(100000) + Tail, TooManyNodes, 2, 2,
       20001, 0},
      {"character data", Head + QByteArray("<![CDATA[ ]]><a/>").repeated(100000) + Tail, TooManyNodes, 2,
       10001, 20001, 0},

      // The services send UTF-8: in another encoding the bytes would not be
      // the markup they look like.
      {"UTF-16", Utf16(QString::fromUtf8(Head + Tail)), NotUtf8, 0, 0, 0, 0, 0},
      {"Latin-1 declared", "<?xml version='1.0' encoding='ISO-8859-1'?>" + Head + Tail, NotUtf8, 0, 0, 0, 0,
       0},
      {"UTF-7 declared, with a declaration",
       "<?xml version='1.0' encoding='UTF-7'?>+ADw-!DOCTYPE a+AD4-" + Head + Tail, NotUtf8, 0, 0, 0, 0, 0},
      {"utf-8 declared, with a byte order mark",
       "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?>" + Head + Tail, "", 2, 2, 3, 0},

      // Not XML, and the message quotes a short piece of why.
      {"an encoding name of a megabyte", LongEncoding, "not XML", 0, 0, 0, 0},
      {"an entity name of 4 KB", LongEntity, "not XML", 2, 3, 4, 0},
  };
  using TReader = std::function<void(const QByteArray &)>;
  // All three readers apply the same bounds, whatever the document element is, so each row is read
  // by each of them.
  const std::pair<const char *, TReader> Readers[] = {
      {"geocoding", [](const QByteArray &Body) { ReadGeoCodeReply(Body); }},
      {"elevation", [](const QByteArray &Body) { ReadElevationReply(Body); }},
      {"time zone", [](const QByteArray &Body) { ReadTimeZoneReply(Body); }},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TReplyScan Scan = ScanReply(Case.Body);
    ASSERT_EQ(Scan.Depth, Case.Depth);
    ASSERT_EQ(Scan.Elements, Case.Elements);
    ASSERT_EQ(Scan.Nodes, Case.Nodes);
    ASSERT_EQ(Scan.Attributes, Case.Attributes);
    ASSERT_EQ(Scan.MarkupEnd, Case.MarkupEnd < 0 ? Case.Body.size() : Case.MarkupEnd);
    // A scan fault must occur exactly when the row expects a refusal.
    ASSERT_EQ(Scan.Fault == TReplyFault::None, QByteArray(Case.Refusal).isEmpty());
    for (const auto &[Name, Read] : Readers) {
      SCOPED_TRACE(Name);
      QString Message;
      try {
        Read(Case.Body);
      } catch (const EGeoServiceError &E) {
        Message = E.Message();
      }
      if (QByteArray(Case.Refusal).isEmpty())
        ASSERT_EQ(Message, QString());
      else
        ASSERT_TRUE(Message.contains(QLatin1String(Case.Refusal))) << Message.left(500).toStdString();
      // One line of a message box, whatever the reply held.
      ASSERT_LE(Message.size(), 400) << Message.left(500).toStdString();
      ASSERT_FALSE(Message.contains(QLatin1Char('\n')));
    }
  }
  // Accepted, the prefix is an element like any other.
  const TGeoCodeReply Reply = ReadGeoCodeReply(Nested("GeocodeResponse", "result", 31, "<p:x/>"));
  EXPECT_EQ(Reply.Status, QStringLiteral("OK"));
  EXPECT_EQ(Reply.Results.size(), 1u);

  // Through a request: the error, no notice.
  for (const QByteArray &Body : {Nested("GeocodeResponse", "result", 50000, "<p:x/>"), ManyAttributes}) {
    Server.RouteOthers(TReply::Ok(Body));
    try {
      GetGeoCode(QStringLiteral("Rome"), Config);
      ADD_FAILURE() << "no error";
    } catch (const EGeoServiceError &E) {
      // Through a request, the message is exactly the refusal text, with nothing added.
      EXPECT_EQ(E.Message(), QString::fromLatin1(Body == ManyAttributes ? TooManyAttributes : TooDeep));
    }
  }
  EXPECT_TRUE(Recorder.Messages.isEmpty());
}

TEST_F(GeoServices, RedirectionsAreFollowedUpToFifteen) {
  // A chain of 15 redirections ends at the reply; 16 are too many.
  for (int I = 1; I <= 16; ++I)
    Server.Route("/r" + QByteArray::number(I), TReply::Redirect(302, "/r" + QByteArray::number(I + 1)));
  // The test relies on this later route replacing the redirect that the loop set for /r16. The
  // first call then redirects to /r2 and on to /r16, which is 15 redirections, and returns "7".
  // Starting at /r1 takes 16 redirections, and the call throws.
  Server.Route("/r16", TReply::Ok(ElevationXml("OK", "7")));
  Server.Route("/r17", TReply::Ok(ElevationXml("OK", "8")));
  Server.RouteOthers(TReply::Redirect(301, "/r2"));
  EXPECT_EQ(GetElevation(QStringLiteral("1,2"), Config), QStringLiteral("7"));
  Server.RouteOthers(TReply::Redirect(301, "/r1"));
  EXPECT_THROW(GetElevation(QStringLiteral("1,2"), Config), EGeoServiceError);
}

TEST_F(GeoServices, CertificatesAreVerified) {
  Server.RouteOthers(TReply::Ok(ElevationXml("OK", "1")));
  // The default configuration does not know the test server's certificate, so the handshake must
  // fail.
  Config.Network.SslConfiguration = QSslConfiguration::defaultConfiguration();
  try {
    GetElevation(QStringLiteral("1,2"), Config);
    ADD_FAILURE() << "an unknown certificate was accepted";
  } catch (const EGeoServiceError &E) {
    EXPECT_TRUE(E.Message().contains(QLatin1String("secure connection"))) << E.what();
  }
  // The elevation path was never requested, which shows that the failure came before any HTTP
  // request was sent.
  EXPECT_EQ(Server.RequestsFor("/maps/api/elevation/xml?locations=1,2&sensor=false"), 0);
}

TEST_F(GeoServices, ProbeAsksTheConfiguredServerOnly) {
  // The probe sends one recursive DNS query of type A and class IN for the given name to the
  // configured DNS server.
  EXPECT_TRUE(CheckConnection(QStringLiteral("maps.example.test"), Config));
  const QList<TDnsQuery> Queries = Dns.Queries();
  ASSERT_EQ(Queries.size(), 1);
  EXPECT_EQ(Queries[0].Name, "maps.example.test");
  EXPECT_EQ(Queries[0].Type, 1);  // A
  EXPECT_EQ(Queries[0].Class, 1); // IN
  EXPECT_TRUE(Queries[0].RecursionDesired);

  struct TCase {
    const char *Name;
    TFakeDns::TMode Mode;
    bool Result;
  };
  // Only "no records", "refused" and "malformed" make the probe fail. An answer holding only an
  // alias counts as reachable.
  const TCase Cases[] = {
      {"no records", TFakeDns::TMode::NoRecords, false},  {"refused", TFakeDns::TMode::Refuse, false},
      {"malformed", TFakeDns::TMode::Malformed, false},   {"an alias only", TFakeDns::TMode::AliasOnly, true},
      {"answering again", TFakeDns::TMode::Answer, true},
  };
  // An answer ends the wait: the probe returns long before its time-out.
  Config.ProbeTimeoutMs = 8000;
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Dns.SetMode(Case.Mode);
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_EQ(CheckConnection(QStringLiteral("maps.example.test"), Config), Case.Result);
    // Each answer, even a failing one, must end the wait before the 8-second time-out.
    EXPECT_LT(Clock.elapsed(), Config.ProbeTimeoutMs);
  }
  EXPECT_TRUE(Recorder.Messages.isEmpty());
}

TEST_F(GeoServices, ProbeGivesUpAfterItsWait) {
  // These are the defaults the tests depend on: a 5-second probe, DNS port 53, a 30-second request
  // time-out and an https base URL.
  EXPECT_EQ(DefaultGeoServiceConfig().ProbeTimeoutMs, 5000);
  EXPECT_EQ(DefaultGeoServiceConfig().DnsPort, 53);
  EXPECT_EQ(DefaultGeoServiceConfig().Network.TimeoutMs, 30000);
  EXPECT_TRUE(DefaultGeoServiceConfig().BaseURL.startsWith(QLatin1String("https://")));

  Dns.SetMode(TFakeDns::TMode::Silent);
  Config.ProbeTimeoutMs = 300;
  QElapsedTimer Clock;
  Clock.start();
  EXPECT_FALSE(CheckConnection(QStringLiteral("maps.example.test"), Config));
  // Its own wait, not the default of five seconds, ended it.
  EXPECT_GE(Clock.elapsed(), 250);
  EXPECT_LT(Clock.elapsed(), 4000);
  // The probe sends its query once and does not repeat it while it waits.
  EXPECT_EQ(Dns.Queries().size(), 1);

  // No server at all: a closed port, a server address that is none.
  Config.DnsPort = 1; // nothing listens there on 127.0.0.1
  EXPECT_FALSE(CheckConnection(QStringLiteral("maps.example.test"), Config));
  Config.DnsServer = QStringLiteral("not an address");
  EXPECT_FALSE(CheckConnection(QStringLiteral("maps.example.test"), Config));
  // A fresh config is used because Config was changed above, so only the empty host name makes
  // this probe fail.
  EXPECT_FALSE(CheckConnection(QString(), TestConfig(Server, Dns.Port())));
}

TEST(GeoServiceTexts, StatusToText) {
  // The expected texts follow the first letter alone: "over" and even "OK" give the quota text,
  // and "z" gives no results. "éclair", "UNKNOWN_ERROR" and the empty status give the unknown
  // error.
  const std::pair<const char *, const char *> Cases[] = {
      {"INVALID_REQUEST", "Invalid request"}, {"OVER_QUERY_LIMIT", "Quota has exceeded"},
      {"over", "Quota has exceeded"},         {"REQUEST_DENIED", "Request Denied"},
      {"ZERO_RESULTS", "No results"},         {"z", "No results"},
      {"UNKNOWN_ERROR", "Unknown error"},     {"", "Unknown error"},
      {"OK", "Quota has exceeded"},           {"éclair", "Unknown error"},
  };
  for (const auto &[Status, Text] : Cases)
    EXPECT_EQ(StatusToText(QString::fromUtf8(Status)), QString::fromUtf8(Text)) << Status;
}

TEST(GeoServiceTexts, CoordinatesForTheNextRequestsAreRebuiltFromNumbers) {
  // Each part is read as a number and written again. Blanks, a "+" sign and trailing zeros go
  // away, and exponents are written out in full, as in "1e-5", which becomes "0.00001". Text after
  // the number makes that part empty. A latitude must lie within ±90 and a longitude within ±180,
  // so "180","-90" keeps only the longitude. "1e-4000" is read as 0, while "1e4000" gives nothing.
  const std::pair<TGCodeRec, const char *> Cases[] = {
      {{"", "", "", "41.9027835", "12.4963655"}, "41.9027835,12.4963655"},
      {{"", "", "", " -12.50 ", "+77"}, "-12.5,77"},
      {{"", "", "", "1e-5", "0"}, "0.00001,0"},
      {{"", "", "", "41.9&key=x", "12,5"}, ","},
      {{"", "", "", "", ""}, ","},
      // Not finite or beyond the range of a latitude or longitude: no number.
      {{"", "", "", "1e4000", "1e-4000"}, ",0"},
      {{"", "", "", "-1e5000", "1e5000"}, ","},
      {{"", "", "", "90", "-180"}, "90,-180"},
      {{"", "", "", "-90.000001", "180.000001"}, ","},
      {{"", "", "", "180", "-90"}, ",-90"},
      // At most 12 decimals.
      {{"", "", "", "0.0000000000004", "-1.23456789012345"}, "0,-1.234567890123"},
  };
  for (const auto &[Rec, Text] : Cases) {
    EXPECT_EQ(ResultLatLng(Rec), QString::fromLatin1(Text)) << Rec.Lat << " " << Rec.Lng;
    // Both parts or neither is a place.
    EXPECT_EQ(HasCoordinates(Rec), !QByteArray(Text).startsWith(',') && !QByteArray(Text).endsWith(','))
        << Rec.Lat << " " << Rec.Lng;
  }
}

TEST(GeoServiceTexts, ApiKeyFromTheSettingsFile) {
  QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("Orvatide.dat"));
  // A missing file gives an empty key rather than an error.
  EXPECT_EQ(ReadMapApiKey(Name), QString()); // no file
  QFile File(Name);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  // The same key name in another section is ignored; only the section named like the file counts,
  // and the blanks around the name and the value are trimmed.
  File.write("[MainForm]\nMapApiKey=wrong\n[Orvatide]\nMapApiKey = AIzaKey \n");
  File.close();
  EXPECT_EQ(ReadMapApiKey(Name), QStringLiteral("AIzaKey"));
  // An empty file name also gives an empty key.
  EXPECT_EQ(ReadMapApiKey(QString()), QString());
}
