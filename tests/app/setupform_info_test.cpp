// The setup window's "Info" page and timetable driven by the real main
// window's clock at a fixed instant: the fields follow every clock change
// while the window is visible and only then, and the timetable keeps the
// selected hour and its periods across the refresh.
#include "app/mainform.h"
#include "app/setupform.h"
#include "app/soundplayer.h"
#include "app/timetable.h"
#include "app/timetablegrids.h"
#include "controls/datetimeedit.h"
#include "controls/timezoneedit.h"
#include "online/webupgrade.h"
#include "testsupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace {

class TSilentSound : public ISoundPlayer {
public:
  void PlayLooping(const QString &) override {}
  void Stop() override {}
};

class SetupInfoTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    FPreviousSound = SetSoundPlayer(&Sound);
    SetSystemOffsetSource([this] { return Offset; });
    Main = std::make_unique<TMainForm>();
    // The clock stands still at 45 N, 30 E, UT+2 on 1 April 2015, 09:00:00,
    // and recalculates only when a test ticks it.
    Main->Clock->SetEnabled(false);
    Now = {2015, 4, 1, 9, 0, 0, 0};
    auto source = std::make_unique<DTPlanetaryClock::FixedTimeSource>(Now, 2.0L / 24.0L);
    Time = source.get();
    Main->Clock->SetTimeSource(std::move(source));
    Main->Clock->SetSystemTimeZone(false);
    Main->Clock->SetTimeZone(2.0L);
    Main->Clock->SetLatitude(45.0L);
    Main->Clock->SetLongitude(30.0L);
    Form = std::make_unique<TSetupForm>(Main.get());
    Form->WebUpgrade->setURLCurrVerFile(QStringLiteral("http://127.0.0.1:9/releases/Quillane.ver"));
    Form->UpdateCheck->setChecked(false);
    Form->ApplyBtn->setEnabled(false); // the window may close
  }
  void TearDown() override {
    Form.reset();
    Main.reset();
    SetSystemOffsetSource({});
    SetSoundPlayer(FPreviousSound);
    ShellTest::TearDown();
  }

  void Show() {
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  void TickAt(int hour, int minute, int second) {
    Now.Hour = hour;
    Now.Minute = minute;
    Now.Second = second;
    Time->Set(Now);
    Main->Clock->Tick();
  }
  QStringList InfoFields() const {
    return {Form->SolarDateTime->Text(), Form->CivilDateTime->Text(), Form->SunriseTime->Text(),
            Form->TransitTime->Text(),   Form->SunsetTime->Text(),    Form->HourRuler->text(),
            Form->PeriodRuler->text(),   Form->MoonAge->text(),       Form->PhaseVal->text(),
            Form->Lucky->text(),         Form->Label24->text(),       Form->Label25->text(),
            Form->DateTimeEdit1->Text(), Form->Memo1->toPlainText()};
  }
  QString Hours(int row, int column) const { return Form->AM->item(row, column)->text(); }
  QString Periods(int row, int column) const { return Form->PP->item(row, column)->text(); }

  TSilentSound Sound;
  long double Offset = 3.0L / 24.0L;
  std::unique_ptr<TMainForm> Main;
  std::unique_ptr<TSetupForm> Form;
  DTPlanetaryClock::FixedTimeSource *Time = nullptr;
  DTPlanetaryClock::LocalDateTime Now;

private:
  ISoundPlayer *FPreviousSound = nullptr;
};

TEST_F(SetupInfoTest, InfoFieldsMirrorTheClockOnlyWhileVisible) {
  Show();
  Main->Clock->SetLanguage(TClockLanguage::clLatin);
  Main->SetBalloonHint(QStringLiteral("\"Festina lente\" - Augustus"));
  TickAt(9, 0, 0);
  // In the middle of Wednesday morning's third hour: Jupiter's hour, Mars's
  // period.
  EXPECT_EQ(Form->CivilDateTime->Text(), "AD 2015-04-01 09:00:00");
  EXPECT_EQ(Form->SolarDateTime->Text(), "AD 2015-04-01 09:06:44");
  EXPECT_EQ(Form->DateTimeEdit1->Text(), Form->CivilDateTime->Text());
  EXPECT_EQ(Form->HourRuler->text(), "Iupiter");
  EXPECT_EQ(Form->PeriodRuler->text(), "Mars");
  EXPECT_EQ(Form->Label24->text(), "Iupiter");
  EXPECT_EQ(Form->Label25->text(), "Mars");
  EXPECT_EQ(Form->Lucky->text(), "9");
  EXPECT_EQ(Form->Memo1->toPlainText(), "\"Festina lente\" - Augustus");
  // The Sun's events of the day at the place in the clock's civil time, and
  // the Moon three days before full (4 April 2015).
  EXPECT_EQ(Form->SunriseTime->Text(), "05:41:42");
  EXPECT_EQ(Form->TransitTime->Text(), "12:03:59");
  EXPECT_EQ(Form->SunsetTime->Text(), "18:27:07");
  const QString point = QLocale().decimalPoint();
  EXPECT_EQ(Form->MoonAge->text(), "11" + point + "95 days");
  EXPECT_EQ(Form->PhaseVal->text(), "0" + point + "91");
  EXPECT_TRUE(Form->MoonAge->text().endsWith(" days"));

  // Hidden, the window changes nothing; shown again, the next clock change
  // brings it up to date.
  const QStringList shown = InfoFields();
  Form->hide();
  Main->SetBalloonHint(QStringLiteral("\"Carpe diem\" - Horatius"));
  TickAt(15, 0, 0);
  EXPECT_EQ(InfoFields(), shown);
  Show(); // showing puts a new motto into the memo, nothing else
  EXPECT_EQ(InfoFields().mid(0, 13), shown.mid(0, 13));
  Main->SetBalloonHint(QStringLiteral("\"Carpe diem\" - Horatius"));
  TickAt(15, 0, 0);
  EXPECT_EQ(Form->CivilDateTime->Text(), "AD 2015-04-01 15:00:00");
  EXPECT_EQ(Form->HourRuler->text(), "Luna");
  EXPECT_EQ(Form->PeriodRuler->text(), "Sol");
  EXPECT_EQ(Form->Lucky->text(), "1, 4");
  EXPECT_EQ(Form->Memo1->toPlainText(), "\"Carpe diem\" - Horatius");
  EXPECT_FALSE(Form->ApplyBtn->isEnabled()); // the refresh is no setting
}

TEST_F(SetupInfoTest, TimetableOfTheChosenDateAtTheClocksPlace) {
  Show();
  TickAt(9, 0, 0);
  // 26 May 2015, a Tuesday, at the clock's place with its own offset.
  EXPECT_EQ(Form->Year, 2015);
  EXPECT_EQ(Form->Month, 5);
  EXPECT_EQ(Form->Day, 26);
  EXPECT_EQ(Form->WeekDay, 3);
  Timetable::Hours expected = Timetable::ComputeHours(2015, 5, 26, 45.0L, 30.0L, 2.0L / 24.0L);
  for (int row = 0; row < 24; ++row) {
    EXPECT_EQ(Hours(row, 2), QString::fromStdString(expected.Rows[static_cast<std::size_t>(row)].StartText));
  }
  EXPECT_EQ(Hours(6, 1), "Mars");

  // A date accepted in the field shows at once.
  Form->DateEdit1->setDate(QDate(2015, 5, 24));
  EXPECT_EQ(Form->WeekDay, 1);
  EXPECT_EQ(Hours(6, 1), "Sun");

  // With the system's offset, the timetable takes the system's.
  Main->Clock->SetSystemTimeZone(true); // recalculates: the next refresh
  expected = Timetable::ComputeHours(2015, 5, 24, 45.0L, 30.0L, Offset);
  for (int row = 0; row < 24; ++row) {
    EXPECT_EQ(Hours(row, 2), QString::fromStdString(expected.Rows[static_cast<std::size_t>(row)].StartText));
  }
  // A new place shows at the next clock change.
  Main->Clock->SetLatitude(-33.87L);
  expected = Timetable::ComputeHours(2015, 5, 24, -33.87L, 30.0L, Offset);
  EXPECT_EQ(Hours(6, 2), QString::fromStdString(expected.Rows[6].StartText));
}

TEST_F(SetupInfoTest, SelectedHourAndItsPeriodsSurviveTheRefresh) {
  Show();
  Form->PageControl1->setCurrentWidget(Form->TabSheet5);
  TickAt(9, 0, 0);
  EXPECT_EQ(Form->AM->currentRow(), 0);
  EXPECT_EQ(Form->Label37->text(), "Midnight");

  // The user clicks the hour of transit.
  const QRect cell = Form->AM->visualItemRect(Form->AM->item(12, 1));
  QTest::mouseClick(Form->AM->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  ASSERT_EQ(Form->AM->currentRow(), 12);
  EXPECT_EQ(Form->Label37->text(), "Noon - Sext");
  EXPECT_EQ(Periods(0, 1), Hours(12, 2));
  const QStringList before{Periods(0, 0), Periods(7, 0), Periods(14, 0)};
  EXPECT_EQ(before, QStringList(3, Hours(12, 1)));
  QTableWidgetItem *const startItem = Form->PP->item(5, 1);
  const QString start5 = startItem->text();

  for (int second = 1; second <= 3; ++second) {
    TickAt(9, 0, second);
    SCOPED_TRACE(second);
    EXPECT_EQ(Form->AM->currentRow(), 12);
    EXPECT_EQ(Form->AM->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(Form->Label37->text(), "Noon - Sext");
    EXPECT_EQ(Form->PP->item(5, 1), startItem);
    EXPECT_EQ(Periods(5, 1), start5);
    EXPECT_EQ((QStringList{Periods(0, 0), Periods(7, 0), Periods(14, 0)}), before);
  }
  if (QApplication::focusWidget()) {
    EXPECT_EQ(QApplication::focusWidget(), Form->AM);
  }

  // The keyboard moves the selection: the periods follow at once.
  QTest::keyClick(Form->AM, Qt::Key_Down);
  ASSERT_EQ(Form->AM->currentRow(), 13);
  EXPECT_EQ(Form->Label37->text(), "VII");
  EXPECT_EQ(Periods(0, 1), Hours(13, 2));
  EXPECT_EQ(Periods(0, 0), Hours(13, 1));
  QTest::keyClick(Form->AM, Qt::Key_Up);
  ASSERT_EQ(Form->AM->currentRow(), 12);
  EXPECT_EQ(Periods(0, 1), Hours(12, 2));

  // Another date: the same hour, its new periods.
  Form->DateEdit1->setDate(QDate(2015, 5, 29)); // a Friday
  EXPECT_EQ(Form->AM->currentRow(), 12);
  EXPECT_EQ(Periods(0, 0), Hours(12, 1));
  EXPECT_EQ(Periods(0, 1), Hours(12, 2));
}

TEST_F(SetupInfoTest, PolarDateKeepsThePreviousHours) {
  Main->Clock->SetLatitude(69.65L);
  Main->Clock->SetLongitude(18.96L);
  Show();
  Form->DateEdit1->setDate(QDate(2015, 5, 1));
  TickAt(9, 0, 0);
  QStringList shown;
  for (int row = 0; row < 24; ++row) shown << Hours(row, 1) + " " + Hours(row, 2);
  ASSERT_NE(Hours(0, 2), "");

  Form->DateEdit1->setDate(QDate(2015, 6, 21)); // midnight sun, a Sunday
  QStringList now;
  for (int row = 0; row < 24; ++row) now << Hours(row, 1) + " " + Hours(row, 2);
  EXPECT_EQ(now, shown);
  EXPECT_EQ(Form->Day, 21);
  EXPECT_EQ(Form->WeekDay, 1);
}

} // namespace
