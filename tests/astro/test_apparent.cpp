/*
 * Tests for Recalculate, which turns a civil instant at a place into an apparent solar time and
 * date on a dial where sunrise, transit and sunset read 6, 12 and 18, together with the hour and
 * period rulers in Chaldean order. The helpers At45N30E and CivilAt let each test build an input,
 * read the day's event angles from one result, and feed those angles back as civil instants.
 * Further tests cover the quarter and weekday routines, the time and zodiac texts, the planet and
 * numeral tables, the civil-time fallback for polar days and unusable input, and the time sources.
 */
#include "clock/astro/apparent.h"
#include "clock/astro/planets.h"
#include "clock/astro/sun.h"
#include "clock/astro/timebase.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

using namespace DTPlanetaryClock;
using astro_test::Pi;
using astro_test::Rad;

namespace {

// Planet numbers start at 1 so that they can serve directly as ruler values; 0 is left for "no
// ruler yet", which the table tests expect to give empty names and black.
enum Planet { Sun = 1, Moon, Mercury, Venus, Mars, Jupiter, Saturn };
// The planet of each weekday, 1 Sunday .. 7 Saturday.
constexpr int DayPlanet[8] = {0, Sun, Moon, Mars, Mercury, Jupiter, Venus, Saturn};

// Only Now, the place, the zone and the language are set, so HourRuler and PlanetaryRuler keep
// their defaults unless a test sets them.
RecalcInput At45N30E(int Y, int M, int D, int h, int m, int s, int ms = 0) {
  RecalcInput in;
  in.Now = {Y, M, D, h, m, s, ms};
  in.Latitude = 45.0L;
  in.Longitude = 30.0L;
  // The zone is a fraction of a day east of UT: 2/24 is two hours.
  in.Zone = 2.0L / 24.0L;
  in.Language = clEnglish;
  return in;
}

// Civil date and time of a time-of-day angle on a given date, to the millisecond.
LocalDateTime CivilAt(int Y, int M, int D, Extended angle) {
  // A full turn of TwoPi is 86,400,000 ms, so Pi gives 43,200,000 ms, which is 12:00:00.000;
  // llrint rounds to the nearest millisecond. The angle must lie in [0, TwoPi) for the hour to
  // stay within 0..23.
  const long long ms = std::llrint(angle * 86400000.0L / TwoPi);
  return {Y,
          M,
          D,
          static_cast<int>(ms / 3600000),
          static_cast<int>(ms / 60000 % 60),
          static_cast<int>(ms / 1000 % 60),
          static_cast<int>(ms % 1000)};
}

// One civil instant on 2015-04-01 and what the face must show for it; the weekday runs from 1 for
// Sunday to 7 for Saturday.
struct RecalcCase {
  std::array<int, 3> civil;    // h, m, s on 2015-04-01
  std::array<int, 3> apparent; // h, m, s shown
  std::array<int, 3> faceDate; // month, day, weekday
  int hourRuler, periodRuler;
  Extended solarJd; // the apparent Julian day
};

TEST(Recalculate, TemporalHoursAt45N30EOn20150401) {
  const RecalcCase cases[] = {
      {{9, 0, 0}, {9, 6, 44}, {4, 1, 4}, Jupiter, Mars, JulianDay(2015, 4, 1, 9, 6, 44)},
      {{12, 8, 0}, {12, 3, 46}, {4, 1, 4}, Venus, Venus, JulianDay(2015, 4, 1, 12, 3, 46)},
      {{15, 0, 0}, {14, 45, 23}, {4, 1, 4}, Moon, Sun, JulianDay(2015, 4, 1, 14, 45, 23)},
      {{21, 0, 0}, {20, 43, 23}, {4, 1, 4}, Mercury, Jupiter, JulianDay(2015, 4, 1, 20, 43, 23)},
      // Civil midnight has passed, solar midnight (about 00:04:17) has not.
      {{0, 0, 30}, {23, 55, 58}, {3, 31, 3}, Mercury, Venus, JulianDay(2015, 3, 31, 23, 55, 58)},
      {{0, 5, 0}, {0, 0, 45}, {4, 1, 4}, Moon, Moon, JulianDay(2015, 4, 1, 0, 0, 45)},
      // Exactly at civil midnight: first dial quarter, still before solar
      // midnight, so the previous day (32 apparent seconds per 30 civil ones).
      {{0, 0, 0}, {23, 55, 26}, {3, 31, 3}, Mercury, Venus, JulianDay(2015, 3, 31, 23, 55, 26)},
  };
  for (const RecalcCase &c : cases) {
    const RecalcResult r = Recalculate(At45N30E(2015, 4, 1, c.civil[0], c.civil[1], c.civil[2]));
    SCOPED_TRACE(std::to_string(c.civil[0]) + ":" + std::to_string(c.civil[1]) + ":" +
                 std::to_string(c.civil[2]));
    // ASSERT ends the whole test at the first invalid result, because the remaining fields would
    // then hold the civil fallback.
    ASSERT_TRUE(r.Valid);
    EXPECT_EQ((std::array<int, 3>{r.Hour, r.Minute, r.Second}), c.apparent);
    EXPECT_EQ((std::array<int, 3>{r.Month, r.Day, r.WeekDay}), c.faceDate);
    EXPECT_EQ(r.HourRuler, c.hourRuler);
    EXPECT_EQ(r.PlanetaryRuler, c.periodRuler);
    // Names and colours must come from the tables for the ruler numbers, with the name in the
    // input's language.
    EXPECT_EQ(r.HourRulerName, PlanetName(clEnglish, c.hourRuler));
    EXPECT_EQ(r.HourRulerColor, PlanetColor(c.hourRuler));
    EXPECT_EQ(r.PlanetaryRulerName, PlanetName(clEnglish, c.periodRuler));
    EXPECT_EQ(r.PlanetaryRulerColor, PlanetColor(c.periodRuler));
    // SolarJulianDay encodes the apparent date and time, so the tolerance of 1e-9 day is under a
    // tenth of a millisecond.
    EXPECT_NEAR(r.SolarJulianDay, c.solarJd, 1e-9L);
    // CivilJulianDay is built from the civil fields alone; the milliseconds are left out, as
    // CivilValuesSunAndMoon also shows.
    EXPECT_EQ(r.CivilJulianDay, JulianDay(2015, 4, 1, c.civil[0], c.civil[1], c.civil[2]));
  }
}

TEST(Recalculate, SolarMidnightBeforeCivilMidnightOpensTheNextApparentDay) {
  // At 30 E with the civil time one hour ahead of UT the transit comes about
  // 11:00 and solar midnight about 23:00: half an hour before civil midnight
  // the apparent date is already the next day, across a month's and a year's end.
  struct Case {
    std::array<int, 3> civilDate;
    std::array<int, 3> apparentDate; // year, month, day
    std::array<int, 3> apparent;     // h, m, s
    int weekDay, hourRuler, periodRuler;
  } cases[] = {
      {{2015, 4, 1}, {2015, 4, 2}, {0, 27, 44}, 5, Mars, Jupiter},
      {{2015, 4, 30}, {2015, 5, 1}, {0, 40, 1}, 6, Mercury, Jupiter},
      {{2015, 12, 31}, {2016, 1, 1}, {0, 21, 30}, 6, Mercury, Sun},
  };
  for (const Case &c : cases) {
    RecalcInput in = At45N30E(c.civilDate[0], c.civilDate[1], c.civilDate[2], 23, 30, 0);
    // This replaces the helper's two-hour zone; the one-hour shift is what brings solar midnight
    // before civil midnight.
    in.Zone = 1.0L / 24.0L;
    const RecalcResult r = Recalculate(in);
    SCOPED_TRACE(std::to_string(c.civilDate[1]) + "-" + std::to_string(c.civilDate[2]));
    ASSERT_TRUE(r.Valid);
    EXPECT_EQ((std::array<int, 3>{r.Hour, r.Minute, r.Second}), c.apparent);
    EXPECT_EQ((std::array<int, 3>{r.Month, r.Day, r.WeekDay}),
              (std::array<int, 3>{c.apparentDate[1], c.apparentDate[2], c.weekDay}));
    EXPECT_EQ(r.HourRuler, c.hourRuler);
    EXPECT_EQ(r.PlanetaryRuler, c.periodRuler);
    // The expected apparent instant is rebuilt from the next day's date, so the third case also
    // checks the roll into 2016.
    EXPECT_NEAR(r.SolarJulianDay,
                JulianDay(c.apparentDate[0], c.apparentDate[1], c.apparentDate[2], c.apparent[0],
                          c.apparent[1], c.apparent[2]),
                1e-9L);
  }
}

TEST(Recalculate, CivilValuesSunAndMoon) {
  RecalcInput in = At45N30E(2015, 4, 1, 14, 0, 0, 999);
  const RecalcResult r = Recalculate(in);
  EXPECT_EQ(r.CivilTimeText, "14:00:01"); // milliseconds count in the text
  // The text rounds 14:00:00.999 up to 14:00:01, while the Julian day ignores the 999 ms.
  EXPECT_EQ(r.CivilJulianDay, JulianDay(2015, 4, 1, 14, 0, 0));
  // Sunrise, Transit and Sunset are time-of-day angles; Seconds turns them into seconds of the
  // civil day for comparison within 1 s.
  EXPECT_NEAR(astro_test::Seconds(r.Sunrise), astro_test::Hms(5, 41, 42), 1.0L);
  EXPECT_NEAR(astro_test::Seconds(r.Transit), astro_test::Hms(12, 3, 59), 1.0L);
  EXPECT_NEAR(astro_test::Seconds(r.Sunset), astro_test::Hms(18, 27, 7), 1.0L);
  // The Sun at 12:00 UT on 2015-04-01: about 11°26' of Aries.
  EXPECT_EQ(r.SunPosition.substr(0, 4), "11Ar");
  // The text has two digits of degrees, two letters for the sign, then minutes, an apostrophe,
  // seconds and a quote: 2+2+2+1+2+1 = 10 characters.
  EXPECT_EQ(r.SunPosition.size(), 10u);
  // 12:00 UT: the phase of the lunation that began on 2015-03-20.
  ASSERT_TRUE(r.MoonPhaseValid);
  // This is the fraction of the lunation that has elapsed, in [0, 1).
  EXPECT_NEAR(r.MoonPhase, 0.412L, 0.001L);
  // The face language names the rulers.
  in.Language = clLatin;
  // Only the language changes, so the ruler number must stay the same while its name comes from
  // the Latin table.
  const RecalcResult latin = Recalculate(in);
  EXPECT_EQ(latin.HourRulerName, PlanetName(clLatin, latin.HourRuler));
  EXPECT_EQ(latin.HourRuler, r.HourRuler);
}

TEST(Recalculate, EventsOfTheDayShowSixTwelveAndEighteen) {
  // A noon recalculation supplies the day's event angles, which are then replayed as civil
  // instants.
  const RecalcResult day = Recalculate(At45N30E(2015, 4, 1, 12, 0, 0));
  ASSERT_TRUE(day.Valid);
  struct Event {
    Extended angle;
    int hour;
  } events[] = {{day.Sunrise, 6}, {day.Transit, 12}, {day.Sunset, 18}};
  for (const Event &e : events) {
    RecalcInput in = At45N30E(2015, 4, 1, 0, 0, 0);
    in.Now = CivilAt(2015, 4, 1, e.angle);
    const RecalcResult r = Recalculate(in);
    const int shown = r.Hour * 3600 + r.Minute * 60 + r.Second;
    // CivilAt rounds to the millisecond and the face shows whole seconds, so one second of slack
    // covers both.
    EXPECT_NEAR(shown, e.hour * 3600, 1) << e.hour;
  }
}

TEST(Recalculate, AnInstantExactlyOnAnEventOpensTheFollowingArc) {
  // With these values midnight is 3.16 + Pi - TwoPi, about 0.0184, so the four arcs run midnight,
  // rise, transit, set, and back to midnight.
  const Extended rise = 1.49L, transit = 3.16L, set = 4.83L;
  const Extended midnight = NormalizeAngle(transit + Pi);
  // An instant that falls exactly on an event belongs to the arc that the event opens.
  EXPECT_EQ(EventQuarter(midnight, rise, transit, set, midnight), 1);
  EXPECT_EQ(EventQuarter(midnight, rise, transit, set, rise), 2);
  EXPECT_EQ(EventQuarter(midnight, rise, transit, set, transit), 3);
  EXPECT_EQ(EventQuarter(midnight, rise, transit, set, set), 4);
  EXPECT_EQ(EventQuarter(midnight, rise, transit, set, transit - 1e-6L), 2);
  EXPECT_EQ(EventQuarter(midnight, rise, transit, set, transit + 1e-6L), 3);
  // A rise on the previous civil day (negative) and a set on the next.
  EXPECT_EQ(EventQuarter(NormalizeAngle(0.3L + Pi), -0.4L, 0.3L, 1.6L, -0.4L), 2);
  EXPECT_EQ(EventQuarter(NormalizeAngle(0.3L + Pi), -0.4L, 0.3L, 1.6L, 0.0L), 2);
  // TwoPi - 0.5 is 0.1 before the wrapped rise (TwoPi - 0.4) and after midnight (0.3 + Pi, about
  // 3.44), so quarter 1.
  EXPECT_EQ(EventQuarter(NormalizeAngle(0.3L + Pi), -0.4L, 0.3L, 1.6L, TwoPi - 0.5L), 1);
}

// DialQuarter cuts the civil day into four six-hour quarters. 21599.999 s is still in quarter 1,
// and HalfPi, which is 21600 s, already opens quarter 2.
TEST(Recalculate, DialQuarter) {
  struct Case {
    Extended t;
    int quarter;
  } cases[] = {
      {0.0L, 1}, // civil midnight opens the first quarter
      {TwoPi * 0.001L / 86400.0L, 1},
      {TwoPi * 21599.999L / 86400.0L, 1},
      {HalfPi, 2},
      {TwoPi * 21601.0L / 86400.0L, 2},
      {Pi, 3},
      {ThreeHalfPi, 4},
      {TwoPi * 86399.0L / 86400.0L, 4},
  };
  for (const Case &c : cases) EXPECT_EQ(DialQuarter(c.t), c.quarter) << static_cast<double>(c.t);
}

TEST(Recalculate, HourSixIsRuledByThePlanetOfTheDay) {
  // Through the whole recalculation: ten minutes after sunrise, for two
  // weeks, the hour ruler is the planet of the weekday.
  for (int d = 1; d <= 14; ++d) {
    const RecalcResult noon = Recalculate(At45N30E(2015, 4, d, 12, 0, 0));
    RecalcInput in = At45N30E(2015, 4, d, 0, 0, 0);
    // 600 s, which is ten minutes, is added as an angle after the sunrise read from that day's
    // noon result.
    in.Now = CivilAt(2015, 4, d, noon.Sunrise + TwoPi * 600.0L / 86400.0L);
    const RecalcResult r = Recalculate(in);
    ASSERT_TRUE(r.Valid);
    // The first hour after sunrise reads 6 on the face, and that hour is ruled by the planet of
    // its weekday.
    EXPECT_EQ(r.Hour, 6);
    EXPECT_EQ(r.HourRuler, DayPlanet[WeekDayOfDate(2015, 4, d)]) << d;
    EXPECT_EQ(r.WeekDay, WeekDayOfDate(2015, 4, d));
  }
  // And by the index routines, for a long run of dates.
  const Extended start = JulianDay(1700, 1, 1, 0, 0, 0);
  // 146,100 days is about four centuries. The step of 13 days is prime to 7, so every weekday is
  // met in every part of the calendar.
  for (int i = 0; i < 146100; i += 13) {
    int Y, M, D, h, m, s;
    JulianDayToDate(start + i, Y, M, D, h, m, s);
    const int w = WeekDayOfDate(Y, M, D);
    ASSERT_EQ(ChaldeanOrder[HourRulerIndex(Y, M, D, 6)], DayPlanet[w]) << Y << "-" << M << "-" << D;
    // D + 1 may pass the end of the month, for example day 32, and WeekDayOfDate must still give
    // the following weekday.
    ASSERT_EQ(WeekDayOfDate(Y, M, D + 1), w % 7 + 1);
  }
}

TEST(Rulers, WeekdaysAndIndices) {
  EXPECT_EQ(WeekDayOfDate(2015, 4, 1), 4);
  EXPECT_EQ(WeekDayOfDate(2000, 1, 1), 7);
  // The Gregorian reform skips from Thursday 1582-10-04 (5) to Friday 1582-10-15 (6); the Julian
  // calendar holds before the gap.
  EXPECT_EQ(WeekDayOfDate(1582, 10, 15), 6);
  EXPECT_EQ(WeekDayOfDate(1582, 10, 4), 5);
  EXPECT_EQ(WeekDayOfDate(-4712, 1, 1), 2); // the first day of the count: a Monday
  // Dates far before the first day of the count keep the seven-day cycle.
  EXPECT_EQ(WeekDayOfDate(-5000, 3, 1), WeekDayOfDate(-5000, 3, 8));
  EXPECT_EQ(ChaldeanOrder[HourRulerIndex(2015, 4, 1, 6)], Mercury);
  // Saturday hour 23 is ruled by the Sun and Sunday hour 0 by Venus, which are neighbours in the
  // order.
  EXPECT_EQ(ChaldeanOrder[WeekDayHourRulerIndex(7, 23)], Sun);
  EXPECT_EQ(ChaldeanOrder[WeekDayHourRulerIndex(1, 0)], Venus);
  // The sequence runs on across midnight without a break.
  for (int w = 1; w <= 7; ++w) {
    const int next = w % 7 + 1;
    // The index moves one step along the Chaldean order per hour, across midnight too, wrapping
    // from 6 to 0.
    EXPECT_EQ(WeekDayHourRulerIndex(next, 0), (WeekDayHourRulerIndex(w, 23) + 1) % 7);
    for (int h = 0; h < 23; ++h)
      EXPECT_EQ(WeekDayHourRulerIndex(w, h + 1), (WeekDayHourRulerIndex(w, h) + 1) % 7);
  }
  for (int h = 0; h < 24; ++h) {
    for (int n = 0; n < 60; ++n) {
      const int hourIndex = HourRulerIndex(2015, 4, 1, h);
      // The ruler moves one step every four minutes: minute 29 gives 29/4 = 7 steps, which is 0
      // mod 7.
      EXPECT_EQ(PeriodRulerIndex(2015, 4, 1, h, n), (hourIndex + n / 4) % 7);
      // n/4 is 0, 7 or 14 in these ranges, which is a multiple of 7, so the period ruler equals
      // the hour ruler.
      if (n <= 3 || (n >= 28 && n <= 31) || n >= 56) {
        EXPECT_EQ(PeriodRulerIndex(2015, 4, 1, h, n), hourIndex);
      }
    }
  }
  // Whatever the arguments, an index into the table.
  for (int v : {INT_MIN, -100, -1, 0, 8, INT_MAX}) {
    const int a = WeekDayHourRulerIndex(v, v);
    const int b = PeriodRulerIndex(v, v, v, v, v);
    EXPECT_TRUE(a >= 0 && a <= 6);
    EXPECT_TRUE(b >= 0 && b <= 6);
    const int w = WeekDayOfDate(v, v, v);
    EXPECT_TRUE(w >= 1 && w <= 7);
  }
}

TEST(Texts, CivilTime) {
  // The hour has no leading zero and the time rounds to the nearest second, so 86399.6 s reads
  // 24:00:00; negative angles keep a minus sign and NaN reads as zero.
  EXPECT_EQ(AngleToTimeText(0.0L), "0:00:00");
  EXPECT_EQ(AngleToTimeText(Pi), "12:00:00");
  EXPECT_EQ(AngleToTimeText(Pi / 12.0L), "1:00:00");
  EXPECT_EQ(AngleToTimeText(TwoPi * 45296.0L / 86400.0L), "12:34:56");
  EXPECT_EQ(AngleToTimeText(TwoPi * 86399.6L / 86400.0L), "24:00:00");
  EXPECT_EQ(AngleToTimeText(-HalfPi), "-6:00:00");
  EXPECT_EQ(AngleToTimeText(std::numeric_limits<Extended>::quiet_NaN()), "0:00:00");
}

TEST(Texts, Zodiac) {
  struct Case {
    Extended degrees;
    const char *text;
  } cases[] = {
      {0.0L, "00Ar00'00\""},
      {15.0L + 23.0L / 60 + 45.0L / 3600, "15Ar23'45\""},
      {123.5L, "03Le30'00\""},
      {29.0L + 59.0L / 60 + 59.6L / 3600, "00Ta00'00\""}, // rounds into the next sign
      {359.0L + 59.0L / 60 + 59.4L / 3600, "29Pi59'59\""},
      {359.0L + 59.0L / 60 + 59.7L / 3600, "00Ar00'00\""}, // 360° wraps to Aries
      {-30.0L, "00Pi00'00\""},
      {725.0L, "05Ar00'00\""},
      {199.90895L, "19Li54'32\""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(LongitudeToZodiacText(Rad(c.degrees)), c.text) << static_cast<double>(c.degrees);
  // Even NaN gives text of the full fixed width.
  EXPECT_EQ(LongitudeToZodiacText(std::numeric_limits<Extended>::quiet_NaN()).size(), 10u);
}

TEST(Tables, PlanetsAndRomanNumerals) {
  // Saturn, Jupiter, Mars, Sun, Venus, Mercury, Moon is the classical Chaldean order from slowest
  // to fastest; the ruler indices point into this array.
  EXPECT_EQ(ChaldeanOrder, (std::array<int, 7>{Saturn, Jupiter, Mars, Sun, Venus, Mercury, Moon}));
  EXPECT_EQ(PlanetName(clLatin, Jupiter), "Iupiter");
  EXPECT_EQ(PlanetName(clEnglish, Moon), "Moon");
  EXPECT_EQ(PlanetName(clFrench, Saturn), "Saturne");
  EXPECT_EQ(PlanetName(clGerman, Mercury), "Merkur");
  EXPECT_EQ(PlanetName(clSpanish, Mars), "Marte");
  EXPECT_EQ(PlanetColor(Sun), 0x0000D7FFu);
  EXPECT_EQ(PlanetColor(Saturn), 0x003F85CDu);
  EXPECT_EQ(LuckyDigits(Sun), "14");
  EXPECT_EQ(LuckyDigits(Mars), "9");
  EXPECT_TRUE(IsLuckyNumber(Moon, 7));
  EXPECT_FALSE(IsLuckyNumber(Moon, 8));
  // No ruler yet (0), or anything outside 1..7: empty, black, no lucky numbers.
  for (int p : {0, -1, 8, INT_MIN, INT_MAX}) {
    EXPECT_TRUE(PlanetName(clEnglish, p).empty());
    EXPECT_EQ(PlanetColor(p), 0u);
    EXPECT_TRUE(LuckyDigits(p).empty());
    for (int digit = 0; digit <= 9; ++digit) EXPECT_FALSE(IsLuckyNumber(p, digit));
  }
  // A language index outside 0 .. ClockLanguageCount - 1 gives an empty name.
  EXPECT_TRUE(PlanetName(-1, Sun).empty());
  EXPECT_TRUE(PlanetName(ClockLanguageCount, Sun).empty());
  // Signs are numbered 0 to 11, with 11 for Pisces; 12 has no abbreviation.
  EXPECT_EQ(ZodiacAbbreviation(11), "Pi");
  EXPECT_TRUE(ZodiacAbbreviation(12).empty());
  const char *roman[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
  for (int n = 0; n <= 12; ++n) EXPECT_EQ(IntToRoman(n), roman[n]);
  EXPECT_EQ(IntToRoman(-5), "");
  // Subtractive pairs are used: 1994 is M + CM + XC + IV.
  EXPECT_EQ(IntToRoman(1994), "MCMXCIV");
}

// At 80°N on the June solstice the Sun does not set, so the face falls back to civil time.
TEST(Recalculate, PolarDayShowsCivilTime) {
  RecalcInput in;
  in.Now = {2015, 6, 21, 13, 14, 15, 500};
  in.Latitude = 80.0L;
  in.Longitude = 30.0L;
  in.Zone = 2.0L / 24.0L;
  in.HourRuler = Venus;
  in.PlanetaryRuler = Mars;
  const RecalcResult r = Recalculate(in);
  EXPECT_FALSE(r.Valid);
  EXPECT_EQ(r.Sunrise, 0.0L);
  EXPECT_EQ(r.Transit, 0.0L);
  EXPECT_EQ(r.Sunset, 0.0L);
  EXPECT_EQ(r.HourRulerName, "Civil Time");
  EXPECT_EQ(r.HourRulerColor, 0u);
  // The rulers given in the input pass through unchanged when no solar day can be computed.
  EXPECT_EQ(r.HourRuler, Venus);
  EXPECT_EQ(r.PlanetaryRuler, Mars);
  EXPECT_EQ(r.SolarJulianDay, r.CivilJulianDay);
  // Second stays at 15 even though the input carries 500 ms.
  EXPECT_EQ((std::array<int, 3>{r.Hour, r.Minute, r.Second}), (std::array<int, 3>{13, 14, 15}));
  // The weekday 1 is Sunday, from the civil date.
  EXPECT_EQ((std::array<int, 3>{r.Month, r.Day, r.WeekDay}), (std::array<int, 3>{6, 21, 1}));
  EXPECT_TRUE(r.MoonPhaseValid); // the Moon does not depend on the place
}

TEST(Recalculate, NonFiniteOrAbsurdInputGivesCivilTime) {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  struct Case {
    Extended lat, lon, zone;
    // In these cases only an unusable zone (NaN, infinite, huge, or 1.5 days) removes the Moon
    // phase; a bad latitude or longitude leaves it in place.
    bool moon; // whether a Moon phase is still given
  } cases[] = {
      {nan, 30, 0.0L, true},   {45, nan, 0.0L, true},    {45, 30, nan, false},   {inf, 30, 0.0L, true},
      {45, -inf, 0.0L, true},  {45, 30, inf, false},     {1e300L, 30, 0, true},  {45, 1e300L, 0, true},
      {45, 30, 1e300L, false}, {45, 30, -1e300L, false}, {1e4000L, 30, 0, true}, {91, 30, 0, true},
      {45, 30, 1.5L, false},
  };
  for (const Case &c : cases) {
    RecalcInput in;
    in.Now = {2015, 4, 1, 9, 0, 0, 0};
    in.Latitude = c.lat;
    in.Longitude = c.lon;
    in.Zone = c.zone;
    in.HourRuler = Sun;
    in.PlanetaryRuler = Moon;
    const RecalcResult r = Recalculate(in);
    EXPECT_FALSE(r.Valid);
    EXPECT_EQ(r.HourRulerName, "Civil Time");
    EXPECT_EQ(r.HourRuler, Sun);
    EXPECT_EQ(r.PlanetaryRuler, Moon);
    EXPECT_EQ(r.Hour, 9);
    EXPECT_EQ(r.MoonPhaseValid, c.moon);
    if (r.MoonPhaseValid) {
      EXPECT_GE(r.MoonPhase, 0.0L);
      EXPECT_LT(r.MoonPhase, 1.0L);
    }
  }
}

TEST(Recalculate, AbsurdDatesAreDefined) {
  // Whatever a clock reports, the recalculation stays defined (the sanitizer
  // run checks every conversion).
  const LocalDateTime dates[] = {
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
      {-100000, 13, 0, 0, 0, 0, 0},
      {100000, 1, 32, 0, 0, 0, 0},
      {2015, 4, INT_MAX, 0, 0, 30, 0},
      {2015, 4, INT_MIN, 23, 59, 59, 999},
      {0, 0, 0, 0, 0, 0, 0},
  };
  for (const LocalDateTime &d : dates) {
    for (Extended lat : {45.0L, -60.0L}) {
      RecalcInput in = At45N30E(2015, 4, 1, 0, 0, 0);
      in.Now = d;
      in.Latitude = lat;
      const RecalcResult r = Recalculate(in);
      // The ruler may be 0 here, meaning no ruler, but it must never be outside the tables.
      EXPECT_TRUE(r.HourRuler >= 0 && r.HourRuler <= 7);
      EXPECT_TRUE(r.WeekDay >= 1 && r.WeekDay <= 7);
    }
  }
}

TEST(TimeSources, FixedAndSystem) {
  // The offset is a fraction of a day; reading through the ClockTimeSource reference checks the
  // interface, and Set replaces the instant that is returned afterwards.
  FixedTimeSource fixed({2015, 4, 1, 9, 0, 0, 250}, 2.0L / 24.0L);
  const ClockTimeSource &source = fixed;
  EXPECT_EQ(source.Now().Millisecond, 250);
  EXPECT_EQ(source.SystemOffset(), 2.0L / 24.0L);
  fixed.Set({2016, 5, 2, 10, 1, 1, 1});
  EXPECT_EQ(source.Now().Year, 2016);

  // The system source reads the machine clock, so only plausibility bounds are checked: the year,
  // the field ranges, and an offset within one day.
  const SystemTimeSource system;
  const LocalDateTime now = system.Now();
  EXPECT_GE(now.Year, 2024);
  EXPECT_TRUE(now.Month >= 1 && now.Month <= 12);
  EXPECT_TRUE(now.Millisecond >= 0 && now.Millisecond <= 999);
  EXPECT_LE(std::fabs(system.SystemOffset()), 1.0L);
}

} // namespace
