/*
 * Tests the astronomical time base: calendar dates to Julian days and back, Julian centuries, the
 * Delta T estimate from its table and polynomials, and the helpers that work with angles on the
 * circle. Expected values come from known dates and hand-worked numbers, and round trips check
 * that the two conversions agree. Further cases cover out-of-range date components, seconds that
 * round over midnight, and absurd inputs. The tests share no state and can run in any order.
 */
#include "clock/astro/timebase.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>

using namespace DTPlanetaryClock;
using astro_test::Pi;

namespace {

// A civil date and a UT time of day, paired with the Julian day expected for them.
struct JdCase {
  int Y, M, D, h, m, s;
  Extended jd;
};

// The years 333, -1000 and -4712 fall in the Julian calendar and the rest in the Gregorian. For
// Sputnik, 19:26:24 is 69984 s, or 0.81 of a day, and Julian days begin at noon, so the expected
// value ends in .31.
TEST(TimeBase, JulianDayOfKnownDates) {
  const JdCase cases[] = {
      {2000, 1, 1, 12, 0, 0, 2451545.0L},     {-4712, 1, 1, 12, 0, 0, 0.0L},
      {1957, 10, 4, 19, 26, 24, 2436116.31L}, // Sputnik: 1957 October 4.81
      {333, 1, 27, 12, 0, 0, 1842713.0L},     // Julian calendar
      {1987, 1, 27, 0, 0, 0, 2446822.5L},     {1600, 12, 31, 0, 0, 0, 2305812.5L},
      {-1000, 7, 12, 12, 0, 0, 1356001.0L},   {-4712, 1, 1, 0, 0, 0, -0.5L},
  };
  // A tolerance of 1e-6 day is about 0.09 s.
  for (const JdCase &c : cases)
    EXPECT_NEAR(JulianDay(c.Y, c.M, c.D, c.h, c.m, c.s), c.jd, 1e-6L)
        << c.Y << "-" << c.M << "-" << c.D << " " << c.h << ":" << c.m << ":" << c.s;
}

TEST(TimeBase, JulianDayCarriesComponentsOutOfRange) {
  // The calendar reform: 1582-10-04 (Julian) is followed by 1582-10-15 (Gregorian).
  EXPECT_EQ(JulianDay(1582, 10, 15, 0, 0, 0) - JulianDay(1582, 10, 4, 0, 0, 0), 1.0L);
  // 2015 is not a leap year, so day 0 of March is February 28; in the leap year 2016 it is
  // February 29.
  EXPECT_EQ(JulianDay(2015, 3, 0, 0, 0, 0), JulianDay(2015, 2, 28, 0, 0, 0));
  EXPECT_EQ(JulianDay(2016, 3, 0, 0, 0, 0), JulianDay(2016, 2, 29, 0, 0, 0));
  EXPECT_EQ(JulianDay(2015, 12, 32, 0, 0, 0), JulianDay(2016, 1, 1, 0, 0, 0));
  // Hour 24 carries into the next day, and the second case also carries into the next month. Every
  // check here uses exact equality, so a carried date must give the very same value as the plain
  // date.
  EXPECT_EQ(JulianDay(2015, 4, 1, 24, 0, 0), JulianDay(2015, 4, 2, 0, 0, 0));
  EXPECT_EQ(JulianDay(2015, 4, 30, 24, 0, 0), JulianDay(2015, 5, 1, 0, 0, 0));
}

struct DateCase {
  Extended jd;
  int Y, M, D, h, m, s;
};

// The two 1582 cases sit on either side of the calendar reform. In the last case, 0.13 of a day
// after noon is 0.63 of the civil day, which is 54432 s, or 15:07:12.
TEST(TimeBase, JulianDayToDate) {
  const DateCase cases[] = {
      {2451545.0L, 2000, 1, 1, 12, 0, 0}, {2436116.31L, 1957, 10, 4, 19, 26, 24},
      {1842713.0L, 333, 1, 27, 12, 0, 0}, {2299160.5L, 1582, 10, 15, 0, 0, 0},
      {2299159.5L, 1582, 10, 4, 0, 0, 0}, {1507900.13L, -584, 5, 28, 15, 7, 12},
  };
  for (const DateCase &c : cases) {
    int Y, M, D, h, m, s;
    JulianDayToDate(c.jd, Y, M, D, h, m, s);
    EXPECT_EQ((std::array<int, 6>{Y, M, D, h, m, s}), (std::array<int, 6>{c.Y, c.M, c.D, c.h, c.m, c.s}))
        << static_cast<double>(c.jd);
  }
}

TEST(TimeBase, DateRoundTripOverCenturies) {
  // Every 37 hours and 11 minutes from 1500 to 2500 at whole seconds.
  const Extended start = JulianDay(1500, 1, 1, 0, 0, 0);
  // 133860 s is 37 h 11 min. Because this step is not a whole number of days, the samples land on
  // many different times of day over the thousand years. ASSERT stops at the first mismatch, and
  // 1e-8 day is under a millisecond.
  for (long long secs = 0; secs < 1000LL * 366 * 86400; secs += 133860) {
    const Extended jd = start + static_cast<Extended>(secs) / 86400.0L;
    int Y, M, D, h, m, s;
    JulianDayToDate(jd, Y, M, D, h, m, s);
    ASSERT_NEAR(JulianDay(Y, M, D, h, m, s), jd, 1e-8L) << secs;
  }
}

// Seconds are rounded to the nearest whole second. 0.7 s before midnight rounds up and carries
// through minute, hour, day, month and year, while 0.4 s does not. In 1582 the carry jumps
// straight over the reform to October 15.
TEST(TimeBase, InstantJustBeforeMidnightCarriesIntoNextDate) {
  struct Case {
    Extended jd;
    int Y, M, D, h, m, s;
  } cases[] = {
      {JulianDay(2015, 3, 31, 23, 59, 59) + 0.7L / 86400.0L, 2015, 4, 1, 0, 0, 0},
      {JulianDay(2015, 3, 31, 23, 59, 59) + 0.4L / 86400.0L, 2015, 3, 31, 23, 59, 59},
      {JulianDay(2015, 12, 31, 23, 59, 59) + 0.8L / 86400.0L, 2016, 1, 1, 0, 0, 0},
      {JulianDay(1582, 10, 4, 23, 59, 59) + 0.9L / 86400.0L, 1582, 10, 15, 0, 0, 0},
      // 05:30 civil at +05:30 is 0h UT, even if the offset in days is inexact.
      {JulianDay(2015, 4, 1, 5, 30, 0) - 5.5L / 24.0L, 2015, 4, 1, 0, 0, 0},
  };
  for (const Case &c : cases) {
    int Y, M, D, h, m, s;
    JulianDayToDate(c.jd, Y, M, D, h, m, s);
    EXPECT_EQ((std::array<int, 6>{Y, M, D, h, m, s}), (std::array<int, 6>{c.Y, c.M, c.D, c.h, c.m, c.s}));
  }
}

TEST(TimeBase, JulianCenturies) {
  EXPECT_EQ(JulianCenturies(2451545.0L), 0.0L);
  // Centuries of 36525 days from JD 2451545: (2448908.5 - 2451545) / 36525 = -2636.5 / 36525 ≈
  // -0.072183436.
  EXPECT_NEAR(JulianCenturies(2448908.5L), -0.072183436L, 1e-9L);
}

TEST(TimeBase, DeltaT) {
  struct Case {
    int Y, M, D, dt;
  } cases[] = {
      {2000, 1, 1, 68}, {1993, 6, 1, 60},    {1800, 6, 1, 14},    {1625, 6, 1, 102},
      {2010, 6, 1, 80}, {2010, 12, 31, 116}, // December 31 has the year index of the next year
      {1989, 6, 1, 90}, {1988, 6, 1, 56},    {1990, 6, 1, 57},    {1899, 6, 1, -2},
      {1900, 6, 1, -2}, {2015, 4, 1, 122},   {2026, 12, 30, 138}, {1620, 6, 1, 124},
      {1700, 1, 1, 9},  {1992, 10, 13, 58},  {1987, 4, 10, 55},
  };
  // DeltaT gives whole seconds as an int.
  for (const Case &c : cases) EXPECT_EQ(DeltaT(c.Y, c.M, c.D), c.dt) << c.Y << "-" << c.M << "-" << c.D;
  // Ancient and medieval dates take the polynomials.
  EXPECT_NEAR(DeltaT(-500, 1, 1), 17000, 1500);
  EXPECT_NEAR(DeltaT(1000, 1, 1), 1600, 200);
  // DeltaTAt takes a Julian day and gives the same 68 as DeltaT does for the date 2000-01-01.
  EXPECT_EQ(DeltaTAt(JulianDay(2000, 1, 1, 18, 0, 0)), 68);
}

// One date in each row of the table, and three in each era of the
// polynomials and of the fallback parabola; the values worked out by hand
// from the table and the polynomials (exact decimals, rounded half to even).
TEST(TimeBase, DeltaTOfEveryTableRowAndEveryEra) {
  struct Case {
    int Y, M, D, dt;
  };
  const Case rows[] = {
      {1622, 3, 15, 115}, {1627, 6, 1, 95}, {1636, 6, 1, 71}, {1645, 6, 1, 55}, {1657, 6, 1, 40},
      {1667, 6, 1, 29},   {1673, 6, 1, 23}, {1686, 6, 1, 12}, {1691, 6, 1, 10}, {1700, 6, 1, 9},
      {1712, 6, 1, 10},   {1725, 6, 1, 11}, {1740, 6, 1, 12}, {1748, 6, 1, 13}, {1755, 6, 1, 14},
      {1760, 6, 1, 15},   {1770, 6, 1, 16}, {1785, 6, 1, 17}, {1794, 6, 1, 16}, {1797, 6, 1, 15},
      {1799, 6, 1, 14},   {1800, 6, 1, 14}, {1987, 6, 1, 55}, {1988, 6, 1, 56}, {1990, 6, 1, 57},
      {1991, 6, 1, 58},   {1992, 6, 1, 58}, {2005, 6, 1, 74},
  };
  // Each table row is checked exactly, with no tolerance.
  for (const Case &c : rows) EXPECT_EQ(DeltaT(c.Y, c.M, c.D), c.dt) << c.Y << "-" << c.M << "-" << c.D;
  const Case eras[] = {
      // before 948: 2715.6 + 573.36 T + 46.5 T^2
      {-1000, 6, 1, 27355},
      {500, 3, 1, 4576},
      {900, 9, 1, 2032},
      // 948 to 1600: 50.6 + 67.5 T + 22.5 T^2
      {1000, 6, 1, 1624},
      {1300, 6, 1, 679},
      {1590, 6, 1, 152},
      // 1800 to 1900 and 1900 to 1987: the two polynomials in theta
      {1820, 6, 1, 12},
      {1850, 6, 1, 7},
      {1880, 6, 1, -5},
      {1920, 6, 1, 22},
      {1950, 6, 1, 29},
      {1975, 6, 1, 46},
      // 1600 to 1620, 1989 and after 2010: -15 + (JD0 - 2382148)^2 / 41048480
      {1610, 6, 1, 114},
      {1989, 6, 1, 90},
      {2020, 6, 1, 129},
  };
  for (const Case &c : eras) EXPECT_EQ(DeltaT(c.Y, c.M, c.D), c.dt) << c.Y << "-" << c.M << "-" << c.D;
}

TEST(TimeBase, AngleRoutines) {
  // NormalizeAngle maps into [0, 2π), whereas ModTwoPi and AngleToHours keep the sign of their
  // argument, so -π/2 stays -π/2, or -6 hours.
  EXPECT_NEAR(NormalizeAngle(-HalfPi), ThreeHalfPi, 1e-18L);
  EXPECT_NEAR(NormalizeAngle(7.0L * Pi), Pi, 1e-17L);
  EXPECT_NEAR(ModTwoPi(-HalfPi), -HalfPi, 1e-18L);
  EXPECT_NEAR(ModTwoPi(5.0L * HalfPi), HalfPi, 1e-17L);
  EXPECT_NEAR(AngleToHours(-HalfPi), -6.0L, 1e-17L);
  EXPECT_NEAR(AngleToHours(TwoPi + Pi), 12.0L, 1e-16L);
  // AngularDistance takes the shorter way round: 6π+1 and -2 differ by 6π+3, which reduces to 3.
  EXPECT_NEAR(AngularDistance(0.1L, TwoPi - 0.1L), 0.2L, 1e-15L);
  EXPECT_NEAR(AngularDistance(3.0L * TwoPi + 1.0L, -2.0L), 3.0L, 1e-15L);
  EXPECT_TRUE(IsAfter(0.1L, 0.0L));
  EXPECT_FALSE(IsAfter(0.0L, 0.1L));
  // IsAfter compares across the 0/2π seam, so 0.1 counts as after 2π-0.1.
  EXPECT_TRUE(IsAfter(0.1L, TwoPi - 0.1L));
}

// The order of the bounds does not matter, an arc may wrap through 0, and both ends are excluded.
TEST(TimeBase, IsBetweenOnTheCircle) {
  EXPECT_TRUE(IsBetween(Pi / 4, 0.0L, HalfPi));
  EXPECT_TRUE(IsBetween(Pi / 4, HalfPi, 0.0L));
  EXPECT_FALSE(IsBetween(Pi, 0.0L, HalfPi));
  EXPECT_TRUE(IsBetween(0.05L, TwoPi - 0.1L, 0.1L));
  EXPECT_TRUE(IsBetween(-0.05L, 0.1L, TwoPi - 0.1L));
  EXPECT_FALSE(IsBetween(0.0L, 0.0L, HalfPi));
  EXPECT_FALSE(IsBetween(HalfPi, 0.0L, HalfPi));
}

// The result always lies in [0, 1), even for negative input: -0.25 gives 0.75.
TEST(TimeBase, PositiveFrac) {
  EXPECT_EQ(PositiveFrac(-0.25L), 0.75L);
  EXPECT_EQ(PositiveFrac(1.25L), 0.25L);
  EXPECT_EQ(PositiveFrac(0.0L), 0.0L);
  EXPECT_EQ(PositiveFrac(-3.0L), 0.0L);
  EXPECT_EQ(PositiveFrac(-2.5L), 0.5L);
  // A tiny negative number: x + 1 rounds to 1, whose fraction is 0.
  EXPECT_EQ(PositiveFrac(-1e-30L), 0.0L);
  // A large negative number (a diverging iteration) answers at once.
  const Extended r = PositiveFrac(-123456789.125L);
  // -123456789.125 lies 0.875 above the integer below it, -123456790.
  EXPECT_EQ(r, 0.875L);
  EXPECT_GE(PositiveFrac(-1e25L), 0.0L);
  EXPECT_LT(PositiveFrac(-1e25L), 1.0L);
}

// 45296 s is 12:34:56. Half seconds round to even, so 45296.5 gives 56 and 45297.5 gives 58.
// 86399.6 s rounds up to 24:00:00 and does not wrap to 0.
TEST(TimeBase, AngleToTime) {
  struct Case {
    Extended angle;
    int h, m, s;
  } cases[] = {
      {0.0L, 0, 0, 0},
      {Pi, 12, 0, 0},
      {Pi / 12.0L, 1, 0, 0},
      {-HalfPi, 6, 0, 0}, // the magnitude of the signed remainder
      {TwoPi * (86399.6L / 86400.0L), 24, 0, 0},
      {TwoPi * (45296.4L / 86400.0L), 12, 34, 56},
      {TwoPi * (45296.5L / 86400.0L), 12, 34, 56}, // ties to even
      {TwoPi * (45297.5L / 86400.0L), 12, 34, 58},
  };
  for (const Case &c : cases) {
    int h, m, s;
    AngleToTime(c.angle, h, m, s);
    EXPECT_EQ((std::array<int, 3>{h, m, s}), (std::array<int, 3>{c.h, c.m, c.s}))
        << static_cast<double>(c.angle);
  }
}

TEST(TimeBase, NoUndefinedBehaviourOnAbsurdInput) {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  // 1e4000L overflows to infinity when long double has the range of a double.
  for (Extended jd : {nan, inf, -inf, 1e30L, -1e30L, 1e4000L, -5e10L}) {
    int Y, M, D, h, m, s;
    JulianDayToDate(jd, Y, M, D, h, m, s);
    (void)DeltaTAt(jd);
    AngleToTime(jd, h, m, s);
    // For AngleToTime only the hour range is checked, and the other calls need only return.
    EXPECT_TRUE(h >= -24 && h <= 24);
  }
  // The largest dates make DeltaT answer INT_MAX.
  EXPECT_EQ(DeltaT(INT_MAX, INT_MAX, INT_MAX), INT_MAX);
  (void)DeltaT(INT_MIN, INT_MIN, INT_MIN);
  (void)JulianDay(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN);
  (void)JulianDay(INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX);
}

} // namespace
