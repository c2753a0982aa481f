#pragma once
// The texts of the information page: what the clock's last recalculation
// shows there, formatted for the user.
#include "clock/astro/extended.h"

#include <QLocale>
#include <QString>

// What the information page reads of the clock.
struct TClockReading {
  Extended SolarJulianDay = 0.0L;
  Extended CivilJulianDay = 0.0L;
  Extended Sunrise = 0.0L, Transit = 0.0L, Sunset = 0.0L; // local times of day, 2π per day
  Extended MoonPhase = 0.0L;                              // 0 new Moon, 0.5 full Moon
  int Language = 1;                                       // face language (English)
  int HourRuler = 0, PlanetaryRuler = 0;                  // 0: no ruler yet
};

struct TInfoTexts {
  QString SolarDateTime, CivilDateTime;         // era date-time texts
  QString SunriseTime, TransitTime, SunsetTime; // time-of-day texts
  QString HourRuler, PeriodRuler;               // names in the face language
  QString MoonAge, PhaseVal, Lucky;
};

namespace InfoTexts {

// The mean synodic month in days.
inline constexpr Extended SynodicMonth = 29.530589L;

// A planet's name in a face language; empty for no ruler (0).
QString RulerName(int Language, int Planet);
// Days since new Moon: "14.77 days".
QString MoonAgeText(Extended MoonPhase, const QLocale &Locale = QLocale());
// Illuminated fraction of the disc, 0.00 at new Moon to 1.00 at full Moon.
QString PhaseText(Extended MoonPhase, const QLocale &Locale = QLocale());
// The planet's lucky digits in ascending order joined by ", ": "1, 4".
// Empty for no ruler.
QString LuckyText(int Planet);
// A number with two decimals and the locale's decimal separator.
QString TwoDecimals(Extended Value, const QLocale &Locale = QLocale());

TInfoTexts Make(const TClockReading &Clock, const QLocale &Locale = QLocale());

} // namespace InfoTexts
