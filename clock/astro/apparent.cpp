// Apparent (temporal-hour) time, the planetary rulers and the clock's
// recalculation, free of any window.
#include "apparent.h"
#include "moon.h"
#include "numeric.h"
#include "sun.h"
#include "timebase.h"

#include <climits>
#include <cmath>
#include <string>

namespace DTPlanetaryClock {

using detail::PositiveMod;
using detail::Rad;

namespace {

// Appends value (not negative) with at least two digits, as "%02lld" does;
// written out, since the clock calls it every second.
void AppendTwoDigits(std::string &text, long long value) {
  if (value < 10) text += '0';
  text += std::to_string(value);
}

// An instant exactly on the start of an arc opens that arc (the strict
// "between" test alone would push it into the last quarter).
bool Opens(Extended x, Extended start) { return x - start == 0.0L; }

} // namespace

int DialQuarter(Extended t) {
  if (Opens(t, 0.0L) || IsBetween(t, 0.0L, HalfPi)) return 1;
  if (Opens(t, HalfPi) || IsBetween(t, HalfPi, Pi)) return 2;
  if (Opens(t, Pi) || IsBetween(t, Pi, ThreeHalfPi)) return 3;
  return 4;
}

int EventQuarter(Extended SolarMidnight, Extended Rise, Extended Transit, Extended Set, Extended t) {
  if (Opens(t, SolarMidnight) || IsBetween(t, SolarMidnight, Rise)) return 1;
  if (Opens(t, Rise) || IsBetween(t, Rise, Transit)) return 2;
  if (Opens(t, Transit) || IsBetween(t, Transit, Set)) return 3;
  return 4;
}

int WeekDayOfDate(int Year, int Month, int Day) {
  const Extended JD0 = JulianDay(Year, Month, Day, 0, 0, 0);
  const long long w = detail::RoundToInt64(detail::Frac((JD0 + 1.5L) / 7.0L) * 7.0L);
  // Dates before the start of the day count (negative Julian days) give a
  // negative fraction; the weekday still lies in 1..7.
  return static_cast<int>(PositiveMod(w, 7)) + 1;
}

int WeekDayHourRulerIndex(int WeekDay, int Hour) {
  long long w = static_cast<long long>(WeekDay) + 1;
  if (w > 7) w = 1;
  // An index into ChaldeanOrder (0..6) whatever the arguments.
  return static_cast<int>(PositiveMod((w - 1) * 24 + static_cast<long long>(Hour) + 1, 7));
}

int HourRulerIndex(int Year, int Month, int Day, int Hour) {
  return WeekDayHourRulerIndex(WeekDayOfDate(Year, Month, Day), Hour);
}

int PeriodRulerIndex(int Year, int Month, int Day, int Hour, int Minute) {
  return static_cast<int>(
      PositiveMod(static_cast<long long>(HourRulerIndex(Year, Month, Day, Hour)) + Minute / 4, 7));
}

std::string AngleToTimeText(Extended x) {
  const Extended a = ModTwoPi(x);
  const long long s = detail::RoundToInt64(AngleToHours(std::fabs(a)) * 3600.0L);
  std::string text;
  if (x < 0.0L) text += '-';
  text += std::to_string(s / 3600);
  text += ':';
  AppendTwoDigits(text, (s / 60) % 60);
  text += ':';
  AppendTwoDigits(text, s % 60);
  return text;
}

std::string LongitudeToZodiacText(Extended Longitude) {
  const Extended a = NormalizeAngle(Longitude);
  long long n = detail::RoundToInt64(std::fabs(a) * 180.0L / Pi * 3600.0L);
  // 360 degrees (a longitude within half an arc second of a full turn) is 0
  // degrees of Aries.
  n = PositiveMod(n, 1296000);
  const long long degrees = n / 3600;
  const std::string_view sign = ZodiacAbbreviation(static_cast<int>(degrees / 30));
  std::string text;
  AppendTwoDigits(text, degrees % 30);
  text += sign;
  AppendTwoDigits(text, (n / 60) % 60);
  text += '\'';
  AppendTwoDigits(text, n % 60);
  text += '"';
  return text;
}

RecalcResult Recalculate(const RecalcInput &in) {
  RecalcResult r;
  const LocalDateTime &now = in.Now;

  // Civil Julian day (whole seconds) and civil time of day (milliseconds).
  r.CivilJulianDay = JulianDay(now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second);
  const Extended t = (static_cast<Extended>(now.Millisecond) / 1000.0L +
                      (static_cast<Extended>(now.Hour) * 3600.0L + static_cast<Extended>(now.Minute) * 60.0L +
                       static_cast<Extended>(now.Second))) *
                     TwoPi / 86400.0L;
  r.CivilTimeText = AngleToTimeText(t);

  const Extended zone = in.Zone;

  // The Sun at the current instant, in dynamical time.
  const int dT = DeltaTAt(r.CivilJulianDay);
  const Extended lambda =
      SunApparentLongitude(static_cast<Extended>(dT) / 86400.0L + (r.CivilJulianDay - zone));
  r.SunPosition = LongitudeToZodiacText(lambda);

  // The events of the UT date of the instant, in civil time.
  const Extended JD_UT = r.CivilJulianDay - zone;
  Extended rise = 0.0L, transit = 0.0L, set = 0.0L;
  bool valid = false;
  SunRiseTransitSet(JD_UT, Rad(in.Longitude), Rad(in.Latitude), zone, rise, transit, set, valid);
  r.Sunrise = rise;
  r.Transit = transit;
  r.Sunset = set;
  r.Valid = valid;

  int faceYear = now.Year, faceMonth = now.Month, faceDay = now.Day;
  if (valid) {
    const Extended solarMidnight = NormalizeAngle(transit + Pi);
    const int c = DialQuarter(t);
    const int q = EventQuarter(solarMidnight, rise, transit, set, t);
    const Extended A1 = AngularDistance(solarMidnight, rise);
    const Extended A2 = AngularDistance(rise, transit);
    const Extended A3 = AngularDistance(transit, set);
    const Extended A4 = AngularDistance(set, solarMidnight);
    Extended s;
    switch (q) {
      case 1:
        s = AngularDistance(solarMidnight, t) * HalfPi / A1;
        break;
      case 2:
        s = AngularDistance(rise, t) * HalfPi / A2 + HalfPi;
        break;
      case 3:
        s = AngularDistance(transit, t) * HalfPi / A3 + Pi;
        break;
      default:
        s = AngularDistance(set, t) * HalfPi / A4 + ThreeHalfPi;
        break;
    }
    int H, N, S;
    AngleToTime(s, H, N, S);

    // The apparent date changes at solar midnight.
    int d = now.Day;
    if (c == 1 && q == 4 && d > INT_MIN)
      d = d - 1;
    else if (c == 4 && q == 1 && d < INT_MAX)
      d = d + 1;
    r.SolarJulianDay = JulianDay(now.Year, now.Month, d, H, N, S);

    int Y2, M2, D2, H2, N2, S2;
    JulianDayToDate(r.SolarJulianDay, Y2, M2, D2, H2, N2, S2);

    r.HourRuler = ChaldeanOrder[static_cast<std::size_t>(HourRulerIndex(Y2, M2, D2, H2))];
    r.PlanetaryRuler = ChaldeanOrder[static_cast<std::size_t>(PeriodRulerIndex(Y2, M2, D2, H2, N2))];
    r.HourRulerName = PlanetName(in.Language, r.HourRuler);
    r.HourRulerColor = PlanetColor(r.HourRuler);
    r.PlanetaryRulerName = PlanetName(in.Language, r.PlanetaryRuler);
    r.PlanetaryRulerColor = PlanetColor(r.PlanetaryRuler);

    r.Hour = static_cast<std::uint16_t>(H2);
    r.Minute = static_cast<std::uint16_t>(N2);
    r.Second = static_cast<std::uint16_t>(S2);
    faceYear = Y2;
    faceMonth = M2;
    faceDay = D2;
  } else {
    // No sunrise or sunset: civil time, and the rulers keep their values.
    r.Hour = static_cast<std::uint16_t>(now.Hour);
    r.Minute = static_cast<std::uint16_t>(now.Minute);
    r.Second = static_cast<std::uint16_t>(now.Second);
    r.SolarJulianDay = r.CivilJulianDay;
    r.HourRulerName = "Civil Time";
    r.HourRulerColor = 0;
    r.HourRuler = in.HourRuler;
    r.PlanetaryRuler = in.PlanetaryRuler;
  }
  r.Month = faceMonth;
  r.Day = faceDay;
  r.WeekDay = WeekDayOfDate(faceYear, faceMonth, faceDay);

  // The Moon: an offset that is no offset (not finite, or beyond a day)
  // leaves no instant in UT and so no phase.
  if (std::isfinite(zone) && std::fabs(zone) <= 1.0L) {
    const LunarPhase moon = MoonPhaseAt(JD_UT, now.Year, now.Month, now.Day);
    r.MoonPhaseValid = moon.PhaseValid;
    r.MoonPhase = moon.Phase;
  }
  return r;
}

} // namespace DTPlanetaryClock
