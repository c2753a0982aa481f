// Every text that the formats can show reads back as itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "angleformats.h"
#include "datetimecalendar.h"
#include "timeformats.h"

namespace {

// Builds a text such as "05N03'07\"" with the degrees zero-padded to degreeDigits and the minutes
// and seconds to two digits; at most three degree digits and seven more characters fit well within
// the 32-byte buffer.
std::string CoordinateText(int degrees, int degreeDigits, char letter, int minutes, int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%0*d%c%02d'%02d\"", degreeDigits, degrees, letter, minutes, seconds);
  return text;
}

// Every whole second of a coordinate from 0 to maxDegrees on one side,
// read and shown again through radians and through decimal degrees.
void CheckEveryCoordinateText(char letter, char positive, char negative, int maxDegrees, int degreeDigits,
                              long double (*textToRad)(std::string_view),
                              std::string (*radToText)(long double),
                              std::string (*degreesToText)(long double)) {
  // A zero coordinate is expected to come back with the positive letter, so "00S00'00\"" must give
  // "00N00'00\"" rather than itself.
  const std::string zero = CoordinateText(0, degreeDigits, positive, 0, 0);
  int failures = 0;
  // The decimal-degree path needs the sign, because the negative letter stands for a negative
  // value: "12S30'00\"" becomes -12.5 degrees.
  const long double sign = letter == negative ? -1.0L : 1.0L;
  // The bound is inclusive, so 90°00'00" and 180°00'00" are tested too; a longitude side runs
  // through 648001 texts.
  for (int total = 0; total <= maxDegrees * 3600; ++total) {
    // Splits the running second count, e.g. total 45296 gives d 12, m 34, s 56.
    const int d = total / 3600, m = (total / 60) % 60, s = total % 60;
    const std::string text = CoordinateText(d, degreeDigits, letter, m, s);
    const std::string expected = total == 0 ? zero : text;
    const std::string viaRadians = radToText(textToRad(text));
    const std::string viaDegrees = degreesToText(sign * (m / 60.0L + d + s / 3600.0L));
    // Only the first ten failures are printed so that output stays short; the count keeps growing,
    // so the final check still reports the total.
    if ((viaRadians != expected || viaDegrees != expected) && ++failures <= 10)
      ADD_FAILURE() << text << " gives " << viaRadians << " and " << viaDegrees;
  }
  EXPECT_EQ(failures, 0);
}

// Every whole second of latitude and of longitude, each side a case of its
// own, the poles and the antimeridian included.
struct CoordinateSide {
  const char *name;
  char letter;
  bool latitude;
};

// Lets gtest print a parameter by its name instead of as raw bytes.
void PrintTo(const CoordinateSide &side, std::ostream *out) { *out << side.name; }

class EveryCoordinateText : public testing::TestWithParam<CoordinateSide> {};

TEST_P(EveryCoordinateText, ReadsBackAsItself) {
  const CoordinateSide side = GetParam();
  // Latitude texts have two degree digits and reach 90; longitude texts have three and reach 180.
  if (side.latitude)
    CheckEveryCoordinateText(side.letter, 'N', 'S', 90, 2, LatEdit::LatTextToRad, LatEdit::RadToLatText,
                             AngleFormats::DegreesToLatText);
  else
    CheckEveryCoordinateText(side.letter, 'E', 'W', 180, 3, LngEdit::LngTextToRad, LngEdit::RadToLngText,
                             AngleFormats::DegreesToLngText);
}

// The name generator gives each side its own test name, such as ReadsBackAsItself/North.
INSTANTIATE_TEST_SUITE_P(RoundTrip, EveryCoordinateText,
                         testing::Values(CoordinateSide{"North", 'N', true},
                                         CoordinateSide{"South", 'S', true},
                                         CoordinateSide{"East", 'E', false},
                                         CoordinateSide{"West", 'W', false}),
                         [](const testing::TestParamInfo<CoordinateSide> &info) { return info.param.name; });

// Every offset text of the edit and of the place lookup.
TEST(RoundTrip, EveryOffsetText) {
  int failures = 0;
  for (const char sign : {'+', '-'}) {
    // Every minute from 00:00 to 23:59 on both signs; 24:00 is not in the loop.
    for (int minutes = 0; minutes < 24 * 60; ++minutes) {
      char text[16];
      std::snprintf(text, sizeof text, "%c%02d:%02d", sign, minutes / 60, minutes % 60);
      // "-00:00" is expected back as "+00:00", the only text that does not read back as itself.
      const std::string expected = minutes == 0 ? "+00:00" : text;
      // The same offset in signed seconds, e.g. "-05:30" gives -19800.
      const long double seconds = (sign == '-' ? -60.0L : 60.0L) * minutes;
      const std::string fromAngle = TimeFormats::RadToOffsetText(TimeZone::OffsetTextToRad(text));
      const std::string fromSeconds = AngleFormats::SecondsToOffsetText(seconds);
      // The service text is the whole seconds as a decimal integer, e.g. "-19800".
      const std::string fromServiceText =
          AngleFormats::SecondsTextToOffsetText(std::to_string(static_cast<int>(seconds)));
      if ((fromAngle != expected || fromSeconds != expected || fromServiceText != expected) &&
          ++failures <= 10)
        ADD_FAILURE() << text << " gives " << fromAngle << ", " << fromSeconds << " and " << fromServiceText;
    }
  }
  EXPECT_EQ(failures, 0);
}

// Every second of the day.
TEST(RoundTrip, EveryTimeOfDayText) {
  int failures = 0;
  // Stops before 86400, because 24:00:00 is shown as 00:00:00 and would not read back as itself.
  for (int second = 0; second < 86400; ++second) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", second / 3600, (second / 60) % 60, second % 60);
    const std::string back = TimeFormats::RadToTimeText(ADTimeEdit::TimeTextToRad(text));
    if (back != text && ++failures <= 10) ADD_FAILURE() << text << " gives " << back;
  }
  EXPECT_EQ(failures, 0);
}

// Month is 1-based. Years before 1583 use the every-fourth-year rule and later years the century
// rule, so 1500 has a 29-day February and 1700 a 28-day one. The remainder test also works for
// non-positive years: -4 is a leap year, -2998 is not.
int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month != 2) return days[month - 1];
  const bool leap = year < 1583 ? year % 4 == 0 : (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return leap ? 29 : 28;
}

// Every date from BC 2999-01-01 to AD 2999-12-31, each at another time of
// day: to a Julian day and back, to the era text and back, and consecutive
// dates on consecutive whole Julian days. Each case covers a thousand years
// and starts from the last day before them.
class EveryDate : public testing::TestWithParam<int> {};

TEST_P(EveryDate, ReadsBackAsItselfOnConsecutiveDays) {
  // The last case, starting at 2002, is clamped so that it ends at 2999 rather than 3001.
  const int firstYear = GetParam(), lastYear = std::min(firstYear + 999, 2999);
  // Used only to number the days, which chooses each date's time of day.
  const long double origin = DateTimeEdit::DateTimeToJulianDay(-2998, 1, 1, 0, 0, 0);
  long double firstMidnight = 0.0L, previousMidnight = 0.0L;
  int previousWeekDay = 0;
  // Every case but the first is seeded with the day before its first year, so the continuity
  // checks also hold on its first date.
  if (firstYear > -2998) {
    previousMidnight = DateTimeEdit::DateTimeToJulianDay(firstYear - 1, 12, 31, 0, 0, 0);
    previousWeekDay = DateTimeEdit::CalcWeekDay(previousMidnight);
  }
  int failures = 0;
  long long days = 0;
  for (int year = firstYear; year <= lastYear; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(year, month); ++day, ++days) {
        // Jumps over the ten days that October 1582 drops; days grows only once for the jump, so
        // the count matches the calendar's 21 days in that month.
        if (year == 1582 && month == 10 && day == 5) day = 15;
        const long double midnight = DateTimeEdit::DateTimeToJulianDay(year, month, day, 0, 0, 0);
        // Both midnights end in .5, so the difference is a whole number of days and truncation
        // loses nothing.
        const auto index = static_cast<long long>(midnight - origin);
        // Multiplying by 7919 spreads the times across the day: day index 1 gives 7919 s, which is
        // 02:11:59. The product stays far below the range of long long.
        const int second = static_cast<int>((index * 7919) % 86400);
        const int hour = second / 3600, minute = (second / 60) % 60, sec = second % 60;
        const long double jd = DateTimeEdit::DateTimeToJulianDay(year, month, day, hour, minute, sec);

        std::int32_t y, mo, d, h, mi, s;
        DateTimeEdit::JulianDayToDateTime(jd, y, mo, d, h, mi, s);
        const bool splitOk = y == year && mo == month && d == day && h == hour && mi == minute && s == sec;
        // Only the very first date of the whole range has no predecessor to compare with.
        const bool first = days == 0 && firstYear == -2998;
        const bool midnightOk =
            midnight - std::floor(midnight) == 0.5L && (first || midnight == previousMidnight + 1.0L);
        const int weekDay = DateTimeEdit::CalcWeekDay(jd);
        // Week days run from 1 to 7 and wrap: 7 is followed by 1, and 3 by 4.
        const bool weekOk = first || weekDay == previousWeekDay % 7 + 1;

        char text[40];
        // Year 0 is shown as BC 0001 and -2998 as BC 2999.
        std::snprintf(text, sizeof text, "%s %04d-%02d-%02d %02d:%02d:%02d", year > 0 ? "AD" : "BC",
                      year > 0 ? year : 1 - year, month, day, hour, minute, sec);
        const bool textOk =
            DateTimeEdit::JulianDayToText(jd) == text && DateTimeEdit::TextToJulianDay(text) == jd;
        if (!(splitOk && midnightOk && weekOk && textOk) && ++failures <= 10)
          ADD_FAILURE() << text << ": split " << splitOk << ", midnight " << midnightOk << ", weekday "
                        << weekOk << ", text " << textOk;
        if (days == 0) firstMidnight = midnight;
        previousMidnight = midnight;
        previousWeekDay = weekDay;
      }
    }
  }
  const auto eraText = [](int year, const char *rest) {
    char text[40];
    std::snprintf(text, sizeof text, "%s %04d-%s", year > 0 ? "AD" : "BC", year > 0 ? year : 1 - year, rest);
    return DateTimeEdit::TextToJulianDay(text);
  };
  EXPECT_EQ(firstMidnight, eraText(firstYear, "01-01 00:00:00"));
  EXPECT_EQ(previousMidnight, eraText(lastYear, "12-31 00:00:00"));
  // After the loop previousMidnight holds the last date, so the span in days plus one must equal
  // the number of dates visited; a missing or doubled day would break this.
  EXPECT_EQ(previousMidnight - firstMidnight + 1.0L, static_cast<long double>(days));
  EXPECT_EQ(failures, 0);
}

// The six starting years together cover every year from -2998 to 2999 with no gap. The generated
// names are era and year, such as BC2999 or AD2.
INSTANTIATE_TEST_SUITE_P(RoundTrip, EveryDate, testing::Values(-2998, -1998, -998, 2, 1002, 2002),
                         [](const testing::TestParamInfo<int> &info) {
                           const int year = info.param;
                           return (year > 0 ? "AD" : "BC") + std::to_string(year > 0 ? year : 1 - year);
                         });

} // namespace
