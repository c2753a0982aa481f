// Julian days, calendar rules and the era date-time text.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "datetimecalendar.h"
#include "timeformats.h"

namespace {

using namespace DateTimeEdit;

// A plain aggregate of six date-time fields, filled by the splitters and compared field by field.
struct DateTime {
  int Year, Month, Day, Hour, Minute, Second;
  bool operator==(const DateTime &) const = default;
};

// Lets a failing EXPECT_EQ print both dates in a readable form.
std::ostream &operator<<(std::ostream &out, const DateTime &d) {
  return out << d.Year << '-' << d.Month << '-' << d.Day << ' ' << d.Hour << ':' << d.Minute << ':'
             << d.Second;
}

using Splitter = std::function<void(long double, std::int32_t &, std::int32_t &, std::int32_t &,
                                    std::int32_t &, std::int32_t &, std::int32_t &)>;
// Every module that carries the conversion.
const std::array<Splitter, 2> Splitters = {DateTimeEdit::JulianDayToDateTime,
                                           TimeFormats::JulianDayToDateTime};
// The era text makers of both modules; each case is checked against both.
const std::array<std::function<std::string(long double)>, 2> TextMakers = {DateTimeEdit::JulianDayToText,
                                                                           TimeFormats::JulianDayToText};

// Zero-initialises the fields, then lets the splitter write all six through its reference
// arguments.
DateTime Split(const Splitter &split, long double jd) {
  DateTime d{};
  split(jd, d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second);
  return d;
}

// Builds a Julian day from the six fields in the order the struct declares them.
long double JD(const DateTime &d) {
  return DateTimeToJulianDay(d.Year, d.Month, d.Day, d.Hour, d.Minute, d.Second);
}

TEST(Calendar, DateTimeToJulianDay) {
  // Noon on 2000-01-01 is JD 2451545.0. The dates 1582-10-05 to 1582-10-14 are read ten days
  // later, so the 5th equals the 15th, and the 15th is one day after the 4th.
  EXPECT_EQ(JD({2000, 1, 1, 12, 0, 0}), 2451545.0L);
  EXPECT_EQ(JD({1582, 10, 15, 0, 0, 0}), JD({1582, 10, 5, 0, 0, 0}));
  EXPECT_EQ(JD({1582, 10, 15, 0, 0, 0}), JD({1582, 10, 4, 0, 0, 0}) + 1.0L);
  // Across the calendar reform gap, the last second of the 4th and the 15th are one second apart.
  EXPECT_NEAR(JD({1582, 10, 15, 0, 0, 0}) - JD({1582, 10, 4, 23, 59, 59}), 1.0L / 86400.0L, 1e-10L);
  // Year 0 is a leap year of 366 days.
  EXPECT_EQ(JD({1, 1, 1, 0, 0, 0}), JD({0, 1, 1, 0, 0, 0}) + 366.0L);
  EXPECT_EQ(JD({-998, 1, 1, 0, 0, 0}), 1356538.5L);
  // The last second of 2999 lies between these two bounds.
  const long double last = JD({2999, 12, 31, 23, 59, 59});
  EXPECT_LT(last, 2816787.49998843L);
  EXPECT_GT(last, 2816787.49998842L);
  // Components outside their ranges carry.
  EXPECT_EQ(JD({2000, 3, 0, 0, 0, 0}), JD({2000, 2, 29, 0, 0, 0}));
  // Out-of-range fields carry: hour 24 of the 4th lands on the 15th across the gap, and second 60
  // is the next minute.
  EXPECT_EQ(JD({1582, 10, 4, 24, 0, 0}), JD({1582, 10, 15, 0, 0, 0}));
  EXPECT_EQ(JD({2000, 1, 1, 0, 0, 60}), JD({2000, 1, 1, 0, 1, 0}));
  // Month 0, day 0 of 4000 carries back to 3999-11-30, the value TextToJulianDay returns for a
  // text it rejects.
  EXPECT_EQ(JD({4000, 0, 0, 0, 0, 0}), JD({3999, 11, 30, 0, 0, 0}));
}

// Each Julian day must split into the expected fields in both modules.
TEST(Calendar, JulianDayToDateTime) {
  struct {
    long double jd;
    DateTime expected;
  } const cases[] = {
      {2451545.0L, {2000, 1, 1, 12, 0, 0}},
      {JD({1582, 10, 14, 23, 59, 59}), {1582, 10, 24, 23, 59, 59}},
      {JD({1582, 10, 4, 23, 59, 59}), {1582, 10, 4, 23, 59, 59}},
      {1356538.5L, {-998, 1, 1, 0, 0, 0}},
      {0.0L, {-4712, 1, 1, 12, 0, 0}},
      // The last half second of a day carries into the next date.
      {JD({2000, 1, 1, 0, 0, 0}) - 0.4L / 86400.0L, {2000, 1, 1, 0, 0, 0}},
      {JD({2000, 12, 31, 23, 59, 59}) + 0.6L / 86400.0L, {2001, 1, 1, 0, 0, 0}},
      {JD({2000, 2, 28, 23, 59, 59}) + 0.5L / 86400.0L, {2000, 2, 29, 0, 0, 0}},
      {JD({1582, 10, 4, 23, 59, 59}) + 0.7L / 86400.0L, {1582, 10, 15, 0, 0, 0}},
      {JD({-1, 12, 31, 23, 59, 59}) + 0.9L / 86400.0L, {0, 1, 1, 0, 0, 0}},
      {JD({2000, 1, 1, 23, 59, 58}) + 0.49L / 86400.0L, {2000, 1, 1, 23, 59, 58}},
      // Not finite: the zero day.
      {std::numeric_limits<long double>::quiet_NaN(), {-4712, 1, 1, 12, 0, 0}},
      {std::numeric_limits<long double>::infinity(), {-4712, 1, 1, 12, 0, 0}},
  };
  // The Julian day is printed as a double in the failure message.
  for (const auto &c : cases)
    for (const auto &split : Splitters)
      EXPECT_EQ(Split(split, c.jd), c.expected) << static_cast<double>(c.jd);
}

// Era years follow 1 − year for year 0 and earlier, so year 0 is BC 0001 and year −998 is BC 0999.
// Years are padded to four digits but not cut, so year 12345 keeps all five. NaN gives JD 0, BC
// 4713-01-01 12:00:00.
TEST(Calendar, EraTexts) {
  struct {
    long double jd;
    const char *text;
  } const cases[] = {
      {2451545.0L, "AD 2000-01-01 12:00:00"},
      {JD({0, 1, 1, 0, 0, 0}), "BC 0001-01-01 00:00:00"},
      {1356538.5L, "BC 0999-01-01 00:00:00"},
      {JD({4000, 0, 0, 0, 0, 0}), "AD 3999-11-30 00:00:00"},
      {JD({2999, 12, 31, 23, 59, 59}), "AD 2999-12-31 23:59:59"},
      {JD({-2998, 1, 1, 0, 0, 0}), "BC 2999-01-01 00:00:00"},
      {JD({1, 1, 1, 0, 0, 0}) - 0.3L / 86400.0L, "AD 0001-01-01 00:00:00"},
      {JD({12345, 6, 7, 8, 9, 10}), "AD 12345-06-07 08:09:10"},
      {std::numeric_limits<long double>::quiet_NaN(), "BC 4713-01-01 12:00:00"},
  };
  // Every case is checked against both text makers.
  for (const auto &c : cases)
    for (const auto &text : TextMakers) EXPECT_EQ(text(c.jd), c.text);
}

// A rejected text returns the Julian day of 3999-11-30 00:00:00, kept here as none.
TEST(Calendar, TextToJulianDay) {
  const long double none = JD({3999, 11, 30, 0, 0, 0});
  EXPECT_EQ(TextToJulianDay("AD 2000-01-01 12:00:00"), 2451545.0L);
  EXPECT_EQ(TextToJulianDay("BC 0001-01-01 00:00:00"), JD({0, 1, 1, 0, 0, 0}));
  EXPECT_EQ(TextToJulianDay("BC 0999-01-01 00:00:00"), 1356538.5L);
  // February 30 of 2001, a non-leap year, carries to March 2.
  EXPECT_EQ(TextToJulianDay("AD 2001-02-30 00:00:00"), JD({2001, 3, 2, 0, 0, 0}));
  // The date is found anywhere in the text, with words before and after it.
  EXPECT_EQ(TextToJulianDay("on AD 2000-01-01 12:00:00 UTC"), 2451545.0L);
  // These texts return none: year 0 in either era, AD 3000, month 0 or 13, day 0 or 32, hour 24,
  // minute 60, second 60, a lower-case era, placeholders, or an empty text.
  for (const char *text : {"AD 0000-01-01 00:00:00", "BC 0000-01-01 00:00:00", "AD 3000-01-01 00:00:00",
                           "AD 2000-00-01 00:00:00", "AD 2000-13-01 00:00:00", "AD 2000-01-00 00:00:00",
                           "AD 2000-01-32 00:00:00", "AD 2000-01-01 24:00:00", "AD 2000-01-01 00:60:00",
                           "AD 2000-01-01 00:00:60", "ad 2000-01-01 00:00:00", "__ ____-__-__ __:__:__", ""})
    EXPECT_EQ(TextToJulianDay(text), none) << text;
  // Years with leading zeros, and the last second of BC 2999, are accepted.
  for (const char *text : {"AD 0001-01-01 00:00:00", "AD 0010-01-01 00:00:00", "AD 0100-01-01 00:00:00",
                           "AD 1000-01-01 00:00:00", "BC 2999-12-31 23:59:59"})
    EXPECT_NE(TextToJulianDay(text), none) << text;
}

// JD 2440587.5 is the Unix epoch; J2000 is 10957.5 days later, 10957.5 × 86400 = 946728000
// seconds, and one day earlier is −86400 seconds.
TEST(Calendar, UnixTime) {
  EXPECT_EQ(JulianDayToUnixTime(2440587.5L), 0.0L);
  EXPECT_EQ(JulianDayToUnixTime(2451545.0L), 946728000.0L);
  EXPECT_EQ(JulianDayToUnixTime(2440586.5L), -86400.0L);
}

TEST(Calendar, CalendarRules) {
  // Before 1582 the every-fourth-year rule holds, so 1500 and 1580 are leap years; 1582 is not,
  // and from the Gregorian calendar on, 1700 and 1900 are not.
  for (int year : {1500, 1600, 2000, 0, -4, 1580}) EXPECT_TRUE(IsLeapYear(year)) << year;
  for (int year : {1582, 1700, 1900, -1, 2001}) EXPECT_FALSE(IsLeapYear(year)) << year;

  // October 1582 loses ten days, leaving 31 − 10 = 21 days, and a month number outside 1 to 12
  // counts as 31 days.
  EXPECT_EQ(CalcDaysInMonth(1582, 10), 21);
  EXPECT_EQ(CalcDaysInMonth(1583, 10), 31);
  EXPECT_EQ(CalcDaysInMonth(2000, 2), 29);
  EXPECT_EQ(CalcDaysInMonth(1900, 2), 28);
  EXPECT_EQ(CalcDaysInMonth(1500, 2), 29);
  EXPECT_EQ(CalcDaysInMonth(2000, 12), 31);
  EXPECT_EQ(CalcDaysInMonth(2000, 0), 31);
  EXPECT_EQ(CalcDaysInMonth(2000, -1), 31);
  EXPECT_EQ(CalcDaysInMonth(2000, 13), 31);
  EXPECT_EQ(CalcDaysInMonth(2000, 11), 30);

  // 1582 has 365 − 10 = 355 days. October 4 is day 273 + 4 = 277, and October 15 follows it as day
  // 278.
  EXPECT_EQ(CalcDaysInYear(1582), 355);
  EXPECT_EQ(CalcDaysInYear(2000), 366);
  EXPECT_EQ(CalcDaysInYear(0), 366);
  EXPECT_EQ(CalcDaysInYear(-3), 365);
  EXPECT_EQ(CalcDayOfYear(1582, 10, 15), 278);
  EXPECT_EQ(CalcDayOfYear(1582, 10, 4), 277);
  EXPECT_EQ(CalcDayOfYear(1582, 12, 31), 355);
  EXPECT_EQ(CalcDayOfYear(2000, 1, 1), 1);
  EXPECT_EQ(CalcDayOfYear(2000, 12, 31), 366);

  // Gregorian dates start on 1582-10-15, so the 4th, and any earlier date in 1582, are not
  // Gregorian.
  EXPECT_FALSE(IsGregorianDate(1582, 10, 4));
  EXPECT_TRUE(IsGregorianDate(1582, 10, 15));
  EXPECT_TRUE(IsGregorianDate(1582, 11, 1));
  EXPECT_FALSE(IsGregorianDate(1582, 9, 30));
  EXPECT_TRUE(IsGregorianDate(1583, 1, 1));
}

// Days are numbered from Sunday as 1 to Saturday as 7. Any time within 2000-01-01 is still
// Saturday, and 1582-10-04 (Thursday) is followed by 1582-10-15 (Friday).
TEST(Calendar, WeekDays) {
  const long double saturday = JD({2000, 1, 1, 0, 0, 0});
  EXPECT_EQ(CalcWeekDay(saturday), 7);
  EXPECT_EQ(CalcWeekDay(2451545.0L), 7);
  EXPECT_EQ(CalcWeekDay(saturday + 86399.0L / 86400.0L), 7);
  EXPECT_EQ(CalcWeekDay(JD({2000, 1, 2, 0, 0, 0})), 1);
  EXPECT_EQ(CalcWeekDay(JD({1582, 10, 15, 0, 0, 0})), 6);
  EXPECT_EQ(CalcWeekDay(JD({1582, 10, 4, 0, 0, 0})), 5);
}

// Each helper must return the same result whichever order its arguments come in.
TEST(Calendar, SmallerAndLarger) {
  EXPECT_EQ(MinReal(2.0L, 1.0L), 1.0L);
  EXPECT_EQ(MinReal(1.0L, 2.0L), 1.0L);
  EXPECT_EQ(MaxReal(1.0L, 2.0L), 2.0L);
  EXPECT_EQ(MaxReal(2.0L, 1.0L), 2.0L);
  EXPECT_EQ(MinInt(21, 30), 21);
  EXPECT_EQ(MinInt(30, 21), 21);
}

} // namespace
