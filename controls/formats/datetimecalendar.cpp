#include "datetimecalendar.h"

#include <cmath>
#include <regex>

#include "clock/astro/timebase.h"
#include "formatsdetail.h"

using FormatsDetail::Padded;
using FormatsDetail::Trunc;

namespace DateTimeEdit {

namespace {

// Julian days beyond this many days from 0 are not counted in 32-bit years.
constexpr long double JulianDayLimit = 1e11L;

} // namespace

long double DateTimeToJulianDay(std::int32_t Year, std::int32_t Month, std::int32_t Day, std::int32_t Hour,
                                std::int32_t Minute, std::int32_t Second) {
  return DTPlanetaryClock::JulianDay(Year, Month, Day, Hour, Minute, Second);
}

// The astronomy's JulianDayToDate is not used here: it adds the fraction of
// the day to the day of the month before it rounds to whole seconds, and it
// clamps absurd values. The two agree from Julian day 16 on (the range of
// the era texts) but not on the first days and before the epoch, so each
// keeps its own carry; the date of the whole day is the shared routine.
void JulianDayToDateTime(long double JD, std::int32_t &Year, std::int32_t &Month, std::int32_t &Day,
                         std::int32_t &Hour, std::int32_t &Minute, std::int32_t &Second) {
  if (!std::isfinite(JD) || std::fabs(JD) > JulianDayLimit) JD = 0.0L;
  const long double s = JD + 0.5L;
  std::int64_t Z = Trunc(s);
  const long double F = s - Z;
  // Whole seconds of the day; the last half second carries into the next
  // date.
  std::int64_t S = static_cast<std::int64_t>(std::nearbyint(F * 86400.0L));
  if (S >= 86400) {
    ++Z;
    S -= 86400;
  }
  long double y = 0, m = 0, d = 0;
  DTPlanetaryClock::DateOfDayNumber(static_cast<long double>(Z), y, m, d);
  Year = static_cast<std::int32_t>(y);
  Month = static_cast<std::int32_t>(m);
  Day = static_cast<std::int32_t>(d);
  Hour = static_cast<std::int32_t>(S / 3600);
  Minute = static_cast<std::int32_t>((S / 60) % 60);
  Second = static_cast<std::int32_t>(S % 60);
}

long double JulianDayToUnixTime(long double JD) { return (JD - 2440587.5L) * 86400.0L; }

bool IsLeapYear(std::int32_t Year) {
  if (Year < 1583) return Year % 4 == 0;
  return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
}

bool IsGregorianDate(std::int32_t Year, std::int32_t Month, std::int32_t Day) {
  return Year > 1582 || (Year == 1582 && Month > 10) || (Year == 1582 && Month == 10 && Day > 4);
}

std::int32_t CalcDayOfYear(std::int32_t Year, std::int32_t Month, std::int32_t Day) {
  return static_cast<std::int32_t>(Trunc(DateTimeToJulianDay(Year, Month, Day, 12, 0, 0) -
                                         DateTimeToJulianDay(Year, 1, 1, 12, 0, 0) + 1.0L));
}

std::int32_t CalcDaysInYear(std::int32_t Year) {
  return static_cast<std::int32_t>(
      Trunc(DateTimeToJulianDay(Year, 12, 31, 12, 0, 0) - DateTimeToJulianDay(Year, 1, 1, 12, 0, 0) + 1.0L));
}

std::int32_t CalcDaysInMonth(std::int32_t Year, std::int32_t Month) {
  switch (Month % 12) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
      return 31;
    case 2:
      return IsLeapYear(Year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 10:
      return Year == 1582 ? 21 : 31;
    default: // 0 or below: December
      return 31;
  }
}

// Not the astronomy's WeekDayOfDate (from a date, always 1..7): this takes
// any instant, and for days before the epoch it gives numbers below 1.
std::int32_t CalcWeekDay(long double JD) {
  if (!std::isfinite(JD) || std::fabs(JD) > JulianDayLimit) JD = 0.0L;
  const long double J0 = Trunc(JD + 0.5L) - 0.5L;
  const long double weeks = (J0 + 1.5L) / 7.0L;
  return static_cast<std::int32_t>(std::nearbyint((weeks - Trunc(weeks)) * 7.0L)) + 1;
}

std::string JulianDayToText(long double JD) {
  std::int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  JulianDayToDateTime(JD, Year, Month, Day, Hour, Minute, Second);
  const bool ad = Year > 0;
  const std::int64_t yearNumber = ad ? std::int64_t{Year} : 1 - std::int64_t{Year};
  return std::string(ad ? "AD" : "BC") + " " + Padded(yearNumber, 4) + "-" + Padded(Month, 2) + "-" +
         Padded(Day, 2) + " " + Padded(Hour, 2) + ":" + Padded(Minute, 2) + ":" + Padded(Second, 2);
}

long double TextToJulianDay(std::string_view text) {
  static const std::regex pattern(
      "(AD|BC) (0[0-9]{2}[1-9]|0[1-9][0-9]0|0[0-9][1-9]0|[12][0-9]{3})-(0[1-9]|1[012])-"
      "(0[1-9]|[12][0-9]|3[01]) ([0-1][0-9]|2[0-3]):([0-5][0-9]):([0-5][0-9])");
  std::int32_t Year = 4000, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
  std::smatch match;
  const std::string subject(text);
  if (std::regex_search(subject, match, pattern)) {
    Year = std::stoi(match.str(2));
    if (match.str(1)[0] == 'B') Year = 1 - Year;
    Month = std::stoi(match.str(3));
    Day = std::stoi(match.str(4));
    Hour = std::stoi(match.str(5));
    Minute = std::stoi(match.str(6));
    Second = std::stoi(match.str(7));
  }
  return DateTimeToJulianDay(Year, Month, Day, Hour, Minute, Second);
}

long double MinReal(long double a, long double b) { return b < a ? b : a; }
long double MaxReal(long double a, long double b) { return b > a ? b : a; }
std::int32_t MinInt(std::int32_t a, std::int32_t b) { return b < a ? b : a; }

std::string OverwriteChars(std::string_view text, int pos, int count, std::string_view source) {
  std::string result(text);
  for (int i = 0; i < count && static_cast<std::size_t>(i) < source.size(); ++i) {
    const long long index = static_cast<long long>(pos) - 1 + i;
    if (index < 0) continue;
    if (static_cast<unsigned long long>(index) >= result.size()) break;
    result[static_cast<std::size_t>(index)] = source[static_cast<std::size_t>(i)];
  }
  return result;
}

} // namespace DateTimeEdit
