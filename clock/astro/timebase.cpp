// Calendar and time base: Julian days, Delta T and angles of the 24-hour
// circle. Extended precision, one operation at a time.
#include "timebase.h"
#include "numeric.h"

#include <cmath>

namespace DTPlanetaryClock {

using detail::Frac;
using detail::RoundToInt;
using detail::TruncToInt;

Extended JulianDay(int Year, int Month, int Day, int Hour, int Minute, int Second) {
  // The components are carried as extended numbers (exact for every int),
  // so that no out-of-range value can overflow an integer.
  Extended y, m;
  if (Month < 3) {
    m = static_cast<Extended>(Month) + 12.0L;
    y = static_cast<Extended>(Year) - 1.0L;
  } else {
    m = Month;
    y = Year;
  }
  const Extended f = static_cast<Extended>(Hour) / 24.0L + static_cast<Extended>(Minute) / 1440.0L +
                     static_cast<Extended>(Second) / 86400.0L;
  // The calendar key is formed from the caller's year and month.
  const Extended k = static_cast<Extended>(Year) + static_cast<Extended>(Month) / 100.0L +
                     static_cast<Extended>(Day) / 10000.0L + f / 10000.0L;
  Extended B = 0.0L;
  if (!(k + 1e-16L < 1582.1015L)) {
    const Extended A = std::trunc(y / 100.0L);
    B = 2.0L - A + std::trunc(A / 4.0L);
  }
  Extended jd = std::trunc(30.6001L * (m + 1.0L)) + static_cast<Extended>(Day) + f + 1720994.5L + B;
  if (y >= 0.0L)
    jd = jd + std::trunc(365.25L * y);
  else
    jd = jd + std::trunc(365.25L * y - 0.75L);
  return jd;
}

void DateOfDayNumber(Extended Z, Extended &Year, Extended &Month, Extended &Day) {
  Extended A;
  if (Z < 2299161.0L) {
    A = Z;
  } else {
    const Extended alpha = std::trunc((Z - 1867216.25L) / 36524.25L);
    A = Z + 1.0L + alpha - std::trunc(alpha / 4.0L);
  }
  const Extended B = A + 1524.0L;
  const Extended C = std::trunc((B - 122.1L) / 365.25L);
  const Extended D = std::trunc(365.25L * C);
  const Extended E = std::trunc((B - D) / 30.6001L);
  Day = B - D - std::trunc(30.6001L * E);
  Month = E < 14.0L ? E - 1.0L : E - 13.0L;
  Year = Month > 2.0L ? C - 4716.0L : C - 4715.0L;
}

void JulianDayToDate(Extended JD, int &Year, int &Month, int &Day, int &Hour, int &Minute, int &Second) {
  const Extended F = Frac(JD + 0.5L);
  const Extended Z = std::trunc(JD + 0.5L);
  Extended y, mo, dayNumber;
  DateOfDayNumber(Z, y, mo, dayNumber);
  const Extended d = dayNumber + F;
  Extended day = std::trunc(d);
  long long s = detail::RoundToInt64(Frac(d) * 86400.0L);
  // The time of day is rounded to whole seconds. An instant less than half a
  // second before midnight rounds to 24:00:00: it is carried into 00:00:00
  // of the next date, so that date and time stay one consistent instant.
  if (s >= 86400) {
    DateOfDayNumber(Z + 1.0L, y, mo, dayNumber);
    day = dayNumber;
    s -= 86400;
  }
  Year = TruncToInt(y);
  Month = TruncToInt(mo);
  Day = TruncToInt(day);
  Hour = static_cast<int>((s / 3600) % 24);
  Minute = static_cast<int>((s / 60) % 60);
  Second = static_cast<int>(s % 60);
}

Extended JulianCenturies(Extended JD) { return (JD - 2451545.0L) / 36525.0L; }

namespace {

// Exact values by year index, or false when the index has none.
bool TabulatedDeltaT(Extended i, Extended &value) {
  struct Row {
    int first, last;
    Extended base, slope;
  };
  static constexpr Row rows[] = {
      {1620, 1625, 124.0L, -4.33L}, {1626, 1629, 98.0L, -3.25L}, {1630, 1639, 85.0L, -2.3L},
      {1640, 1649, 62.0L, -1.4L},   {1650, 1659, 48.0L, -1.1L},  {1660, 1669, 37.0L, -1.1L},
      {1670, 1679, 26.0L, -1.0L},   {1680, 1689, 16.0L, -0.6L},  {1690, 1691, 10.0L, 0.0L},
      {1692, 1707, 9.0L, 0.0L},     {1708, 1717, 10.0L, 0.0L},   {1718, 1733, 11.0L, 0.0L},
      {1734, 1743, 12.0L, 0.0L},    {1744, 1751, 13.0L, 0.0L},   {1752, 1757, 14.0L, 0.0L},
      {1758, 1765, 15.0L, 0.0L},    {1766, 1775, 16.0L, 0.0L},   {1776, 1791, 17.0L, 0.0L},
      {1792, 1795, 16.0L, 0.0L},    {1796, 1797, 15.0L, 0.0L},   {1798, 1799, 14.0L, 0.0L},
      {1800, 1800, 13.7L, 0.0L},    {1987, 1987, 55.4L, 0.0L},   {1988, 1988, 55.8L, 0.0L},
      {1990, 1990, 56.9L, 0.0L},    {1991, 1991, 57.6L, 0.0L},   {1992, 1992, 58.3L, 0.0L},
      {1993, 2010, 60.0L, 1.1765L},
  };
  for (const Row &r : rows) {
    if (i >= r.first && i <= r.last) {
      if (r.slope == 0.0L)
        value = r.base;
      else
        value = r.base + r.slope * (i - static_cast<Extended>(r.first));
      return true;
    }
  }
  return false;
}

} // namespace

int DeltaT(int Year, int Month, int Day) {
  const Extended JD0 = JulianDay(Year, Month, Day, 0, 0, 0);
  const Extended P = -15.0L + (JD0 - 2382148.0L) * (JD0 - 2382148.0L) / 41048480.0L;
  const Extended t = static_cast<Extended>(Year) + (static_cast<Extended>(Month) - 1.0L) / 12.0L +
                     static_cast<Extended>(Day) / 365.25L;
  const Extended i = std::trunc(t);
  Extended value = P;
  if (!TabulatedDeltaT(i, value)) {
    if (t < 948.0L) {
      const Extended T = JulianCenturies(JD0);
      value = 2715.6L + 573.36L * T + 46.5L * (T * T);
    } else if (t >= 948.0L && t < 1600.0L) {
      const Extended T = JulianCenturies(JD0);
      value = 50.6L + 67.5L * T + 22.5L * (T * T);
    } else if (t >= 1800.0L && t < 1900.0L) {
      const Extended th = (JD0 - 2415020.3135L) / 36525.0L;
      // Horner's scheme from the highest power.
      Extended p = 2.043794L;
      p = p * th + 11.636204L;
      p = p * th + 28.316289L;
      p = p * th + 38.291999L;
      p = p * th + 31.332267L;
      p = p * th + 15.845535L;
      p = p * th + 4.867575L;
      p = p * th + 0.865736L;
      p = p * th + 0.083563L;
      p = p * th + 0.003844L;
      p = p * th + -0.000009L;
      value = 86400.0L * p;
    } else if (t >= 1900.0L && t <= 1987.0L) {
      const Extended th = (JD0 - 2415020.3135L) / 36525.0L;
      Extended p = -0.212591L;
      p = p * th + 0.677066L;
      p = p * th + -0.861938L;
      p = p * th + 0.553040L;
      p = p * th + -0.181133L;
      p = p * th + 0.025184L;
      p = p * th + 0.000297L;
      p = p * th + -0.00002L;
      value = 86400.0L * p;
    }
  }
  return RoundToInt(value);
}

int DeltaTAt(Extended JD) {
  int Year, Month, Day, Hour, Minute, Second;
  JulianDayToDate(JD, Year, Month, Day, Hour, Minute, Second);
  return DeltaT(Year, Month, Day);
}

Extended ModTwoPi(Extended x) { return Frac(x / TwoPi) * TwoPi; }

Extended NormalizeAngle(Extended x) {
  const Extended r = ModTwoPi(x);
  return r < 0.0L ? r + TwoPi : r;
}

Extended AngleToHours(Extended x) { return ModTwoPi(x) * 24.0L / TwoPi; }

Extended AngularDistance(Extended a, Extended b) { return std::acos(std::cos(a - b)); }

bool IsAfter(Extended a, Extended b) { return std::sin(a - b) > 0.0L; }

bool IsBetween(Extended x, Extended a, Extended b) {
  if (IsAfter(a, b)) return IsAfter(a, x) && IsAfter(x, b);
  return IsAfter(b, x) && IsAfter(x, a);
}

Extended PositiveFrac(Extended x) {
  // The value of "add 1 while negative, then take the fraction", without the
  // loop (which runs for a very long time on a large negative number).
  const Extended r = x - std::floor(x);
  // A tiny negative x gives 1 after rounding, as x + 1 would: its fraction is 0.
  return r >= 1.0L ? 0.0L : r;
}

void AngleToTime(Extended x, int &Hour, int &Minute, int &Second) {
  const Extended a = std::fabs(ModTwoPi(x));
  const int s = RoundToInt(AngleToHours(a) * 3600.0L);
  Hour = s / 3600;
  Minute = (s / 60) % 60;
  Second = s % 60;
}

} // namespace DTPlanetaryClock
