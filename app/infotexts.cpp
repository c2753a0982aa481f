// The texts of the information page.
#include "app/infotexts.h"

#include "clock/astro/angles.h"
#include "clock/astro/planets.h"
#include "numberformat.h"
#include "timeformats.h"

#include <cmath>

namespace InfoTexts {

QString RulerName(int Language, int Planet) {
  const std::string_view name = DTPlanetaryClock::PlanetName(Language, Planet);
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString TwoDecimals(Extended Value, const QLocale &Locale) {
  // A NaN or infinite value prints as 0.00 rather than failing.
  if (!std::isfinite(Value)) Value = 0.0L;
  // Written without the C library's locale (the program runs under the
  // user's), then given the separator of the locale asked for.
  QString text = QString::fromStdString(NumberFormat::FormatFixed(Value, 2, '.'));
  // The fixed text holds at most one '.', which takes the locale's separator: 14.77 becomes
  // "14,77" under a comma locale.
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  if (point >= 0) text.replace(point, 1, Locale.decimalPoint());
  return text;
}

QString MoonAgeText(Extended MoonPhase, const QLocale &Locale) {
  // The phase is the fraction of the cycle since new Moon: 0.5 gives about 14.77 days.
  return TwoDecimals(SynodicMonth * MoonPhase, Locale) + QStringLiteral(" days");
}

QString PhaseText(Extended MoonPhase, const QLocale &Locale) {
  // (1 − cos 2π·phase)/2: phase 0 gives 0.00, 0.25 gives 0.50 and 0.5 gives 1.00.
  return TwoDecimals((1.0L - std::cos(DTPlanetaryClock::TwoPi * MoonPhase)) * 0.5L, Locale);
}

QString LuckyText(int Planet) {
  QString text;
  for (const char digit : DTPlanetaryClock::LuckyDigits(Planet)) {
    // The separator goes only between digits, so an empty digit list gives an empty string.
    if (!text.isEmpty()) text += QStringLiteral(", ");
    text += QLatin1Char(digit);
  }
  return text;
}

TInfoTexts Make(const TClockReading &Clock, const QLocale &Locale) {
  TInfoTexts t;
  t.SolarDateTime = QString::fromStdString(TimeFormats::JulianDayToText(Clock.SolarJulianDay));
  t.CivilDateTime = QString::fromStdString(TimeFormats::JulianDayToText(Clock.CivilJulianDay));
  t.SunriseTime = QString::fromStdString(TimeFormats::RadToTimeText(Clock.Sunrise));
  t.TransitTime = QString::fromStdString(TimeFormats::RadToTimeText(Clock.Transit));
  t.SunsetTime = QString::fromStdString(TimeFormats::RadToTimeText(Clock.Sunset));
  t.HourRuler = RulerName(Clock.Language, Clock.HourRuler);
  t.PeriodRuler = RulerName(Clock.Language, Clock.PlanetaryRuler);
  t.MoonAge = MoonAgeText(Clock.MoonPhase, Locale);
  t.PhaseVal = PhaseText(Clock.MoonPhase, Locale);
  // The lucky digits follow the period's ruler, not the hour's.
  t.Lucky = LuckyText(Clock.PlanetaryRuler);
  return t;
}

} // namespace InfoTexts
