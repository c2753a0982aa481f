// The place lookup form: its grid, its buttons and the lookup it runs
// against the tests' own HTTPS and DNS servers.
#include "online/geosearchform.h"
#include "../support/ownprocess.h"
#include "geotestsupport.h"
#include "numberformat.h"
#include "online/programend.h"
#include "online/webupgrade.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <limits>

namespace {

// A form whose lookup is given by the test.
class TFakeLookupForm : public TGeoSearchForm {
public:
  explicit TFakeLookupForm(std::function<void(TFakeLookupForm &)> Lookup)
      : TGeoSearchForm(nullptr), FLookup(std::move(Lookup)) {}
  using TGeoSearchForm::closeEvent;
  // Counts the calls of RunLookup. A form that is shown, hidden and shown again must leave it at
  // 1.
  int Lookups = 0;
  // Set from Busy() when RunLookup begins, so it records whether the form counted itself busy
  // during its own lookup.
  bool WasBusy = false;
  // Starts true, so a test that expects false fails both when the lookup never runs and when the
  // buttons were left enabled during it.
  bool ButtonsEnabledDuringLookup = true;
  void AddTexts(const QStringList &Texts) {
    const int Row = SGG->rowCount();
    SGG->setRowCount(Row + 1);
    for (int Column = 0; Column < Texts.size(); ++Column)
      SGG->setItem(Row, Column, new QTableWidgetItem(Texts[Column]));
  }

protected:
  // The form's state is read before the test's lookup runs, so it shows the form as the lookup
  // finds it. Anything the lookup throws leaves this method to the form's caller, which the error
  // test relies on.
  void RunLookup() override {
    ++Lookups;
    WasBusy = Busy();
    ButtonsEnabledDuringLookup = ButtonPanel1->isEnabled();
    FLookup(*this);
  }

private:
  std::function<void(TFakeLookupForm &)> FLookup;
};

QString Cell(const QTableWidget *Grid, int Row, int Column) {
  const QTableWidgetItem *Item = Grid->item(Row, Column);
  return Item ? Item->text() : QStringLiteral("<none>");
}

// Shows the form and then waits up to 20000 ms for it to stop being busy. It returns what
// WaitUntil gives, so false means the lookup still ran when the wait ended.
bool ShowAndWait(TGeoSearchForm &Form) {
  Form.show();
  // The lookup starts from the event loop once the form is shown.
  return WaitUntil([&Form] { return !Form.Busy(); }, 20000);
}

} // namespace

// A form that is never shown runs no lookup, so only its grid, its panel and its buttons as built
// are checked.
TEST(GeoSearchForm, LayoutAsDesigned) {
  TGeoSearchForm Form(nullptr);
  EXPECT_EQ(Form.windowTitle(), QStringLiteral("Tessavine - Geocoding"));
  EXPECT_FALSE(Form.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(Form.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(Form.SearchText, QString());
  EXPECT_EQ(Form.ReferenceTimestamp, 0.0L);
  ASSERT_EQ(Form.SGG->columnCount(), 12);
  EXPECT_EQ(Form.SGG->rowCount(), 0);
  EXPECT_EQ(Form.SGG->currentRow(), -1);
  // A Width of -1 marks a column that must be hidden. Widths are compared only where they are
  // positive.
  struct TColumnCase {
    const char *Title;
    int Width;
    Qt::Alignment Alignment;
  };
  const Qt::Alignment L = Qt::AlignLeft | Qt::AlignVCenter;
  const Qt::Alignment C = Qt::AlignCenter;
  // Twelve columns in grid order. Only the last one, "TZ", is hidden.
  const TColumnCase Columns[] = {
      {"Location(s) found:", 130, L},
      {"Description", 80, L},
      {"Type", 50, L},
      {"Latitude", 80, C},
      {"Longitude", 80, C},
      {"Elevation(m)", 100, C},
      {"Time Zone ID", 100, L},
      {"Time Zone Name", 120, C},
      {"Offset", 80, C},
      {"DST Offset", 80, C},
      {"TZ Reference Date", 120, L},
      {"TZ", -1, L},
  };
  for (int Column = 0; Column < 12; ++Column) {
    SCOPED_TRACE(Column);
    const QTableWidgetItem *Title = Form.SGG->horizontalHeaderItem(Column);
    ASSERT_NE(Title, nullptr);
    EXPECT_EQ(Title->text(), QString::fromLatin1(Columns[Column].Title));
    EXPECT_EQ(Qt::Alignment(Title->textAlignment()), Columns[Column].Alignment);
    // A column is expected hidden exactly when its width in the table is negative.
    EXPECT_EQ(Form.SGG->isColumnHidden(Column), Columns[Column].Width < 0);
    if (Columns[Column].Width > 0) {
      EXPECT_EQ(Form.SGG->columnWidth(Column), Columns[Column].Width);
    }
  }
  EXPECT_EQ(Form.SGG->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(Form.SGG->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(Form.SGG->alternatingRowColors());
  EXPECT_EQ(Form.SGG->verticalHeader()->defaultSectionSize(), 22);
  EXPECT_EQ(Form.Panel1->text(), QStringLiteral("Select a location and press Ok or Cancel"));
  EXPECT_EQ(Form.Panel1->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
  EXPECT_EQ(Form.Panel1->height(), 26);
  EXPECT_NE(Form.ButtonPanel1->button(QDialogButtonBox::Ok), nullptr);
  EXPECT_NE(Form.ButtonPanel1->button(QDialogButtonBox::Cancel), nullptr);
}

TEST(GeoSearchForm, LookupRunsOnceAfterShowingWithButtonsDisabled) {
  TMessageRecorder Recorder;
  // The form is expected to leave no override cursor once its lookup ends, so the one pushed here
  // must be taken off.
  QApplication::setOverrideCursor(Qt::WaitCursor); // as the setup window does
  TFakeLookupForm Form([](TFakeLookupForm &F) {
    // Only six texts are given, so columns 6 to 11 of the row hold no items.
    F.AddTexts({"Rome", "locality", "political", "41N54'10\"", "012E29'46\"", "20.0"});
  });
  EXPECT_EQ(Form.Lookups, 0);
  // The size given before showing becomes the fixed size: minimum, maximum and actual size must
  // all equal 600 by 150 afterwards.
  Form.resize(600, 150); // as the setup window places it
  ASSERT_TRUE(ShowAndWait(Form));
  EXPECT_EQ(Form.Lookups, 1);
  // The user cannot change the size it was shown with.
  EXPECT_EQ(Form.size(), QSize(600, 150));
  EXPECT_EQ(Form.minimumSize(), QSize(600, 150));
  EXPECT_EQ(Form.maximumSize(), QSize(600, 150));
  // During the lookup the form was busy and its buttons were disabled. After it, the buttons are
  // enabled again.
  EXPECT_TRUE(Form.WasBusy);
  EXPECT_FALSE(Form.ButtonsEnabledDuringLookup);
  EXPECT_TRUE(Form.ButtonPanel1->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The first place is current, as in a grid whose first row is.
  EXPECT_EQ(Form.SGG->currentRow(), 0);
  // Hiding and showing again must not start a second lookup, so the count stays at 1.
  Form.hide();
  Form.show();
  QApplication::processEvents();
  EXPECT_EQ(Form.Lookups, 1);
  EXPECT_TRUE(Recorder.Messages.isEmpty());
}

TEST(GeoSearchForm, OkTakesTheChosenRowAndWithoutOneCountsAsCancel) {
  TMessageRecorder Recorder;
  auto TwoPlaces = [](TFakeLookupForm &F) {
    // All twelve texts are given, so column 11 holds an item and can be read back for the chosen
    // row.
    F.AddTexts({"Rome", "", "", "41N54'10\"", "012E29'46\"", "", "", "", "", "", "", "+01:00"});
    F.AddTexts({"Paris", "", "", "48N51'24\"", "002E21'08\"", "", "", "", "", "", "", "+02:00"});
  };
  {
    TFakeLookupForm Form(TwoPlaces);
    ASSERT_TRUE(ShowAndWait(Form));
    // Selects Paris, the second row, before Ok is pressed.
    Form.SGG->setCurrentCell(1, 0);
    Form.ButtonPanel1->button(QDialogButtonBox::Ok)->click();
    // The chosen row stays current after Ok, so a caller can read its cells, as the checks below
    // do.
    EXPECT_EQ(Form.result(), QDialog::Accepted);
    ASSERT_EQ(Form.SGG->currentRow(), 1);
    EXPECT_EQ(Cell(Form.SGG, 1, 0), QStringLiteral("Paris"));
    EXPECT_EQ(Cell(Form.SGG, 1, 3), QStringLiteral("48N51'24\""));
    EXPECT_EQ(Cell(Form.SGG, 1, 4), QStringLiteral("002E21'08\""));
    EXPECT_EQ(Cell(Form.SGG, 1, 11), QStringLiteral("+02:00"));
  }
  {
    TFakeLookupForm Form(TwoPlaces);
    ASSERT_TRUE(ShowAndWait(Form));
    // clearSelection leaves Qt's current index where it was. The Rejected result therefore shows
    // that Ok looks at the selection.
    Form.SGG->clearSelection();
    Form.ButtonPanel1->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(Form.result(), QDialog::Rejected);
  }
  {
    // A lookup that finds nothing leaves the grid empty with no current row, and Ok then closes
    // the form as a cancel.
    TFakeLookupForm Form([](TFakeLookupForm &) {});
    ASSERT_TRUE(ShowAndWait(Form));
    EXPECT_EQ(Form.SGG->currentRow(), -1);
    Form.ButtonPanel1->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(Form.result(), QDialog::Rejected);
  }
}

TEST(GeoSearchForm, ExecEndsWithTheButtons) {
  TMessageRecorder Recorder;
  TFakeLookupForm Form([](TFakeLookupForm &F) { F.AddTexts({"Rome"}); });
  // A 0 ms timer fires only once exec's event loop runs. It waits for the lookup and then presses
  // Ok from inside that loop.
  QTimer::singleShot(0, &Form, [&Form] {
    WaitUntil([&Form] { return !Form.Busy(); });
    Form.ButtonPanel1->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_EQ(Form.exec(), QDialog::Accepted);
  EXPECT_EQ(Form.SGG->currentRow(), 0);
}

// During the lookup, reject(), Escape and close() each leave the form open. After the lookup,
// Escape hides it with the result Rejected.
TEST(GeoSearchForm, CannotBeClosedWhileTheLookupRunsEscapeAfterwardsCancels) {
  TMessageRecorder Recorder;
  bool ClosedDuringLookup = false;
  bool EscapedDuringLookup = false;
  TFakeLookupForm Form([&](TFakeLookupForm &F) {
    F.reject();
    QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&F, &Escape);
    // Visibility is read right after each attempt, so an attempt that closed the form at once
    // would show up here.
    EscapedDuringLookup = !F.isVisible();
    F.close();
    ClosedDuringLookup = !F.isVisible();
  });
  ASSERT_TRUE(ShowAndWait(Form));
  EXPECT_FALSE(EscapedDuringLookup);
  EXPECT_FALSE(ClosedDuringLookup);
  EXPECT_TRUE(Form.isVisible());
  QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&Form, &Escape);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Form.result(), QDialog::Rejected);
}

// A lookup that throws after adding one row: the row is kept, exactly one Error message carries
// the exception's text, the cursor is reset and the buttons are enabled again.
TEST(GeoSearchForm, ErrorOfTheLookupIsShownAndTheCursorReset) {
  TMessageRecorder Recorder;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TFakeLookupForm Form([](TFakeLookupForm &F) {
    F.AddTexts({"Rome"});
    throw EGeoServiceError(QStringLiteral("The map service answered with the status 404."));
  });
  ASSERT_TRUE(ShowAndWait(Form));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ASSERT_EQ(Recorder.Messages.size(), 1);
  EXPECT_EQ(Recorder.Messages[0].Kind, TOnlineMessageKind::Error);
  EXPECT_EQ(Recorder.Messages[0].Text, QStringLiteral("The map service answered with the status 404."));
  EXPECT_EQ(Form.SGG->rowCount(), 1);
  EXPECT_TRUE(Form.ButtonPanel1->isEnabled());
}

// Painting widens a column to its text plus 10 pixels, and a shorter text later never narrows it
// again.
TEST(GeoSearchForm, ColumnsWidenToTheirTextOnPaintAndNeverNarrow) {
  TMessageRecorder Recorder;
  const QString Long = QStringLiteral("A place name far wider than the first column of the grid");
  TFakeLookupForm Form([&Long](TFakeLookupForm &F) { F.AddTexts({Long, "x"}); });
  Form.resize(900, 300);
  ASSERT_TRUE(ShowAndWait(Form));
  // grab() paints the grid, which is when the widening happens. The events it queues are then
  // processed.
  Form.SGG->grab();
  QApplication::processEvents();
  // For a text 400 pixels wide, column 0 should become 410. The assert below checks that this
  // exceeds the designed 130, so the widening can be seen.
  const int Needed = Form.SGG->fontMetrics().horizontalAdvance(Long) + 10;
  ASSERT_GT(Needed, 130);
  EXPECT_EQ(Form.SGG->columnWidth(0), Needed);
  // "x" is narrower than column 1's designed 80, so that column keeps its width.
  EXPECT_EQ(Form.SGG->columnWidth(1), 80);
  Form.SGG->item(0, 0)->setText(QStringLiteral("Rome"));
  Form.SGG->grab();
  QApplication::processEvents();
  EXPECT_EQ(Form.SGG->columnWidth(0), Needed);
  EXPECT_TRUE(Form.SGG->isColumnHidden(11));
}

// ---------------------------------------------------------------------------
// The whole lookup against the tests' HTTPS and DNS servers.

namespace {

// One place as the geocoding reply lists it, together with the raw bodies served for its elevation
// and time-zone requests. LatLng builds the paths of those two requests.
struct TServedPlace {
  TPlace Place;
  QByteArray LatLng;    // as the requests carry it
  QByteArray Elevation; // the elevation reply
  QByteArray Zone;      // the time-zone reply
};

// The time limits of a lookup.
struct TLimits {
  // 0 keeps the form's own limit, which is 60000 ms for a fresh form.
  int LookupMs = 0; // 0: the form's own
  int RequestTimeoutMs = 10000;
  // 0 leaves the deadline in the test config as it is.
  int DeadlineMs = 0; // 0: the default
};

// Each test gets its own HTTPS test server, fake DNS server and message recorder. SetUp skips the
// test when no test certificate can be made.
class GeoLookup : public ::testing::Test {
protected:
  void SetUp() override {
    if (!TTestCertificate::Get().IsValid()) GTEST_SKIP() << "no TLS or no openssl command";
    ASSERT_TRUE(Server.IsListening());
  }
  // Resets the decimal separator source that every test here sets, so no later test inherits it.
  void TearDown() override { NumberFormat::SetDecimalSeparatorSource({}); }

  // Routes the geocoding reply for "Rome" and the replies of each place.
  void Serve(const QList<TServedPlace> &Places, const QByteArray &Status = "OK") {
    // The geocoding reply lists the places in the order given, which is the order of the grid's
    // rows. The time-zone path carries "1700000000.500", the ReferenceTimestamp that Lookup sets,
    // written with three decimals.
    QList<TPlace> Found;
    for (const TServedPlace &P : Places) Found.append(P.Place);
    Server.Route(GeoCodePath("Rome"), TReply::Ok(GeoCodeXml(Status, Found)));
    for (const TServedPlace &P : Places) {
      Server.Route(ElevationPath(P.LatLng), TReply::Ok(P.Elevation));
      Server.Route(TimeZonePath(P.LatLng, "1700000000.500"), TReply::Ok(P.Zone));
    }
  }

  // Runs one lookup for "Rome" on the clock given (empty: the form's own)
  // and returns the grid's texts.
  QList<QStringList> Lookup(const TLimits &Limits = TLimits(), const TGeoSearchForm::TClock &Clock = {}) {
    // Points the lookup at this test's server and DNS port, with the request time-out taken from
    // Limits.
    TGeoServiceConfig Config = TestConfig(Server, Dns.Port(), Limits.RequestTimeoutMs);
    if (Limits.DeadlineMs > 0) Config.Network.DeadlineMs = Limits.DeadlineMs;
    TGeoSearchForm Form(nullptr, Config);
    if (Limits.LookupMs > 0) Form.SetLookupTimeLimitMs(Limits.LookupMs);
    if (Clock) Form.SetLookupClock(Clock);
    Form.SearchText = QStringLiteral("Rome");
    // The reference date appears as text in column 10 of every row. The timestamp becomes the
    // time-zone requests' parameter.
    Form.ReferenceDate = QStringLiteral("AD 2023-11-14 22:13:20");
    Form.ReferenceTimestamp = 1700000000.5L;
    // Pushed before each lookup, so the check after it shows the form popped it on every path,
    // failures included.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EXPECT_TRUE(ShowAndWait(Form));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Form.ButtonPanel1->isEnabled());
    QList<QStringList> Rows;
    for (int Row = 0; Row < Form.SGG->rowCount(); ++Row) {
      QStringList Texts;
      for (int Column = 0; Column < 12; ++Column) Texts.append(Cell(Form.SGG, Row, Column));
      Rows.append(Texts);
    }
    return Rows;
  }

  // Every path the server has seen during the test, in order. Tests that run more than one lookup
  // take only the later ones with mid(Before).
  QList<QByteArray> Paths() const {
    QList<QByteArray> Result;
    for (const TRequestSeen &Seen : Server.Requests()) Result.append(Seen.Path);
    return Result;
  }

  TTestServer Server{true};
  TFakeDns Dns;
  TMessageRecorder Recorder;
};

// RomeGA writes its offsets as "-18000.0" and "0.0", RomeNY as "-18000" and "0". Both yield the
// same offset texts in their rows.
const TServedPlace RomeIT{{"Rome, Italy", "41.9027835", "12.4963655", {"locality"}},
                          "41.9027835,12.4963655",
                          ElevationXml("OK", "20.637"),
                          TimeZoneXml("OK", "3600", "3600", "Europe/Rome", "Central European Summer Time")};
const TServedPlace RomeGA{{"Rome, GA, USA", "34.257038", "-85.1646726", {"locality", "political"}},
                          "34.257038,-85.1646726",
                          ElevationXml("OK", "185.04"),
                          TimeZoneXml("OK", "-18000.0", "0.0", "America/New_York", "Eastern Standard Time")};
const TServedPlace RomeNY{{"Rome, NY, USA", "43.2128473", "-75.4557304", {"locality", "political"}},
                          "43.2128473,-75.4557304",
                          ElevationXml("OK", "-0.04"),
                          TimeZoneXml("OK", "-18000", "0", "America/New_York", "Eastern Standard Time")};

// 12.4963655 degrees east: 0.4963655 × 60 = 29.78193 minutes and 0.78193 × 60 = 46.9 seconds,
// shown as 012E29'47". An offset of 3600 s is +01:00, and column 11 holds the sum of the standard
// and daylight-saving offsets, +02:00.
const QStringList RomeITRow = {"Rome, Italy",
                               "locality",
                               "",
                               "41N54'10\"",
                               "012E29'47\"",
                               "20.6",
                               "Europe/Rome",
                               "Central European Summer Time",
                               "+01:00",
                               "+01:00",
                               "AD 2023-11-14 22:13:20",
                               "+02:00"};
// 85.1646726 degrees west: 0.1646726 × 60 = 9.880356 minutes and 0.880356 × 60 = 52.8 seconds,
// shown as 085W09'53". The elevation 185.04 is shown to one decimal.
const QStringList RomeGARow = {"Rome, GA, USA",
                               "locality",
                               "political",
                               "34N15'25\"",
                               "085W09'53\"",
                               "185.0",
                               "America/New_York",
                               "Eastern Standard Time",
                               "-05:00",
                               "+00:00",
                               "AD 2023-11-14 22:13:20",
                               "-05:00"};
// The elevation -0.04 rounds to "0.0", with no minus sign.
const QStringList RomeNYRow = {"Rome, NY, USA",
                               "locality",
                               "political",
                               "43N12'46\"",
                               "075W27'21\"",
                               "0.0",
                               "America/New_York",
                               "Eastern Standard Time",
                               "-05:00",
                               "+00:00",
                               "AD 2023-11-14 22:13:20",
                               "-05:00"};

// The paths of a whole lookup of "Rome" (all three places), in order.
QList<QByteArray> RomePaths() {
  // The geocoding request comes first. Then each place in reply order gets its elevation request
  // followed by its time-zone request, before the next place starts.
  QList<QByteArray> Paths = {GeoCodePath("Rome")};
  for (const TServedPlace *Place : {&RomeIT, &RomeGA, &RomeNY})
    Paths << ElevationPath(Place->LatLng) << TimeZonePath(Place->LatLng, "1700000000.500");
  return Paths;
}

} // namespace

TEST_F(GeoLookup, ThreePlacesInReplyOrderEachAfterItsOwnRequests) {
  NumberFormat::SetDecimalSeparatorSource([] { return '.'; });
  Serve({RomeIT, RomeGA, RomeNY});
  const QList<QStringList> Rows = Lookup();
  ASSERT_EQ(Rows.size(), 3);
  EXPECT_EQ(Rows[0], RomeITRow);
  EXPECT_EQ(Rows[1], RomeGARow);
  EXPECT_EQ(Rows[2], RomeNYRow);
  const QList<QByteArray> Expected = RomePaths();
  EXPECT_EQ(Paths(), Expected);
  // One DNS query per lookup, made by the probe for the map host's name.
  EXPECT_EQ(Dns.Queries().size(), 1);
  EXPECT_EQ(Dns.Queries().value(0).Name, "127.0.0.1"); // the map host's name
  EXPECT_TRUE(Recorder.Messages.isEmpty());
}

TEST_F(GeoLookup, TheSameUnderAGermanLocale) {
  NumberFormat::SetDecimalSeparatorSource([] { return '.'; });
  Serve({RomeIT, RomeGA, RomeNY});
  const QList<QStringList> English = Lookup();
  const QList<QByteArray> EnglishPaths = Paths();

  // The user's numbers now have a decimal comma; where the system has the
  // real locale, the C and C++ libraries use it too.
  NumberFormat::SetDecimalSeparatorSource([] { return ','; });
  // Saves the Qt, C and C++ locales so they can be restored after the German lookup.
  const QLocale PreviousQt;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const std::string PreviousC = std::setlocale(LC_ALL, nullptr);
  std::locale PreviousCpp;
  bool RealLocale = false;
  try {
    // Constructing a locale that the system lacks throws, and only the Qt locale and the separator
    // change then. Setting a named global locale also sets the C locale, which is why the C locale
    // is restored on its own as well.
    PreviousCpp = std::locale::global(std::locale("de_DE.UTF-8"));
    RealLocale = true;
  } catch (const std::exception &) {
  }
  const qsizetype Before = Server.Requests().size();
  const QList<QStringList> German = Lookup();
  // Only the German lookup's requests. Equal paths mean the request parameters never take the
  // user's decimal comma.
  const QList<QByteArray> GermanPaths = Paths().mid(Before);
  if (RealLocale) std::locale::global(PreviousCpp);
  std::setlocale(LC_ALL, PreviousC.c_str());
  QLocale::setDefault(PreviousQt);

  EXPECT_EQ(GermanPaths, EnglishPaths);
  ASSERT_EQ(German.size(), 3);
  // Only the elevation column follows the user's separator. Coordinates and offsets stay as in the
  // English rows.
  QList<QStringList> Expected = English;
  Expected[0][5] = QStringLiteral("20,6");
  Expected[1][5] = QStringLiteral("185,0");
  Expected[2][5] = QStringLiteral("0,0");
  EXPECT_EQ(German, Expected);
  EXPECT_TRUE(Recorder.Messages.isEmpty());
}

TEST_F(GeoLookup, ZoneOrElevationNotFoundStillGivesTheRow) {
  NumberFormat::SetDecimalSeparatorSource([] { return '.'; });
  TServedPlace NoZone = RomeGA;
  // A zone reply of ZERO_RESULTS still carries numbers, and they must be ignored.
  NoZone.Zone = TimeZoneXml("ZERO_RESULTS", "-18000", "0");
  TServedPlace NoElevation = RomeNY;
  NoElevation.Elevation = ElevationXml("INVALID_REQUEST", "12");
  Serve({RomeIT, NoZone, NoElevation});
  const QList<QStringList> Rows = Lookup();
  ASSERT_EQ(Rows.size(), 3);
  EXPECT_EQ(Rows[0], RomeITRow);
  QStringList Expected = RomeGARow;
  // Without a zone, the zone's name columns are empty and all three offset columns show +00:00.
  Expected[6] = Expected[7] = QString();
  Expected[8] = Expected[9] = Expected[11] = QStringLiteral("+00:00");
  EXPECT_EQ(Rows[1], Expected);
  Expected = RomeNYRow;
  // An elevation reply of INVALID_REQUEST empties column 5 and adds no message. Only the missing
  // zone gives one.
  Expected[5] = QString();
  EXPECT_EQ(Rows[2], Expected);
  EXPECT_EQ(Recorder.Texts(), QStringList{QStringLiteral("Time Zone Not Found: No results")});
}

// A 404 on the second place's elevation stops the lookup: the first row stays, one Error message
// is shown, and no request for the second place's zone or the third place goes out.
TEST_F(GeoLookup, AnErrorOnTheSecondPlaceKeepsTheFirstRow) {
  NumberFormat::SetDecimalSeparatorSource([] { return '.'; });
  Serve({RomeIT, RomeGA, RomeNY});
  Server.Route(ElevationPath(RomeGA.LatLng), TReply::Code(404));
  const QList<QStringList> Rows = Lookup();
  ASSERT_EQ(Rows.size(), 1);
  EXPECT_EQ(Rows[0], RomeITRow);
  ASSERT_EQ(Recorder.Messages.size(), 1);
  EXPECT_EQ(Recorder.Messages[0].Kind, TOnlineMessageKind::Error);
  EXPECT_EQ(Recorder.Messages[0].Text, QStringLiteral("The map service answered with the status 404."));
  EXPECT_EQ(Server.RequestsFor(TimeZonePath(RomeGA.LatLng, "1700000000.500")), 0);
  EXPECT_EQ(Server.RequestsFor(ElevationPath(RomeNY.LatLng)), 0);
}

TEST_F(GeoLookup, ANumberThatNoPlaceHasEndsTheLookup) {
  NumberFormat::SetDecimalSeparatorSource([] { return '.'; });
  // The second place's numbers: refused with their reply, the first place
  // kept, nothing more asked, and the setup window offered no offset.
  struct TCase {
    const char *Name;
    QByteArray Elevation, Zone;
    const char *Message;
  };
  // 50400 + 3600 s is 15 hours, past +14:00. The others are a value too large, no number, twenty
  // digits or empty.
  const TCase Cases[] = {
      {"a huge elevation", ElevationXml("OK", "1e4931"), RomeGA.Zone, "an elevation"},
      {"an elevation that is no number", ElevationXml("OK", "high"), RomeGA.Zone, "an elevation"},
      {"a standard offset of twenty digits", RomeGA.Elevation, TimeZoneXml("OK", "99999999999999999999", "0"),
       "a standard time offset"},
      {"an empty standard offset", RomeGA.Elevation, TimeZoneXml("OK", "", "0"), "a standard time offset"},
      {"a huge daylight-saving offset", RomeGA.Elevation, TimeZoneXml("OK", "0", "1e4000"),
       "a daylight-saving offset"},
      {"a sum beyond +14:00", RomeGA.Elevation, TimeZoneXml("OK", "50400", "3600"), "time offsets whose sum"},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Recorder.Messages.clear();
    TServedPlace Broken = RomeGA;
    Broken.Elevation = Case.Elevation;
    Broken.Zone = Case.Zone;
    Serve({RomeIT, Broken, RomeNY});
    const qsizetype Before = Server.Requests().size();
    // Each case yields only the first place's row, so nothing after the broken place reached the
    // grid.
    EXPECT_EQ(Lookup(), QList<QStringList>{RomeITRow});
    ASSERT_EQ(Recorder.Messages.size(), 1);
    EXPECT_EQ(Recorder.Messages[0].Kind, TOnlineMessageKind::Error);
    EXPECT_TRUE(Recorder.Messages[0].Text.startsWith(QLatin1String("The reply of the map service holds ") +
                                                     QLatin1String(Case.Message)))
        << Recorder.Messages[0].Text.toStdString();
    // The third place's elevation is never asked once the second place's reply is refused.
    EXPECT_FALSE(Paths().mid(Before).contains(ElevationPath(RomeNY.LatLng)));
  }
}

TEST_F(GeoLookup, ANumberWrittenInFullGivesItsRowAndTheLookupGoesOn) {
  NumberFormat::SetDecimalSeparatorSource([] { return '.'; });
  // The second place's elevation as a service that keeps 32-bit floats
  // writes it, and its offset in exponent form: all three places offered.
  TServedPlace Written = RomeGA;
  // -0.012299999594688416 rounds to 0.0 at one decimal, and -1.8E4 is -18000, giving -05:00 as in
  // RomeGARow.
  Written.Elevation = ElevationXml("OK", "-0.012299999594688416");
  Written.Zone = TimeZoneXml("OK", "-1.8E4", "0.0", "America/New_York", "Eastern Standard Time");
  Serve({RomeIT, Written, RomeNY});
  const QList<QStringList> Rows = Lookup();
  ASSERT_EQ(Rows.size(), 3);
  EXPECT_EQ(Rows[0], RomeITRow);
  QStringList Expected = RomeGARow;
  Expected[5] = QStringLiteral("0.0");
  EXPECT_EQ(Rows[1], Expected);
  EXPECT_EQ(Rows[2], RomeNYRow);
  EXPECT_EQ(Paths(), RomePaths());
  EXPECT_TRUE(Recorder.Messages.isEmpty());
}

// The largest texts a reply can give, with the numbers at their bounds: every cell must fit its
// column's width in UTF-8 bytes.
TEST(GeoSearchFormTexts, EveryCellOfARowHasABoundedWidth) {
  NumberFormat::SetDecimalSeparatorSource([] { return '.'; });
  // The widest record a reply gives, with the numbers at their bounds: each
  // cell within its field's width, the coordinates and offsets within
  // their formats, the elevation within "-12000.0".
  const QByteArray Face = "\xF0\x9F\x98\x80";
  // A four-byte UTF-8 character repeated 25 times is 100 bytes, and 12 times plus "ab" is 50
  // bytes, each exactly its field's width.
  const TGCodeRec Result{Face.repeated(25).toStdString(), Face.repeated(12).toStdString() + "ab",
                         std::string(50, 't'), "-89.99999999999999999", "-179.9999999999999999"};
  // -43200 s is -12:00, and adding the negative zero daylight-saving offset leaves the sum at
  // -12:00.
  const TGTimeZoneRec Zone{std::string(50, 'i'), std::string(50, 'n'), "-43200.0000000000000",
                           "-0.00000000000000000"};
  // Column 10 allows 0 bytes because the reference date passed below is empty.
  const int Widths[] = {100, 50, 50, 9, 10, 8, 50, 50, 6, 6, 0, 6};
  struct TCase {
    const char *Name;
    QString Elevation;
    const char *Shown;
  };
  // "-0." followed by 252 zeros and "1" is 256 bytes long. Its value rounds to "0.0", again with
  // no minus sign.
  const TCase Elevations[] = {
      {"the deepest", QStringLiteral("-12000"), "-12000.0"},
      {"the highest, rounded", QStringLiteral("8999.96"), "9000.0"},
      {"a huge one", QStringLiteral("1e4931"), ""},
      {"one of twenty digits", QStringLiteral("99999999999999999999"), ""},
      {"one of 256 bytes", QStringLiteral("-0.") + QString(252, QLatin1Char('0')) + QStringLiteral("1"),
       "0.0"},
  };
  for (const TCase &Case : Elevations) {
    SCOPED_TRACE(Case.Name);
    const QString Shown = TGeoSearchForm::ElevationText(ElevationMetres(Case.Elevation));
    EXPECT_EQ(Shown.toStdString(), Case.Shown);
    const QStringList Row = TGeoSearchForm::RowTexts(Result, Shown, Zone, ZoneOffsets(Zone), QString());
    ASSERT_EQ(Row.size(), 12);
    for (int Column = 0; Column < 12; ++Column)
      EXPECT_LE(Row[Column].toUtf8().size(), Widths[Column]) << Column << " " << Row[Column].toStdString();
    EXPECT_EQ(Row[8], QStringLiteral("-12:00"));
    EXPECT_EQ(Row[11], QStringLiteral("-12:00"));
  }
  // A value that no place has is shown as none, wherever it came from.
  for (const long double Metres :
       {1e4931L, -12000.01L, 9000.01L, std::numeric_limits<long double>::quiet_NaN()})
    EXPECT_EQ(TGeoSearchForm::ElevationText(Metres), QString()) << double(Metres);
  EXPECT_EQ(TGeoSearchForm::ElevationText(std::nullopt), QString());
  // A plain TEST has no TearDown, so the separator source is reset here.
  NumberFormat::SetDecimalSeparatorSource({});
}

// Of 25 places only the first 20 are read. Places 2 to 5 have no usable position, so 16 places are
// offered, and each costs two requests.
TEST_F(GeoLookup, TwentyPlacesAtMostAndOnlyThoseWithAPosition) {
  NumberFormat::SetDecimalSeparatorSource([] { return '.'; });
  // 25 places: the first twenty are read, and of those the ones whose
  // position is no number are not offered and cost no request.
  QList<TPlace> Found;
  QList<QByteArray> Expected = {GeoCodePath("Rome")};
  QStringList Offered;
  for (int I = 1; I <= 25; ++I) {
    const QByteArray N = QByteArray::number(I);
    // Place N lies at latitude N and longitude -N, so its requests use the LatLng "N,-N".
    TPlace Place{"Place " + N, N, "-" + N, {"locality"}};
    // Latitude 1e4000, longitude 181, no geometry and latitude -90.5: each is a position no place
    // has.
    if (I == 2) Place.Lat = "1e4000";
    if (I == 3) Place.Lng = "181";
    if (I == 4) Place.Lat = Place.Lng = QByteArray(); // no geometry
    if (I == 5) Place.Lat = "-90.5";
    Found.append(Place);
    if (I > 20 || (I >= 2 && I <= 5)) continue;
    Offered.append(QString::fromLatin1("Place " + N));
    Expected.append(ElevationPath(N + ",-" + N));
    Expected.append(TimeZonePath(N + ",-" + N, "1700000000.500"));
  }
  Server.Route(GeoCodePath("Rome"), TReply::Ok(GeoCodeXml("OK", Found)));
  // Every path not routed explicitly gets an elevation reply of "1". The time-zone paths are
  // routed below with zero offsets.
  Server.RouteOthers(TReply::Ok(ElevationXml("OK", "1")));
  for (const QByteArray &Path : Expected.mid(1))
    if (Path.contains("/timezone/")) Server.Route(Path, TReply::Ok(TimeZoneXml("OK", "0", "0")));
  const QList<QStringList> Rows = Lookup();
  QStringList Names;
  for (const QStringList &Row : Rows) Names.append(Row.value(0));
  EXPECT_EQ(Names, Offered);
  EXPECT_EQ(Paths(), Expected);
  EXPECT_TRUE(Recorder.Messages.isEmpty());
}

TEST_F(GeoLookup, TheWholeLookupEndsAtItsTimeLimit) {
  NumberFormat::SetDecimalSeparatorSource([] { return '.'; });
  EXPECT_EQ(TGeoSearchForm(nullptr).LookupTimeLimitMs(), 60000);
  EXPECT_EQ(
      TGeoSearchForm::TimeLimitText(60000).toStdString(),
      "The map service did not complete the lookup within a minute; the places found so far are shown.");
  // A request may wait far longer than the lookup has: its waits end when
  // the lookup has only the time for reading a reply left. A request whose
  // own time-out or deadline comes first fails with an error naming it.
  constexpr int LimitMs = 5000;
  // The lookup stops waiting when only the reply-reading reserve is left. With the two seconds
  // stated below, that is 3000 ms of the 5000.
  constexpr int CutMs = LimitMs - TGeoSearchForm::ReadingReserveMs;
  // An elevation reply that takes fifteen seconds to arrive, 16 bytes at a
  // time: longer than the lookup may take, shorter than the request may.
  const QByteArray SlowElevation = ElevationXml("OK", "185.04") + QByteArray(12000, ' ');
  const TReply Slow{200, SlowElevation, TReply::TBody::Trickle, {}};
  const QString LookupLimit = TGeoSearchForm::TimeLimitText(LimitMs);
  struct TCase {
    const char *Name;
    TLimits Limits;
    QByteArray SlowPath;
    TReply SlowReply;
    QList<QStringList> Rows;
    QList<QByteArray> NotAsked;
    TOnlineMessageKind Kind;
    QString Message;
    int WaitMs; // the wait that ends the lookup
  };
  // The first two cases reach the lookup's limit and give a Notice. The last two reach the
  // request's time-out or deadline within the form's minute and give an Error naming that time.
  const TCase Cases[] = {
      {"the geocoding request gets no answer",
       {LimitMs, 20000},
       GeoCodePath("Rome"),
       TReply::Hang(),
       {},
       {ElevationPath(RomeIT.LatLng)},
       TOnlineMessageKind::Notice,
       LookupLimit,
       CutMs},
      {"the second place's elevation comes slowly",
       {LimitMs, 20000},
       ElevationPath(RomeGA.LatLng),
       Slow,
       {RomeITRow},
       {TimeZonePath(RomeGA.LatLng, "1700000000.500"), ElevationPath(RomeNY.LatLng)},
       TOnlineMessageKind::Notice,
       LookupLimit,
       CutMs},
      {"the geocoding request runs out of its own time-out within the minute",
       {0, 2000},
       GeoCodePath("Rome"),
       TReply::Hang(),
       {},
       {ElevationPath(RomeIT.LatLng)},
       TOnlineMessageKind::Error,
       "The map service did not answer in time (it had 2 seconds).",
       2000},
      {"the second place's elevation runs out of its deadline within the minute",
       {0, 20000, 3000},
       ElevationPath(RomeGA.LatLng),
       Slow,
       {RomeITRow},
       {TimeZonePath(RomeGA.LatLng, "1700000000.500"), ElevationPath(RomeNY.LatLng)},
       TOnlineMessageKind::Error,
       "The map service did not answer in time (it had 3 seconds).",
       3000},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Recorder.Messages.clear();
    Serve({RomeIT, RomeGA, RomeNY});
    Server.Route(Case.SlowPath, Case.SlowReply);
    const qsizetype Before = Server.Requests().size();
    QElapsedTimer Clock;
    Clock.start();
    const QList<QStringList> Rows = Lookup(Case.Limits);
    // The lookup must end close to the expected wait. 8000 ms covers setup, the probe and
    // scheduling.
    EXPECT_LT(Clock.elapsed(), Case.WaitMs + 8000);
    EXPECT_EQ(Rows, Case.Rows);
    ASSERT_EQ(Recorder.Messages.size(), 1);
    EXPECT_EQ(Recorder.Messages[0].Kind, Case.Kind);
    EXPECT_EQ(Recorder.Messages[0].Text.toStdString(), Case.Message.toStdString());
    const QList<QByteArray> Asked = Paths().mid(Before);
    for (const QByteArray &Path : Case.NotAsked) EXPECT_FALSE(Asked.contains(Path)) << Path.toStdString();
  }
}

// The lookup's clock, replaced: the monotonic clock, put forward by the
// test's own amount.
TGeoSearchForm::TClock ForwardClock(std::function<qint64()> Forward) {
  // Adds the test's offset on every read, so the clock jumps once the offset function starts
  // returning a non-zero value.
  return [Forward = std::move(Forward)] { return TGeoSearchForm::MonotonicMs() + Forward(); };
}

TEST_F(GeoLookup, NoRequestStartsOnceTheLimitIsSpent) {
  NumberFormat::SetDecimalSeparatorSource([] { return '.'; });
  // A jump of a whole minute leaves no time at all, and a jump of 58500 leaves 1500 ms, less than
  // the 2000 kept for reading a reply.
  constexpr int Minute = TGeoSearchForm::DefaultLookupTimeLimitMs;
  const QList<QByteArray> AllPaths = RomePaths();
  struct TCase {
    const char *Name;
    bool AfterProbe;      // the clock goes forward once the probe has asked,
    qsizetype AfterPaths; // else once the server has seen this many requests
    qint64 ForwardMs;
    QList<QStringList> Rows; // offered; all three when the lookup is complete
  };
  // AfterPaths 3 is the geocoding request plus the first place's two requests, so only that
  // place's row is offered. After 5 requests, 5000 ms are left for the last place, and all its
  // requests still start.
  const TCase Cases[] = {
      {"the minute is spent during the probe", true, 0, Minute, {}},
      {"the minute is spent during the geocoding request", false, 1, Minute, {}},
      {"the minute is spent during the first time-zone request", false, 3, Minute, {RomeITRow}},
      {"far more than the minute is spent", false, 1, qint64(Minute) * 1000, {}},
      // The reading of a reply keeps two seconds of the minute.
      {"a second and a half is left, less than the reading of a reply keeps", false, 1, 58500, {}},
      {"five seconds are left for the last place, more than the reading of a reply keeps",
       false,
       5,
       55000,
       {RomeITRow, RomeGARow, RomeNYRow}},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Recorder.Messages.clear();
    const qsizetype DnsBefore = Dns.Queries().size();
    const qsizetype Before = Server.Requests().size();
    // The offset is checked on each clock read, so the jump happens once the probe has asked or
    // the server has seen AfterPaths requests.
    const auto Clock = ForwardClock([&]() -> qint64 {
      const bool Passed = Case.AfterProbe ? Dns.Queries().size() > DnsBefore
                                          : Server.Requests().size() - Before >= Case.AfterPaths;
      return Passed ? Case.ForwardMs : 0;
    });
    Serve({RomeIT, RomeGA, RomeNY});
    EXPECT_EQ(Lookup(TLimits(), Clock), Case.Rows);
    const bool Complete = Case.Rows.size() == 3;
    // An incomplete lookup asks exactly the first AfterPaths paths of a whole lookup. A complete
    // one asks all seven.
    EXPECT_EQ(Paths().mid(Before), AllPaths.mid(0, Complete ? AllPaths.size() : Case.AfterPaths));
    // Each case's lookup probes exactly once, even when the clock jumps during the probe.
    EXPECT_EQ(Dns.Queries().size(), DnsBefore + 1);
    EXPECT_EQ(Recorder.Texts(),
              Complete ? QStringList() : QStringList{TGeoSearchForm::TimeLimitText(Minute)});
  }
}

TEST_F(GeoLookup, TheTimeOfItsMessagesDoesNotCount) {
  NumberFormat::SetDecimalSeparatorSource([] { return '.'; });
  // Three places without a time zone: three notices, each read by the user
  // for half a minute.
  QList<TServedPlace> Places = {RomeIT, RomeGA, RomeNY};
  // Each place's zone reply is ZERO_RESULTS, so each gives one notice.
  for (TServedPlace &Place : Places) Place.Zone = TimeZoneXml("ZERO_RESULTS", "0", "0");
  Serve(Places);
  qint64 ReadingMs = 0;

  // Setting a sink returns the one it replaces, here the recorder's. The wrapper forwards to it,
  // and the recorder's sink is put back afterwards.
  const OnlineMessageSink Record = SetOnlineMessageSink({});
  SetOnlineMessageSink([&](QWidget *Parent, TOnlineMessageKind Kind, const QString &Text) {
    Record(Parent, Kind, Text);
    ReadingMs += 30000;
  });
  // Three messages move the clock by 90000 ms, past the minute, yet all three rows must come, so
  // time spent on messages is not counted against the lookup.
  const QList<QStringList> Rows = Lookup(TLimits(), ForwardClock([&ReadingMs] { return ReadingMs; }));
  SetOnlineMessageSink(Record);
  EXPECT_EQ(Rows.size(), 3);
  EXPECT_EQ(Recorder.Texts(), QStringList(3, QStringLiteral("Time Zone Not Found: No results")));
}

// The waits that a lookup cuts: one of 0 or less is no time, never the
// default wait, and nothing is asked.
TEST_F(GeoLookup, AWaitOfNoTimeAsksNothing) {
  // A probe time of 0 or less fails the probe with no DNS query. A request time-out or deadline of
  // 0 or less fails GetGeoCode with the matching wait, and no request reaches the server.
  Serve({RomeIT});
  struct TCase {
    const char *Name;
    int ProbeMs, TimeoutMs, DeadlineMs;
    TNetworkWait Expired; // of the geocoding request
  };
  const TCase Cases[] = {
      {"no time for the probe", 0, 10000, 60000, TNetworkWait::None},
      {"less than none for the probe", -1, 10000, 60000, TNetworkWait::None},
      {"no time for the request", 2000, 0, 60000, TNetworkWait::TimeOut},
      {"less than none for the request", 2000, -5, 60000, TNetworkWait::TimeOut},
      {"no time for the whole request", 2000, 10000, 0, TNetworkWait::Deadline},
  };
  for (const TCase &Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TGeoServiceConfig Config = TestConfig(Server, Dns.Port());
    Config.ProbeTimeoutMs = Case.ProbeMs;
    Config.Network.TimeoutMs = Case.TimeoutMs;
    Config.Network.DeadlineMs = Case.DeadlineMs;
    const qsizetype Queries = Dns.Queries().size();
    EXPECT_EQ(CheckConnection(QStringLiteral("maps.example.test"), Config), Case.ProbeMs > 0);
    // The DNS query count rises by one only when the probe had time.
    EXPECT_EQ(Dns.Queries().size(), Queries + (Case.ProbeMs > 0 ? 1 : 0));
    const qsizetype Requests = Server.Requests().size();
    TNetworkWait Expired = TNetworkWait::None;
    try {
      GetGeoCode(QStringLiteral("Rome"), Config);
    } catch (const EGeoServiceError &E) {
      Expired = E.Wait();
    }
    EXPECT_EQ(Expired, Case.Expired);
    EXPECT_EQ(Server.Requests().size(), Requests + (Case.Expired == TNetworkWait::None ? 1 : 0));
  }
}

// A geocoding status of ZERO_RESULTS leaves the grid empty, gives one "Location Not Found" message
// and asks nothing after the geocoding request.
TEST_F(GeoLookup, NothingFound) {
  Serve({RomeIT}, "ZERO_RESULTS");
  EXPECT_TRUE(Lookup().isEmpty());
  EXPECT_EQ(Recorder.Texts(), QStringList{QStringLiteral("Location Not Found: No results")});
  EXPECT_EQ(Paths(), QList<QByteArray>{GeoCodePath("Rome")});
}

TEST_F(GeoLookup, FailedProbeSendsNoRequest) {
  // The refused DNS answer fails the probe, so the map service is never asked and a Notice says no
  // connection is available.
  Dns.SetMode(TFakeDns::TMode::Refuse);
  Serve({RomeIT});
  EXPECT_TRUE(Lookup().isEmpty());
  EXPECT_TRUE(Server.Requests().isEmpty());
  ASSERT_EQ(Recorder.Messages.size(), 1);
  EXPECT_EQ(Recorder.Messages[0].Kind, TOnlineMessageKind::Notice);
  EXPECT_EQ(Recorder.Messages[0].Text, QStringLiteral("No connection available"));
}

// The program's end stops a lookup that waits, on a probe that gets no
// answer or on a map service that never replies: at once, not after the
// waits' time-outs (25 s here). The form closes as a cancel and shows
// nothing, the request's connection is closed, and afterwards neither a
// probe nor a request goes out, though the server would answer it. A form
// that the end leaves open is closed by the test after a few seconds.
// (Each case in a process of its own: the end is never undone.)
TEST(GeoSearchFormEnd, TheProgramsEndStopsAWaitingLookupAtOnce) {
  // Every server path except "/later" hangs. The DNS server answers or stays silent, which decides
  // whether the lookup waits on the map service or on the probe.
  const auto ends = [](bool ProbeAnswers) {
    TTestServer Server;
    Server.RouteOthers(TReply::Hang());
    Server.Route("/later", TReply::Ok("here"));
    TFakeDns Dns(ProbeAnswers ? TFakeDns::TMode::Answer : TFakeDns::TMode::Silent);
    TMessageRecorder Recorder;
    TGeoServiceConfig Config = TestConfig(Server, Dns.Port(), 25000);
    Config.BaseURL = QStringLiteral("http://127.0.0.1:%1").arg(Server.Port());
    Config.ProbeTimeoutMs = 25000;
    TGeoSearchForm Form(nullptr, Config);
    Form.SearchText = QStringLiteral("Rome");
    // The end comes once the lookup waits.
    QTimer Watch;
    // Polled every 10 ms: the end begins once the lookup is waiting, which is after one request
    // when the probe answers and after one DNS query when it does not.
    QObject::connect(&Watch, &QTimer::timeout, [&] {
      if (ProbeAnswers ? Server.Requests().size() == 1 : Dns.Queries().size() == 1) TProgramEnd::Begin();
    });
    Watch.start(10);
    bool ClosedByTheTest = false;
    // Closes a form the end left open after five seconds and records that, so the check below can
    // fail instead of exec blocking for the 25 s waits.
    QTimer::singleShot(5000, &Form, [&] {
      if (!Form.isVisible()) return;
      ClosedByTheTest = true;
      Form.done(QDialog::Rejected);
    });
    // Returns once the end has closed the form, or when the test's timer closes it.
    const int Result = Form.exec();
    CHECK_IN_OWN_PROCESS(TProgramEnd::Begun());
    CHECK_IN_OWN_PROCESS(!ClosedByTheTest);
    CHECK_IN_OWN_PROCESS(Result == QDialog::Rejected);
    CHECK_IN_OWN_PROCESS(!Form.isVisible());
    CHECK_IN_OWN_PROCESS(Recorder.Messages.isEmpty());
    // The hanging request's connection must be closed by the end.
    CHECK_IN_OWN_PROCESS(WaitUntil([&] { return Server.OpenConnections() == 0; }));
    const qsizetype Queries = Dns.Queries().size(), Requests = Server.Requests().size();
    // After the end, the probe and a request to a path the server would answer both fail, and
    // neither reaches the DNS server or the HTTPS server.
    CHECK_IN_OWN_PROCESS(!CheckConnection(QStringLiteral("127.0.0.1"), Config));
    CHECK_IN_OWN_PROCESS(!URLExists(Server.Url(QStringLiteral("/later"))));
    CHECK_IN_OWN_PROCESS(Dns.Queries().size() == Queries);
    CHECK_IN_OWN_PROCESS(Server.Requests().size() == Requests);
    return 0;
  };
  // Each case runs in a process of its own, and the lambda returns 0 when every check has held.
  for (const bool ProbeAnswers : {false, true}) {
    SCOPED_TRACE(ProbeAnswers ? "the map service is silent" : "the probe gets no answer");
    ExpectZeroInOwnProcess([&] { return ends(ProbeAnswers); });
  }
}
