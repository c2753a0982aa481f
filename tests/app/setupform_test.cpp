// The setup window on the offscreen platform, with the real main window and
// clock: what loading, typing, Apply, closing, the lookup, the update check,
// the sound test and the page changes do. Questions are answered and
// messages recorded by the fake services; the system offset, the sound
// player and the lookup are replaced; the only server is one of the test's
// own on 127.0.0.1.
#include "app/setupform.h"
#include "../online/fakedns.h"
#include "../online/testserver.h"
#include "app/autostart.h"
#include "app/mainform.h"
#include "app/onlineservices.h"
#include "app/persistentform.h"
#include "app/soundplayer.h"
#include "clock/astro/sun.h"
#include "controls/datetimeedit.h"
#include "controls/latlngedit.h"
#include "controls/timezoneedit.h"
#include "online/geosearchform.h"
#include "online/inifile.h"
#include "online/webupgrade.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

namespace {

class TFakeSound : public ISoundPlayer {
public:
  QStringList Calls;
  void PlayLooping(const QString &Name) override { Calls << QStringLiteral("play ") + Name; }
  void Stop() override { Calls << QStringLiteral("stop"); }
};

// What the fake lookup saw and offers.
struct TLookupScript {
  QList<QStringList> Rows; // twelve cells each
  int Select = -1;         // row made current before OK; -1 none
  bool Confirm = true;     // OK, else Cancel
  // Recorded when the lookup runs.
  QRect Geometry; // the frame's corner, the client's size
  QString SearchText, ReferenceDate;
  long double ReferenceTimestamp = 0;
  bool Ran = false;
  Qt::CursorShape Cursor = Qt::ArrowCursor;
};

// The lookup form without the network: its lookup fills the grid from the
// script and then closes the form with OK or Cancel.
class TFakeLookup : public TGeoSearchForm {
public:
  TFakeLookup(QWidget *Owner, TLookupScript &Script) : TGeoSearchForm(Owner), FScript(Script) {}

protected:
  void RunLookup() override {
    FScript.Ran = true;
    FScript.Geometry = QRect(frameGeometry().topLeft(), size());
    FScript.SearchText = SearchText;
    FScript.ReferenceDate = ReferenceDate;
    FScript.ReferenceTimestamp = ReferenceTimestamp;
    FScript.Cursor =
        QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
    SGG->setRowCount(int(FScript.Rows.size()));
    for (int r = 0; r < FScript.Rows.size(); ++r)
      for (int c = 0; c < FScript.Rows[r].size() && c < SGG->columnCount(); ++c)
        SGG->setItem(r, c, new QTableWidgetItem(FScript.Rows[r][c]));
    // The user's choice, once the form has finished its lookup.
    QTimer::singleShot(0, this, [this] {
      if (FScript.Select >= 0) {
        SGG->setCurrentCell(FScript.Select, 0);
        FScript.Confirm ? accept() : reject();
        return;
      }
      // No row chosen: the form is closed with OK all the same, so that the
      // setup window's own check is what stands between it and the grid.
      SGG->clearSelection();
      SGG->setCurrentCell(-1, -1);
      FScript.Confirm ? QDialog::accept() : reject();
    });
  }

private:
  TLookupScript &FScript;
};

// Keeps the application from acting on a Quit event once the windows made
// after it was set have seen the event: the test closes them itself.
class TQuitHold : public QObject {
protected:
  bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Quit; }
};

class SetupFormTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    FPreviousSound = SetSoundPlayer(&Sound);
    SetSystemOffsetSource([this] { return Offset; });
  }
  void TearDown() override {
    SetSystemOffsetSource({});
    SetSoundPlayer(FPreviousSound);
    ShellTest::TearDown();
  }

  // A setup window whose update checks go to a port of 127.0.0.1 where
  // nothing listens, unless a test points them elsewhere.
  std::unique_ptr<TSetupForm> MakeForm(TMainForm &Main) {
    auto form = std::make_unique<TSetupForm>(&Main);
    form->WebUpgrade->setURLCurrVerFile(QStringLiteral("http://127.0.0.1:9/releases/Quillane.ver"));
    return form;
  }

  QString SettingsFile() const { return SettingsDir() + QStringLiteral("/Orvatide.dat"); }
  QString SetupValue(const QString &key) const {
    return TIniFile(SettingsFile()).ReadString(QStringLiteral("SetupForm"), key, QString());
  }
  QString MainValue(const QString &key) const {
    return TIniFile(SettingsFile()).ReadString(QStringLiteral("MainForm"), key, QString());
  }
  static void PressEscape(QWidget *w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
  }

  TFakeSound Sound;
  long double Offset = 0.0L;

private:
  ISoundPlayer *FPreviousSound = nullptr;
};

TEST_F(SetupFormTest, TheWindowAsDesigned) {
  TMainForm main;
  auto form = MakeForm(main);
  EXPECT_EQ(form->objectName(), "SetupForm");
  EXPECT_EQ(form->windowTitle(), "Tessavine - Quillane Setup");
  EXPECT_EQ(form->size(), QSize(502, 551));
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_EQ(form->windowModality(), Qt::ApplicationModal);
  ASSERT_EQ(form->PageControl1->count(), 6);
  const QStringList captions{"About", "Info", "Alarms", "Timetable", "Setup", "Help"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(form->PageControl1->tabText(i), captions[i]);
  EXPECT_EQ(form->PageControl1->currentIndex(), 4);
  EXPECT_EQ(form->PersistList(),
            QStringList({"TCheckBox.Checked", "TComboBox.ItemIndex", "TComboBox.Text", "TEdit.Text",
                         "TLatEdit.Text", "TLngEdit.Text", "TTimeZone.Text"}));
  EXPECT_EQ(form->Location->text(), "Rome, Italy");
  EXPECT_EQ(form->ClockStyle->currentText(), "True Midnight/Roman numerals");
  EXPECT_EQ(form->FaceLanguage->currentText(), "English");
  EXPECT_TRUE(form->StartupCheck->isChecked());
  EXPECT_TRUE(form->UpdateCheck->isChecked());
  EXPECT_FALSE(form->ApplyBtn->isEnabled());
  EXPECT_FALSE(form->SoundBtn->isVisibleTo(form.get()));
  EXPECT_EQ(form->Image1->pixmap().size(), QSize(190, 38));
  EXPECT_EQ(form->Image2->pixmap().size(), QSize(32, 32));
  EXPECT_FALSE(form->windowIcon().isNull());
  EXPECT_TRUE(form->RichMemo1->isReadOnly());
  EXPECT_TRUE(form->RichMemo1->toPlainText().contains("Lucky Numbers"));
  // The hours grid: hidden start and length cells hold 0 until a fill.
  ASSERT_EQ(form->AM->rowCount(), 24);
  EXPECT_TRUE(form->AM->isColumnHidden(3) && form->AM->isColumnHidden(4));
  EXPECT_EQ(form->AM->item(0, 0)->text(), "Midnight");
  EXPECT_EQ(form->AM->item(12, 0)->text(), "Noon - Sext");
  for (int r = 0; r < 24; ++r) {
    EXPECT_EQ(form->AM->item(r, 3)->text(), "0");
    EXPECT_EQ(form->AM->item(r, 4)->text(), "0");
  }
  EXPECT_EQ(form->PP->rowCount(), 15);
  // The main window now reads its choices from this window.
  EXPECT_EQ(&main.SetupChoices(), static_cast<ISetupChoices *>(form.get()));
  form->FaceLanguage->setCurrentIndex(3);
  EXPECT_EQ(main.SetupChoices().FaceLanguageIndex(), 3);
  form.reset();
  EXPECT_FALSE(main.SetupChoices().HasSetupWindow());
}

// Every named control lies within its page, and shows its whole text in the
// fonts at hand, with the longest texts the clock and the timetable write.
TEST_F(SetupFormTest, NoTextIsClipped) {
  TMainForm main;
  auto form = MakeForm(main);
  form->UpdateCheck->setChecked(false);
  form->ApplyBtn->setEnabled(false);
  form->HourRuler->setText("Mercurius");
  form->PeriodRuler->setText("Mercurius");
  form->MoonAge->setText("29.53 days");
  form->Lucky->setText("1, 4");
  form->Label24->setText("Mercurius");
  form->Label25->setText("Mercurius");
  form->Label37->setText("Sunrise - Prime");
  for (int r = 0; r < 24; ++r) {
    form->AM->item(r, 1)->setText("Mercury");
    form->AM->item(r, 2)->setText("23h59m59s");
  }
  for (int r = 0; r < 15; ++r) {
    form->PP->item(r, 0)->setText("Mercury");
    form->PP->item(r, 1)->setText("23h59m59s");
  }
  form->ShowModal();
  for (int i = 0; i < form->PageControl1->count(); ++i) {
    form->PageControl1->setCurrentIndex(i);
    QCoreApplication::processEvents();
    QWidget *page = form->PageControl1->widget(i);
    for (QWidget *w : page->findChildren<QWidget *>()) {
      const QString name = w->objectName();
      if (name.isEmpty() || name.startsWith("qt_") || !w->isVisible()) continue;
      SCOPED_TRACE(name.toStdString());
      const QRect place(w->mapTo(page, QPoint(0, 0)), w->size());
      EXPECT_TRUE(page->rect().contains(place))
          << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
      if (auto *label = qobject_cast<QLabel *>(w); label && label->pixmap().isNull()) {
        if (label->wordWrap())
          EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        else
          EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_GE(label->height(), label->fontMetrics().height());
      } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_GE(button->height(), button->fontMetrics().height());
      } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        EXPECT_GE(edit->width() - 10, edit->fontMetrics().horizontalAdvance(edit->text()));
      } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        EXPECT_GE(combo->width(), combo->sizeHint().width());
      } else if (auto *grid = qobject_cast<QTableWidget *>(w)) {
        const QFontMetrics cells(grid->font()), titles(grid->horizontalHeader()->font());
        for (int c = 0; c < grid->columnCount(); ++c) {
          if (grid->isColumnHidden(c)) continue;
          EXPECT_GE(grid->columnWidth(c),
                    titles.horizontalAdvance(grid->horizontalHeaderItem(c)->text()) + 8);
          for (int r = 0; r < grid->rowCount(); ++r)
            EXPECT_GE(grid->columnWidth(c), cells.horizontalAdvance(grid->item(r, c)->text()) + 8)
                << r << "," << c;
        }
        // Every row in sight.
        EXPECT_GE(grid->viewport()->height(), grid->rowCount() * 20);
      }
    }
  }
  form->close();
}

TEST_F(SetupFormTest, LoadingNeverEnablesApplyTypingDoes) {
  WriteText(SettingsFile(),
            "[SetupForm]\r\nLocation.Text=Oslo, Norway\r\nLatitude.Text=59N54'50\"\r\n"
            "Longitude.Text=010E45'08\"\r\nLocationTZ.Text=+01:00\r\nClockStyle.ItemIndex=0\r\n"
            "ClockStyle.Text=True Midnight/Hindu-arabic numerals\r\nFaceLanguage.ItemIndex=2\r\n"
            "FaceLanguage.Text=French\r\nStartupCheck.Checked=False\r\nUpdateCheck.Checked=False\r\n"
            "SunBox.Checked=True\r\n");
  TMainForm main;
  EXPECT_FALSE(main.Clock->SunAlarm());
  auto form = MakeForm(main);
  EXPECT_EQ(form->Location->text(), "Oslo, Norway");
  EXPECT_EQ(form->Latitude->Text(), "59N54'50\"");
  EXPECT_EQ(form->LocationTZ->Text(), "+01:00");
  EXPECT_EQ(form->ClockStyle->currentIndex(), 0);
  EXPECT_EQ(form->FaceLanguage->currentIndex(), 2);
  EXPECT_FALSE(form->StartupCheck->isChecked());
  EXPECT_TRUE(form->SunBox->isChecked());
  EXPECT_TRUE(main.Clock->SunAlarm()); // the restored box set the clock's flag
  EXPECT_FALSE(form->ApplyBtn->isEnabled());

  QTest::keyClicks(form->Location, "x");
  EXPECT_TRUE(form->ApplyBtn->isEnabled());
}

TEST_F(SetupFormTest, EachSettingControlEnablesApply) {
  TMainForm main;
  auto form = MakeForm(main);
  const std::function<void()> changes[] = {
      [&] { form->Latitude->SetText("10N00'00\""); },  [&] { form->Longitude->SetText("010E00'00\""); },
      [&] { form->LocationTZ->SetText("+02:00"); },    [&] { form->ClockStyle->setCurrentIndex(1); },
      [&] { form->FaceLanguage->setCurrentIndex(0); }, [&] { form->StartupCheck->setChecked(false); },
      [&] { form->UpdateCheck->setChecked(false); }};
  int i = 0;
  for (const auto &change : changes) {
    form->ApplyBtn->setEnabled(false);
    change();
    EXPECT_TRUE(form->ApplyBtn->isEnabled()) << "change " << i;
    ++i;
  }
  // The system offset field and the info fields are no settings.
  form->ApplyBtn->setEnabled(false);
  form->SystemTZ->SetText("+03:00");
  form->HourRuler->setText("Sun");
  EXPECT_FALSE(form->ApplyBtn->isEnabled());
}

TEST_F(SetupFormTest, TheAlarmBoxesSetTheClocksFlags) {
  TMainForm main;
  auto form = MakeForm(main);
  TDTPlanetaryClock *clock = main.Clock;
  const std::pair<TCheckBox *, std::function<bool()>> boxes[] = {
      {form->SaturnBox, [&] { return clock->SaturnAlarm(); }},
      {form->JupiterBox, [&] { return clock->JupiterAlarm(); }},
      {form->MarsBox, [&] { return clock->MarsAlarm(); }},
      {form->SunBox, [&] { return clock->SunAlarm(); }},
      {form->VenusBox, [&] { return clock->VenusAlarm(); }},
      {form->MercuryBox, [&] { return clock->MercuryAlarm(); }},
      {form->MoonBox, [&] { return clock->MoonAlarm(); }}};
  for (const auto &[box, flag] : boxes) {
    SCOPED_TRACE(box->text().toStdString());
    EXPECT_FALSE(flag());
    box->setChecked(true);
    EXPECT_TRUE(flag());
    box->setChecked(false);
    EXPECT_FALSE(flag());
  }
  EXPECT_FALSE(form->ApplyBtn->isEnabled());
}

TEST_F(SetupFormTest, AClickIntoThePlaceSelectsItAndTheDateIsOnlyPicked) {
  TMainForm main;
  auto form = MakeForm(main);
  form->UpdateCheck->setChecked(false);
  form->ApplyBtn->setEnabled(false);
  form->ShowModal();
  EXPECT_EQ(form->focusWidget(), form->Location); // typing starts there
  form->Location->deselect();
  QTest::mouseClick(form->Location, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QCoreApplication::processEvents();
  EXPECT_EQ(form->Location->selectedText(), "Rome, Italy");
  // The date field takes no typing, stepping or wheel.
  const QDate date = form->DateEdit1->date();
  EXPECT_EQ(date, QDate(2015, 5, 26));
  const QCalendarWidget *calendar = form->DateEdit1->calendarWidget();
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
  EXPECT_NE(calendar->horizontalHeaderFormat(), QCalendarWidget::NoHorizontalHeader);
  EXPECT_TRUE(calendar->isNavigationBarVisible());
  QTest::keyClick(form->DateEdit1, Qt::Key_Up);
  QTest::keyClicks(form->DateEdit1, "1999");
  EXPECT_EQ(form->DateEdit1->date(), date);
  form->close();
}

TEST_F(SetupFormTest, ApplyComparesTheOffsets) {
  struct Case {
    const char *name;
    const char *location;
    long double system; // days
    bool answer;
    bool asked, applied, systemZone;
  };
  const Case cases[] = {
      {"equal offsets", "+02:00", 2.0L / 24.0L, false, false, true, true},
      {"different, Yes", "+05:30", 2.0L / 24.0L, true, true, true, false},
      {"different, No", "+05:30", 2.0L / 24.0L, false, true, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(SettingsFile());
    Fake.Questions.clear();
    Fake.Answer = c.answer;
    Offset = c.system;
    TMainForm main;
    main.Clock->SetSystemTimeZone(true);
    auto form = MakeForm(main);
    form->StartupCheck->setChecked(false);
    form->PageControl1->setCurrentIndex(3); // reads the system offset
    EXPECT_EQ(form->SystemTZ->Text(), "+02:00");
    form->LocationTZ->SetText(QString::fromLatin1(c.location));
    form->Latitude->SetText("41N54'00\"");
    form->Longitude->SetText("012E30'00\"");
    form->FaceLanguage->setCurrentIndex(4);
    form->ClockStyle->setCurrentIndex(1);
    ASSERT_TRUE(form->ApplyBtn->isEnabled());
    form->ApplyBtn->click();
    EXPECT_EQ(Fake.Questions, c.asked ? QStringList{"Time Zone Offsets discrepancy.\r\nSave settings anyway?"}
                                      : QStringList{});
    if (c.applied) {
      EXPECT_FALSE(form->ApplyBtn->isEnabled());
      EXPECT_EQ(main.Clock->SystemTimeZone(), c.systemZone);
      EXPECT_EQ(main.Clock->TimeZone(), form->LocationTZ->AsHours());
      EXPECT_NEAR(double(main.Clock->Latitude()), 41.9, 1e-9);
      EXPECT_NEAR(double(main.Clock->Longitude()), 12.5, 1e-9);
      EXPECT_EQ(main.Clock->Language(), TDTCustomPlanetaryClock::clSpanish);
      EXPECT_EQ(main.Clock->Style(), TDTCustomPlanetaryClock::stlSunrise);
      // The main window's section is written; the window's own is not yet.
      EXPECT_EQ(MainValue("Clock.Latitude"), "41.9");
      EXPECT_EQ(MainValue("Clock.Longitude"), "12.5");
      EXPECT_TRUE(SetupValue("Location.Text").isEmpty());
    } else {
      EXPECT_TRUE(form->ApplyBtn->isEnabled());
      EXPECT_TRUE(main.Clock->SystemTimeZone());
      EXPECT_EQ(main.Clock->TimeZone(), 0.0L);
      EXPECT_EQ(main.Clock->Latitude(), 0.0L);
      EXPECT_EQ(main.Clock->Language(), TDTCustomPlanetaryClock::clEnglish);
      EXPECT_FALSE(QFileInfo::exists(SettingsFile()));
    }
  }
}

TEST_F(SetupFormTest, ApplyKeepsTheStartAtLogOnEntryInLine) {
  const QString entry = AutostartEntryPath();
  ASSERT_FALSE(entry.isEmpty());
  TMainForm main;
  auto form = MakeForm(main);
  // Ticked, missing: created.
  ASSERT_TRUE(form->StartupCheck->isChecked());
  form->LocationChange();
  form->ApplyBtn->click();
  ASSERT_TRUE(QFileInfo::exists(entry));
  EXPECT_TRUE(ReadText(entry).contains("Exec="));
  // Ticked, present: left as it is.
  WriteText(entry, "[Desktop Entry]\nName=mine\n");
  form->LocationChange();
  form->ApplyBtn->click();
  EXPECT_EQ(ReadText(entry), "[Desktop Entry]\nName=mine\n");
  // Unticked, present: deleted.
  form->StartupCheck->setChecked(false);
  form->ApplyBtn->click();
  EXPECT_FALSE(QFileInfo::exists(entry));
  // Unticked, missing: nothing.
  form->LocationChange();
  form->ApplyBtn->click();
  EXPECT_FALSE(QFileInfo::exists(entry));
}

TEST_F(SetupFormTest, AClosingAttemptIsRefusedWhileApplyIsEnabled) {
  TMainForm main;
  auto form = MakeForm(main);
  form->UpdateCheck->setChecked(false);
  form->ShowModal();
  ASSERT_TRUE(form->isVisible());
  form->PageControl1->setCurrentIndex(0);
  form->Location->setText("Lisbon, Portugal");
  ASSERT_TRUE(form->ApplyBtn->isEnabled());

  // The close button, then Escape: both save, then refuse.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt == 0 ? "close" : "Escape");
    Fake.Messages.clear();
    QFile::remove(SettingsFile());
    form->PageControl1->setCurrentIndex(0);
    if (attempt == 0)
      form->close();
    else
      PressEscape(form.get());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Fake.Messages, QStringList{"Please click on \"Apply Settings\"\r\nto close this window."});
    EXPECT_EQ(form->PageControl1->currentIndex(), 4);
    EXPECT_EQ(SetupValue("Location.Text"), "Lisbon, Portugal");
    EXPECT_EQ(SetupValue("UpdateCheck.Checked"), "False");
  }

  // Applied: the window closes, still saving first.
  Fake.Messages.clear();
  form->ApplyBtn->click();
  PressEscape(form.get());
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(Fake.Messages.isEmpty());
  // Showing it again keeps the page last chosen.
  form->ShowModal();
  EXPECT_EQ(form->PageControl1->currentIndex(), 4);
  form->PageControl1->setCurrentIndex(2);
  form->close();
  form->ShowModal();
  EXPECT_EQ(form->PageControl1->currentIndex(), 2);
  form->close();
}

// Its settings that cannot be saved keep the window open, as the main
// window's do: one error per attempt, and no question on top. Once the
// program ends, the window closes without a word.
TEST_F(SetupFormTest, SettingsThatCannotBeSavedKeepTheWindowOpenUntilTheProgramEnds) {
  TMainForm main;
  auto form = MakeForm(main);
  form->UpdateCheck->setChecked(false);
  form->ShowModal();
  form->FaceLanguage->setCurrentIndex(3);
  form->ApplyBtn->setEnabled(false);
  // The settings file cannot be replaced: a folder has its name.
  QFile::remove(SettingsFile());
  ASSERT_TRUE(QDir().mkpath(SettingsFile()));
  form->close();
  PressEscape(form.get());
  EXPECT_TRUE(form->isVisible());
  ASSERT_EQ(Fake.Errors.size(), 2) << Fake.Errors.join('|').toStdString();
  EXPECT_TRUE(Fake.Errors[1].contains("settings file")) << Fake.Errors[1].toStdString();
  EXPECT_TRUE(Fake.Messages.isEmpty());
  ASSERT_TRUE(QDir(SettingsFile()).removeRecursively());
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(SetupValue("FaceLanguage.ItemIndex"), "3");

  // The program ends: neither a failed save nor changes not applied hold
  // the window, whether its main window has closed already or the desktop
  // session ends while the main window is still open (the application
  // closes its windows in no set order). The number of the check that
  // failed, 0 when none did.
  const auto ends = [&](bool sessionEnds) {
    TQuitHold hold;
    QCoreApplication::instance()->installEventFilter(&hold);
    TMainForm ending;
    auto setup = MakeForm(ending);
    setup->UpdateCheck->setChecked(false);
    ending.show();
    setup->ShowModal();
    setup->Location->setText("Lisbon, Portugal");
    if (!setup->ApplyBtn->isEnabled()) return 1;
    QFile::remove(SettingsFile());
    if (!QDir().mkpath(SettingsFile())) return 2;
    Fake.Errors.clear();
    if (sessionEnds) {
      QEvent quit(QEvent::Quit);
      QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    } else {
      emit ending.Closed();
      setup->close();
    }
    if (setup->isVisible()) return 3;
    if (!Fake.Errors.isEmpty() || !Fake.Messages.isEmpty()) return 4;
    return 0;
  };
  EXPECT_EQ(ends(false), 0);
  // The end of the session ends every event loop of the process: a process
  // of its own.
  ExpectZeroInOwnProcessWithFolders([&] { return ends(true); });
}

TEST_F(SetupFormTest, TheSetupMenuEntryShowsTheWindow) {
  TMainForm main;
  auto form = MakeForm(main);
  form->UpdateCheck->setChecked(false);
  form->ApplyBtn->setEnabled(false);
  EXPECT_TRUE(main.SetupChoices().HasSetupWindow());
  main.MenuItem3->trigger();
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->isModal());
  form->close();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(SetupFormTest, ShowingPicksAMottoAndChecksForUpdates) {
  TTestServer server;
  ASSERT_TRUE(server.IsListening());
  server.Route("/releases/Quillane.ver",
               TReply::Ok("[CurrentVersions]\r\nOrvatide=0.0.0.1\r\n"
                          "[DownloadURL]\r\nOrvatide=http://127.0.0.1/old.tar.gz\r\n"));
  TMainForm main;
  for (int planet = 1; planet <= 7; ++planet)
    main.Mottos[planet] = QStringList{QStringLiteral("\"First %1\" - A").arg(planet),
                                      QStringLiteral("\"Second %1\" - B").arg(planet)};
  DTPlanetaryClock::LocalDateTime noon;
  noon.Year = 2024;
  noon.Month = 6;
  noon.Day = 21;
  noon.Hour = 12;
  main.Clock->SetTimeSource(std::make_unique<DTPlanetaryClock::FixedTimeSource>(noon, 0.0L));
  main.Clock->Tick();
  const int ruler = main.Clock->PlanetaryRuler();
  ASSERT_GE(ruler, 1);
  auto form = MakeForm(main);
  form->WebUpgrade->setURLCurrVerFile(server.Url("/releases/Quillane.ver"));
  Fake.RandomResults = {1, 1}; // the main window's showing, then the balloon
  Offset = -4.0L / 24.0L;

  form->ShowModal();
  EXPECT_EQ(main.BalloonHint(), QStringLiteral("\"Second %1\" - B").arg(ruler));
  EXPECT_EQ(form->Memo1->toPlainText(), main.BalloonHint());
  EXPECT_EQ(form->SystemTZ->Text(), "-04:00");
  EXPECT_TRUE(form->VersionLabel->text().startsWith("Product Version "));
  // The automatic check: its version file goes beside the settings.
  EXPECT_EQ(form->BitBtn1->text(), "Checking for updates...");
  EXPECT_EQ(form->WebUpgrade->TempFile(), SettingsDir() + "/Orvatide.ver");
  EXPECT_TRUE(QFileInfo(SettingsDir()).isDir());
  EXPECT_EQ(form->WebUpgrade->RunningChecks(), 1);
  // A second press while it runs starts no second check.
  form->BitBtn1->click();
  EXPECT_EQ(form->WebUpgrade->RunningChecks(), 1);
  ASSERT_TRUE(WaitUntil([&] { return form->WebUpgrade->RunningChecks() == 0; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(form->BitBtn1->text(), "You have the latest version. Click here later to check again.");
  form->ApplyBtn->setEnabled(false);
  form->close();

  // Unticked: showing starts no check.
  form->UpdateCheck->setChecked(false);
  form->ApplyBtn->setEnabled(false);
  form->BitBtn1->setText("untouched");
  form->ShowModal();
  EXPECT_EQ(form->BitBtn1->text(), "untouched");
  EXPECT_EQ(form->WebUpgrade->RunningChecks(), 0);
  form->close();
}

TEST_F(SetupFormTest, TheVersionButtonWithUpdateCheckUnticked) {
  TMainForm main;
  auto form = MakeForm(main);
  form->UpdateCheck->setChecked(false);
  form->BitBtn1->click();
  EXPECT_EQ(form->BitBtn1->text(), "Checking for updates...");
  EXPECT_EQ(form->WebUpgrade->RunningChecks(), 0);
  EXPECT_FALSE(QFileInfo::exists(SettingsDir()));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SetupFormTest, UpdateResults) {
  struct Case {
    const char *name;
    bool newVersion;
    const char *url;
    bool visible;
    bool answer;
    bool asked;
    const char *opened; // nullptr: nothing opened
    const char *caption;
  };
  const char *const untouched = "Checking for updates...";
  const Case cases[] = {
      {"latest", false, "https://host.invalid/q.tar.gz", true, true, false, nullptr,
       "You have the latest version. Click here later to check again."},
      {"new, Yes", true, "https://host.invalid/q.tar.gz", true, true, true, "https://host.invalid/q.tar.gz",
       untouched},
      {"new, No", true, "http://host.invalid/q.tar.gz", true, false, true, nullptr,
       "Version 9.1.0.3 is available for download."},
      {"new, file address", true, "file:///etc/passwd", true, true, false, nullptr,
       "Version 9.1.0.3 is available for download."},
      {"new, program address", true, "javascript:alert(1)", true, true, false, nullptr,
       "Version 9.1.0.3 is available for download."},
      {"new, no address", true, "", true, true, false, nullptr, "Version 9.1.0.3 is available for download."},
      {"new, window closed", true, "https://host.invalid/q.tar.gz", false, true, false, nullptr,
       "Version 9.1.0.3 is available for download."},
  };
  TMainForm main;
  auto form = MakeForm(main);
  form->UpdateCheck->setChecked(false);
  form->ApplyBtn->setEnabled(false);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Fake.Questions.clear();
    Fake.Urls.clear();
    Fake.Answer = c.answer;
    if (c.visible)
      form->ShowModal();
    else
      form->close();
    form->BitBtn1->setText(untouched);
    emit form->WebUpgrade->OnGetURL(form->WebUpgrade, "9.1.0.3", QString::fromLatin1(c.url), "abc",
                                    c.newVersion);
    if (c.asked)
      EXPECT_EQ(
          Fake.Questions,
          QStringList{QStringLiteral("A new version (9.1.0.3) of this program\r\nis avaliable at: \r\n\r\n") +
                      QString::fromLatin1(c.url) + QStringLiteral("\r\n\r\nDo you wan't to download it?")});
    else
      EXPECT_TRUE(Fake.Questions.isEmpty());
    if (c.opened)
      EXPECT_EQ(Fake.Urls, QList<QUrl>{QUrl(QString::fromLatin1(c.opened))});
    else
      EXPECT_TRUE(Fake.Urls.isEmpty());
    EXPECT_EQ(form->BitBtn1->text(), QString::fromLatin1(c.caption));
  }

  // The version file's texts are quoted: the question and the caption keep
  // the size of a message whatever the file held.
  form->ShowModal();
  Fake.Questions.clear();
  Fake.Urls.clear();
  Fake.Answer = false;
  const QString longVersion =
      QStringLiteral("9.1.0.") + QString(1 << 20, QLatin1Char('0')) + QStringLiteral("3");
  const QString longUrl = QStringLiteral("https://host.invalid/") + QString(1 << 20, QLatin1Char('q'));
  emit form->WebUpgrade->OnGetURL(form->WebUpgrade, longVersion, longUrl, "abc", true);
  ASSERT_EQ(Fake.Questions.size(), 1);
  EXPECT_LE(Fake.Questions[0].size(), 600);
  EXPECT_TRUE(Fake.Questions[0].startsWith(QStringLiteral("A new version (9.1.0.000")));
  EXPECT_TRUE(Fake.Urls.isEmpty());
  EXPECT_LE(form->BitBtn1->text().size(), 300);
  EXPECT_TRUE(form->BitBtn1->text().endsWith(QStringLiteral("0003 is available for download.")));
  Fake.Questions.clear();

  // A failed check: a message while the window is shown, and the caption.
  form->ShowModal();
  Fake.Messages.clear();
  emit form->WebUpgrade->OnFailure(form->WebUpgrade);
  EXPECT_EQ(Fake.Messages, QStringList{"Upgrade information was not available.\r\nPlease check your internet "
                                       "connection\r\nand try again later."});
  EXPECT_EQ(form->BitBtn1->text(), "Click here to look for the latest version online.");
  form->close();
  Fake.Messages.clear();
  form->BitBtn1->setText(untouched);
  emit form->WebUpgrade->OnFailure(form->WebUpgrade);
  EXPECT_TRUE(Fake.Messages.isEmpty());
  EXPECT_EQ(form->BitBtn1->text(), "Click here to look for the latest version online.");

  // While the program ends, results are let go.
  form->ShowModal();
  emit main.Closed();
  form->BitBtn1->setText(untouched);
  Fake.Messages.clear();
  emit form->WebUpgrade->OnFailure(form->WebUpgrade);
  emit form->WebUpgrade->OnGetURL(form->WebUpgrade, "9.1.0.3", "https://host.invalid/q", "", true);
  EXPECT_TRUE(Fake.Messages.isEmpty());
  EXPECT_TRUE(Fake.Questions.isEmpty());
  EXPECT_EQ(form->BitBtn1->text(), untouched);
  form->close();
}

TEST_F(SetupFormTest, AFailedCheckFromTheNetworkResetsTheCaption) {
  TTestServer server;
  ASSERT_TRUE(server.IsListening());
  server.Route("/releases/Quillane.ver", TReply::Code(404));
  TMainForm main;
  auto form = MakeForm(main);
  form->WebUpgrade->setURLCurrVerFile(server.Url("/releases/Quillane.ver"));
  form->ShowModal();
  ASSERT_TRUE(WaitUntil([&] { return !Fake.Messages.isEmpty(); }));
  EXPECT_EQ(form->BitBtn1->text(), "Click here to look for the latest version online.");
  form->ApplyBtn->setEnabled(false);
  form->close();
}

TEST_F(SetupFormTest, TheSoundTestPlaysUntilStopped) {
  TMainForm main;
  auto form = MakeForm(main);
  form->SoundsBox->setCurrentIndex(2);
  form->SoundBtn->click();
  EXPECT_EQ(Sound.Calls, QStringList{"play Bell2"});
  EXPECT_EQ(form->SoundBtnTag, 1);
  EXPECT_EQ(form->SoundBtn->text(), "Stop");
  form->SoundBtn->click();
  EXPECT_EQ(Sound.Calls, QStringList({"play Bell2", "stop"}));
  EXPECT_EQ(form->SoundBtnTag, 0);
  EXPECT_EQ(form->SoundBtn->text(), "Play");
  // No choice: the name is empty.
  form->SoundsBox->setCurrentIndex(-1);
  form->SoundBtn->click();
  EXPECT_EQ(Sound.Calls.last(), "play ");
  // A window that goes while the sound plays stops it.
  form.reset();
  EXPECT_EQ(Sound.Calls.last(), "stop");
}

TEST_F(SetupFormTest, TheTimetablePageRefreshesTheSystemOffset) {
  TMainForm main;
  auto form = MakeForm(main);
  form->PageControl1->setCurrentIndex(0);
  Offset = 5.5L / 24.0L;
  form->PageControl1->setCurrentIndex(2);
  EXPECT_EQ(form->SystemTZ->Text(), "+00:00");
  form->PageControl1->setCurrentIndex(3);
  EXPECT_EQ(form->SystemTZ->Text(), "+05:30");
  EXPECT_FALSE(form->ApplyBtn->isEnabled());
  QString text;
  EXPECT_TRUE(GetTimeZoneText(text));
  EXPECT_EQ(text, "+05:30");
  EXPECT_EQ(SystemUtcOffset(), 5.5L / 24.0L);
}

TEST_F(SetupFormTest, TheSystemOffsetFollowsTheClocksRule) {
  SetSystemOffsetSource({});
  EXPECT_EQ(SystemUtcOffset(), DTPlanetaryClock::LocalUtcOffset());
}

class SetupLookupTest : public SetupFormTest {
protected:
  // The program's map-service settings hold a key, as the settings file
  // would give them.
  void SetUp() override {
    SetupFormTest::SetUp();
    FPreviousConfig = DefaultGeoServiceConfig();
    TGeoServiceConfig config = FPreviousConfig;
    config.ApiKey = QStringLiteral("AIzaTestKey");
    SetDefaultGeoServiceConfig(config);
  }
  void TearDown() override {
    SetDefaultGeoServiceConfig(FPreviousConfig);
    SetupFormTest::TearDown();
  }
  void Install(TSetupForm &form) {
    form.SetGeoSearchFactory([this](QWidget *owner) { return new TFakeLookup(owner, Script); });
  }
  TLookupScript Script;

private:
  TGeoServiceConfig FPreviousConfig;
};

TEST_F(SetupLookupTest, OkCopiesTheChosenPlace) {
  auto row = [](const char *address, const char *lat, const char *lng, const char *offset) {
    QStringList cells(12);
    cells[0] = QString::fromUtf8(address);
    cells[3] = QString::fromLatin1(lat);
    cells[4] = QString::fromLatin1(lng);
    cells[11] = QString::fromLatin1(offset);
    return cells;
  };
  Script.Rows = {row("Paris, France", "48N51'24\"", "002E21'08\"", "+01:00"),
                 row("Paris, TX, USA", "33N39'39\"", "095W33'20\"", "-06:00")};
  Script.Select = 1;
  TMainForm main;
  auto form = MakeForm(main);
  Install(*form);
  form->UpdateCheck->setChecked(false);
  form->ApplyBtn->setEnabled(false);
  form->ShowModal();
  form->Location->setText("Paris");
  form->ApplyBtn->setEnabled(false);
  // The system time as the button is pressed (the clock's changes rewrite
  // it every second while the window is visible, also during the lookup).
  const QString referenceDate = form->DateTimeEdit1->Text();
  const long double referenceTimestamp = form->DateTimeEdit1->UnixTimeStamp();
  form->BitBtn2->click();
  ASSERT_TRUE(Script.Ran);
  EXPECT_EQ(Script.SearchText, "Paris");
  EXPECT_EQ(Script.ReferenceDate, referenceDate);
  EXPECT_EQ(Script.ReferenceTimestamp, referenceTimestamp);
  EXPECT_EQ(Script.Cursor, Qt::WaitCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(form->Location->text(), "Paris, TX, USA");
  EXPECT_EQ(form->Latitude->Text(), "33N39'39\"");
  EXPECT_EQ(form->Longitude->Text(), "095W33'20\"");
  EXPECT_EQ(form->LocationTZ->Text(), "-06:00");
  EXPECT_TRUE(form->ApplyBtn->isEnabled());

  // Placed at the place label's left and the place field's top, as wide as
  // the window and half as high (rounded down; client sizes).
  const QPoint client(form->Label1->mapTo(form.get(), QPoint(0, 0)).x(),
                      form->Location->mapTo(form.get(), QPoint(0, 0)).y());
  EXPECT_EQ(Script.Geometry.topLeft(), form->mapToGlobal(client));
  EXPECT_EQ(Script.Geometry.size(), QSize(502, 275));
  EXPECT_TRUE(form->findChildren<TGeoSearchForm *>().isEmpty()); // freed
  form->ApplyBtn->setEnabled(false);
  form->close();
}

TEST_F(SetupLookupTest, NothingIsCopiedWithoutAChosenRowOrOnCancel) {
  QStringList cells(12);
  cells[0] = "Somewhere";
  cells[3] = "10N00'00\"";
  cells[4] = "010E00'00\"";
  cells[11] = "+05:00";
  struct Case {
    const char *name;
    QList<QStringList> rows;
    int select;
    bool confirm;
  };
  const Case cases[] = {{"OK without results", {}, -1, true},
                        {"OK without a chosen row", {cells}, -1, true},
                        {"Cancel", {cells}, 0, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Script = TLookupScript();
    Script.Rows = c.rows;
    Script.Select = c.select;
    Script.Confirm = c.confirm;
    TMainForm main;
    auto form = MakeForm(main);
    Install(*form);
    const QString lat = form->Latitude->Text();
    form->BitBtn2->click();
    ASSERT_TRUE(Script.Ran);
    EXPECT_EQ(form->Location->text(), "Rome, Italy");
    EXPECT_EQ(form->Latitude->Text(), lat);
    EXPECT_EQ(form->LocationTZ->Text(), "+00:00");
    EXPECT_FALSE(form->ApplyBtn->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

TEST_F(SetupLookupTest, WithoutAMapKeyNothingIsAskedAndTheMessageSaysWhereItGoes) {
  // The real lookup form against a DNS server and a map service of the
  // test's own, which count what they are asked.
  TTestServer server;
  ASSERT_TRUE(server.IsListening());
  TFakeDns dns;
  ASSERT_NE(dns.Port(), 0);
  TGeoServiceConfig config = DefaultGeoServiceConfig();
  config.BaseURL = server.Url(QString());
  config.DnsServer = QStringLiteral("127.0.0.1");
  config.DnsPort = dns.Port();
  config.ApiKey.clear();
  SetDefaultGeoServiceConfig(config);
  TMainForm main;
  auto form = MakeForm(main);
  // Should a lookup form open after all, its messages are recorded and it
  // is closed once its lookup ends.
  RouteOnlineMessages();
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    for (QWidget *window : QApplication::topLevelWidgets())
      if (auto *lookup = qobject_cast<TGeoSearchForm *>(window); lookup && !lookup->Busy()) lookup->reject();
  });
  closer.start(50);
  form->Location->setText(QStringLiteral("Paris"));
  form->ApplyBtn->setEnabled(false);
  form->BitBtn2->click();
  EXPECT_EQ(Fake.Messages, QStringList{TSetupForm::NoMapKeyMessage(SettingsFile())});
  EXPECT_TRUE(Fake.Messages.value(0).contains(
      QStringLiteral("While the clock is not running, add a section [Orvatide] with the line "
                     "MapApiKey=YOUR-KEY to ") +
      SettingsFile() + "."))
      << Fake.Messages.value(0).toStdString();
  EXPECT_TRUE(dns.Queries().isEmpty());
  EXPECT_TRUE(server.Requests().isEmpty());
  EXPECT_TRUE(Fake.Errors.isEmpty());
  EXPECT_EQ(form->Location->text(), "Paris");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // With the key, the same press asks.
  config.ApiKey = QStringLiteral("AIzaTestKey");
  SetDefaultGeoServiceConfig(config);
  dns.SetMode(TFakeDns::TMode::Refuse);
  form->BitBtn2->click();
  EXPECT_EQ(dns.Queries().size(), 1);
  EXPECT_EQ(Fake.Messages.value(1), QStringLiteral("No connection available"));
  UnrouteOnlineMessages();
}

TEST_F(SetupLookupTest, AnErrorOfTheLookupIsShownAndTheCursorRestored) {
  TMainForm main;
  auto form = MakeForm(main);
  form->SetGeoSearchFactory(
      [](QWidget *) -> TGeoSearchForm * { throw std::runtime_error("no lookup today"); });
  form->BitBtn2->click();
  EXPECT_EQ(Fake.Errors, QStringList{"no lookup today"});
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SetupFormTest, TheLogoOpensTheMakersSite) {
  TMainForm main;
  auto form = MakeForm(main);
  QTest::mouseClick(form->Image1, Qt::LeftButton);
  QTest::mouseClick(form->Label41, Qt::LeftButton);
  ASSERT_EQ(Fake.Urls.size(), 2);
  EXPECT_EQ(Fake.Urls[0], QUrl(MakerSiteURL()));
  EXPECT_EQ(Fake.Urls[0].scheme(), "https");
}

TEST_F(SetupFormTest, AHelpFileInTheCurrentFolderReplacesTheBuiltInText) {
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(DataHome()));
  struct Restore {
    QString path;
    ~Restore() { QDir::setCurrent(path); }
  } restore{previous};
  TMainForm main;
  {
    WriteText("help.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\b Our\\b0  help\\par}");
    auto form = MakeForm(main);
    EXPECT_EQ(form->RichMemo1->toPlainText(), "Our help");
  }
  {
    // Not rich text: the built-in text stays.
    WriteText("help.rtf", "plain words");
    auto form = MakeForm(main);
    EXPECT_TRUE(form->RichMemo1->toPlainText().contains("Ruler of the Period"));
  }
}

} // namespace

// The window is made when first opened, yet its choices act from the start:
// ReadSetupChoices gives what the window's controls hold after their
// restore, and the main window's RestoreSetupChoices sets the clock's alarm
// flags as the window's restored boxes do. A stored index out of range
// leaves the design item, in the window and in the function, and the
// window saves that item back; a stored text that is no number at all keeps
// its line.
TEST_F(SetupFormTest, TheStoredChoicesAreThoseOfTheRestoredWindow) {
  struct Case {
    const char *file;
    int style, language, sounds;
    const char *keptStyle = nullptr, *keptLanguage = nullptr;
  };
  const Case cases[] = {
      {"", 2, 1, 0},
      // A ticked box sets a flag the main window restored unset; an
      // unticked box leaves a flag the main window restored set.
      {"[MainForm]\nClock.SunAlarm=False\nClock.MoonAlarm=True\n"
       "[SetupForm]\nSunBox.Checked=True\nMoonBox.Checked=False\n",
       2, 1, 0},
      // The last of the boxes, ticked.
      {"[MainForm]\nClock.MoonAlarm=False\n[SetupForm]\nMoonBox.Checked=True\n", 2, 1, 0},
      {"[SetupForm]\nSaturnBox.Checked=TRUE\nJupiterBox.Checked=true\nMarsBox.Checked=yes\n"
       "VenusBox.Checked=\"True\"\nMercuryBox.Checked=True\nMoonBox.Checked=1\n",
       2, 1, 0},
      {"[SetupForm]\nClockStyle.ItemIndex=0\nFaceLanguage.ItemIndex=4\nStartupCheck.Checked=False\n", 0, 4,
       0},
      // The text is restored after the index, so a known text wins.
      {"[SetupForm]\nClockStyle.ItemIndex=0\nClockStyle.Text=True Sunrise/Roman Numerals\n"
       "FaceLanguage.Text=French\n",
       3, 2, 0},
      // An unknown text leaves the index.
      {"[SetupForm]\nClockStyle.ItemIndex=1\nClockStyle.Text=Sundial\nFaceLanguage.ItemIndex=3\n", 1, 3, 0},
      // An index out of range leaves the design item.
      {"[SetupForm]\nClockStyle.ItemIndex=99\nFaceLanguage.ItemIndex=5\nSoundsBox.ItemIndex=-5\n", 2, 1, 0},
      {"[SetupForm]\nClockStyle.ItemIndex=-1\nFaceLanguage.ItemIndex=4294967297\nSoundsBox.ItemIndex=3\n", 2,
       1, 3, nullptr, "4294967297"},
      // Names in any letter case; a text only in its own.
      {"[setupform]\nclockstyle.itemindex=x\nfacelanguage.text=german\nSTARTUPCHECK.CHECKED=false\n"
       "sunbox.checked=True\n",
       2, 1, 0, "x"},
  };
  using TGetter = bool (TDTCustomPlanetaryClock::*)() const;
  const TGetter flags[] = {&TDTCustomPlanetaryClock::SaturnAlarm, &TDTCustomPlanetaryClock::JupiterAlarm,
                           &TDTCustomPlanetaryClock::MarsAlarm,   &TDTCustomPlanetaryClock::SunAlarm,
                           &TDTCustomPlanetaryClock::VenusAlarm,  &TDTCustomPlanetaryClock::MercuryAlarm,
                           &TDTCustomPlanetaryClock::MoonAlarm};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    WriteText(SettingsFile(), c.file);
    const TSetupChoices read = ReadSetupChoices(TIniFile(SettingsFile()));
    TMainForm atStart;
    atStart.RestoreSetupChoices();
    TMainForm main;
    auto window = MakeForm(main);
    for (std::size_t i = 0; i < AlarmBoxNames.size(); ++i) {
      SCOPED_TRACE(AlarmBoxNames[i]);
      auto *box = window->findChild<TCheckBox *>(QString::fromLatin1(AlarmBoxNames[i]));
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(read.AlarmBoxes[i], box->isChecked());
      EXPECT_EQ((atStart.Clock->*flags[i])(), (main.Clock->*flags[i])());
    }
    EXPECT_EQ(window->ClockStyle->currentIndex(), c.style);
    EXPECT_EQ(window->FaceLanguage->currentIndex(), c.language);
    EXPECT_EQ(window->SoundsBox->currentIndex(), c.sounds);
    EXPECT_EQ(read.ClockStyle, c.style);
    EXPECT_EQ(read.FaceLanguage, c.language);
    EXPECT_EQ(read.StartupCheck, window->StartupCheck->isChecked());
    EXPECT_EQ(atStart.SetupChoices().ClockStyleIndex(), c.style);
    EXPECT_EQ(atStart.SetupChoices().FaceLanguageIndex(), c.language);
    EXPECT_EQ(atStart.SetupChoices().StartupChecked(), read.StartupCheck);
    // What the window saves is the item it shows.
    window->close();
    EXPECT_EQ(SetupValue("ClockStyle.ItemIndex"),
              c.keptStyle ? QString::fromLatin1(c.keptStyle) : QString::number(c.style));
    EXPECT_EQ(SetupValue("FaceLanguage.ItemIndex"),
              c.keptLanguage ? QString::fromLatin1(c.keptLanguage) : QString::number(c.language));
    EXPECT_EQ(SetupValue("SoundsBox.ItemIndex"), QString::number(c.sounds));
  }
  // The case the main window must get right by itself.
  WriteText(SettingsFile(), "[MainForm]\nClock.SunAlarm=False\n[SetupForm]\nSunBox.Checked=True\n");
  TMainForm main;
  EXPECT_FALSE(main.Clock->SunAlarm());
  main.RestoreSetupChoices();
  EXPECT_TRUE(main.Clock->SunAlarm());
}

TEST_F(SetupFormTest, TheSetupEntryMakesTheWindowOnceAndItTakesOver) {
  // No update check: it would ask the maker's web host.
  WriteText(SettingsFile(), "[SetupForm]\nUpdateCheck.Checked=False\nFaceLanguage.ItemIndex=3\n");
  TMainForm main;
  main.RestoreSetupChoices();
  EXPECT_EQ(main.OwnSetupForm(), nullptr);
  EXPECT_EQ(main.SetupChoices().FaceLanguageIndex(), 3);
  main.MenuItem3->trigger();
  TSetupForm *window = main.OwnSetupForm();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isModal());
  EXPECT_EQ(window->FaceLanguage->currentIndex(), 3);
  // The window's own controls now answer.
  window->FaceLanguage->setCurrentIndex(0);
  EXPECT_EQ(main.SetupChoices().FaceLanguageIndex(), 0);
  window->ApplyBtn->setEnabled(false);
  window->close();
  main.MenuItem3->trigger();
  EXPECT_EQ(main.OwnSetupForm(), window);
  EXPECT_TRUE(window->isVisible());
  window->close();
}

TEST_F(SetupFormTest, ApplyWritesTheMottoStore) {
  TMainForm main;
  auto form = MakeForm(main);
  const QString store = SettingsDir() + QStringLiteral("/Orvatide.mot");
  QFile::remove(store);
  main.Mottos[1] << MottoEntry(QStringLiteral("Carpe diem"), QStringLiteral("Horace"));
  form->StartupCheck->setChecked(false);
  ASSERT_TRUE(form->ApplyBtn->isEnabled());
  form->ApplyBtn->click();
  EXPECT_FALSE(form->ApplyBtn->isEnabled());
  ASSERT_TRUE(QFileInfo::exists(store));
  EXPECT_TRUE(
      ReadText(store).contains(QStringLiteral("\"%1\",\"Carpe diem\",\"Horace\"").arg(MottoPlanetName(1))))
      << ReadText(store).toStdString();
}

TEST_F(SetupFormTest, EachTestSoundPlaysItsBell) {
  TMainForm main;
  auto form = MakeForm(main);
  ASSERT_EQ(form->SoundsBox->count(), 5);
  for (int item = 0; item < 5; ++item) {
    SCOPED_TRACE(item);
    Sound.Calls.clear();
    form->SoundsBox->setCurrentIndex(item);
    form->SoundBtn->click();
    form->SoundBtn->click();
    EXPECT_EQ(Sound.Calls, QStringList({QStringLiteral("play Bell%1").arg(item), QStringLiteral("stop")}));
  }
}

// The read-only fields have nothing to bring back: Escape in them is a close
// attempt of the window. An editable field keeps Escape for itself.
TEST_F(SetupFormTest, EscapeInAReadOnlyFieldClosesTheWindow) {
  TMainForm main;
  auto form = MakeForm(main);
  form->UpdateCheck->setChecked(false);
  form->ApplyBtn->setEnabled(false);
  const struct {
    int page;
    TMaskedEdit *field;
  } fields[] = {{1, form->SolarDateTime},
                {1, form->CivilDateTime},
                {1, form->SunriseTime},
                {4, form->DateTimeEdit1},
                {4, form->SystemTZ}};
  for (const auto &f : fields) {
    SCOPED_TRACE(f.field->objectName().toStdString());
    ASSERT_TRUE(f.field->isReadOnly());
    form->ShowModal();
    form->PageControl1->setCurrentIndex(f.page);
    f.field->setFocus(Qt::TabFocusReason);
    const QString text = f.field->Text();
    QTest::keyClick(f.field, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(f.field->Text(), text);
    form->close();
  }
  form->ShowModal();
  form->PageControl1->setCurrentIndex(4);
  form->LocationTZ->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form->LocationTZ, Qt::Key_Escape);
  EXPECT_TRUE(form->isVisible());
  form->close();
}

// Keys and assignments that leave a setting's text as it was are no change:
// "Apply settings" stays disabled and the window closes.
TEST_F(SetupFormTest, AKeyThatChangesNoSettingLeavesApplyDisabled) {
  TMainForm main;
  auto form = MakeForm(main);
  form->UpdateCheck->setChecked(false);
  form->ApplyBtn->setEnabled(false);
  form->ShowModal();
  form->LocationTZ->SetText(form->LocationTZ->Text());
  form->Latitude->SetText(form->Latitude->Text());
  form->LocationTZ->setFocus(Qt::TabFocusReason);
  form->LocationTZ->SetSelStart(0);
  QTest::keyClick(form->LocationTZ, '+'); // the sign it has
  form->Longitude->setFocus(Qt::TabFocusReason);
  form->Longitude->SetSelStart(3);
  QTest::keyClick(form->Longitude, Qt::Key_Up); // the letter has no step
  EXPECT_FALSE(form->ApplyBtn->isEnabled());
  form->close();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(Fake.Messages.isEmpty());
  // A step that changes the offset does count.
  form->ShowModal();
  form->LocationTZ->setFocus(Qt::TabFocusReason);
  form->LocationTZ->SetSelStart(2);
  QTest::keyClick(form->LocationTZ, Qt::Key_Up);
  EXPECT_EQ(form->LocationTZ->Text(), "+01:00");
  EXPECT_TRUE(form->ApplyBtn->isEnabled());
  form->ApplyBtn->setEnabled(false);
  form->close();
}
