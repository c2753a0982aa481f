// The setup window's "Info" page and timetable: while the window is
// visible, every change of the clock rewrites the information fields, the
// rulers and motto of "About" and the system time of "Setup", and
// recomputes the timetable of the chosen date.
#include "app/setupform.h"

#include "app/infotexts.h"
#include "app/mainform.h"
#include "app/timetable.h"
#include "app/timetablegrids.h"
#include "clock/dtplanetaryclock.h"
#include "controls/datetimeedit.h"
#include "controls/timezoneedit.h"

#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace {

// Writes a text only when it differs, so that an unchanged field keeps its
// caret and selection and raises no change.
template <class Control>
void SetIfChanged(Control *control, const QString &text) {
  if (!control) return;
  if constexpr (requires { control->Text(); }) {
    if (control->Text() != text) control->SetText(text);
  } else {
    if (control->text() != text) control->setText(text);
  }
}

} // namespace

void TSetupForm::ClockChange() {
  if (!isVisible() || !MainForm || !MainForm->Clock) return;
  const TDTPlanetaryClock &clock = *MainForm->Clock;

  if (Memo1 && Memo1->toPlainText() != MainForm->BalloonHint()) Memo1->setPlainText(MainForm->BalloonHint());

  TClockReading reading;
  reading.SolarJulianDay = clock.SolarJulianDay();
  reading.CivilJulianDay = clock.CivilJulianDay();
  reading.Sunrise = clock.Sunrise();
  reading.Transit = clock.Transit();
  reading.Sunset = clock.Sunset();
  reading.MoonPhase = clock.MoonPhase();
  reading.Language = clock.Language();
  reading.HourRuler = clock.HourRuler();
  reading.PlanetaryRuler = clock.PlanetaryRuler();
  const TInfoTexts texts = InfoTexts::Make(reading);

  SetIfChanged(Label24, texts.HourRuler);
  SetIfChanged(Label25, texts.PeriodRuler);
  SetIfChanged(SolarDateTime, texts.SolarDateTime);
  SetIfChanged(CivilDateTime, texts.CivilDateTime);
  if (CivilDateTime) SetIfChanged(DateTimeEdit1, CivilDateTime->Text());
  SetIfChanged(SunriseTime, texts.SunriseTime);
  SetIfChanged(TransitTime, texts.TransitTime);
  SetIfChanged(SunsetTime, texts.SunsetTime);
  SetIfChanged(HourRuler, texts.HourRuler);
  SetIfChanged(PeriodRuler, texts.PeriodRuler);
  SetIfChanged(MoonAge, texts.MoonAge);
  SetIfChanged(PhaseVal, texts.PhaseVal);
  SetIfChanged(Lucky, texts.Lucky);

  FillTimetable();
}

void TSetupForm::FillTimetable() {
  if (!MainForm || !MainForm->Clock || !AM || !PP || !DateEdit1) return;
  const TDTPlanetaryClock &clock = *MainForm->Clock;
  const QDate date = DateEdit1->date();
  Year = static_cast<quint16>(date.year());
  Month = static_cast<quint16>(date.month());
  Day = static_cast<quint16>(date.day());

  const bool system = clock.SystemTimeZone();
  const Extended offset = Timetable::OffsetDays(system, system ? SystemUtcOffset() : 0.0L, clock.TimeZone());
  const Timetable::Hours hours =
      Timetable::ComputeHours(Year, Month, Day, clock.Latitude(), clock.Longitude(), offset);
  WeekDay = hours.WeekDay;
  // On a date without sunrise or sunset the grid keeps the previous hours.
  TTimetableGrids::Of(AM, PP, Label37)->ShowHours(hours);
  FillPeriods();
}

void TSetupForm::FillPeriods() {
  if (!AM || !PP) return;
  TTimetableGrids::Of(AM, PP, Label37)->ShowPeriods(Year, Month, Day);
}

void TSetupForm::DateEdit1AcceptDate() { FillTimetable(); }
