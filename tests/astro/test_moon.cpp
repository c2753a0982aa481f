#include "clock/astro/moon.h"
#include "clock/astro/timebase.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>

using namespace DTPlanetaryClock;

namespace {

Extended SecondsBetween(Extended a, Extended b) { return (a - b) * 86400.0L; }

TEST(Moon, NewMoonOf1977February) {
  // New Moon of 1977 February 18, 3h37m42s TD: JDE 2443192.65118, given to
  // 0.9 s; the series comes within 0.6 s of it. E, the eccentricity factor,
  // is 1.000575 then: without it in the largest term the instant moves 6 s.
  EXPECT_NEAR(NewMoonTD(-283.0L), 2443192.65118L, 0.00001L);
  EXPECT_EQ(LunationNumber(1977, 2, 15), -283.0L);
}

TEST(Moon, NewMoonInUniversalTime) {
  // k = 0: 2000-01-06 about 18:13:37 UT, Delta T of 68 s applied.
  EXPECT_NEAR(SecondsBetween(NewMoon(0.0L), JulianDay(2000, 1, 6, 18, 13, 37)), 0.0L, 2.0L);
  EXPECT_NEAR(SecondsBetween(NewMoonTD(0.0L), NewMoon(0.0L)), 68.0L, 1e-3L);
  // After 2010 the fallback Delta T (122 s in 2015) applies.
  EXPECT_NEAR(SecondsBetween(NewMoonTD(189.0L), NewMoon(189.0L)), 122.0L, 1e-3L);
}

TEST(Moon, LunationNumber) {
  EXPECT_EQ(LunationNumber(2015, 4, 1), 189.0L);
  EXPECT_EQ(LunationNumber(2000, 1, 6), 0.0L);
  EXPECT_EQ(LunationNumber(1999, 12, 1), -1.0L);
}

struct PhaseCase {
  std::array<int, 6> utc;      // the instant in UT
  std::array<int, 5> previous; // new Moon before, to the minute (UT)
  std::array<int, 5> next;     // new Moon after
  Extended phase;
};

TEST(Moon, PhaseStep) {
  const PhaseCase cases[] = {
      {{2015, 4, 1, 12, 0, 0}, {2015, 3, 20, 9, 35}, {2015, 4, 18, 18, 56}, 0.412L},
      // New Moon number 0 has not yet come at noon: the previous one is -1.
      {{2000, 1, 6, 12, 0, 0}, {1999, 12, 7, 22, 32}, {2000, 1, 6, 18, 14}, 0.991L},
  };
  for (const PhaseCase &c : cases) {
    const Extended jd = JulianDay(c.utc[0], c.utc[1], c.utc[2], c.utc[3], c.utc[4], c.utc[5]);
    const LunarPhase p = MoonPhaseAt(jd, c.utc[0], c.utc[1], c.utc[2]);
    ASSERT_TRUE(p.PhaseValid);
    EXPECT_NEAR(SecondsBetween(p.Previous, JulianDay(c.previous[0], c.previous[1], c.previous[2],
                                                     c.previous[3], c.previous[4], 0)),
                0.0L, 60.0L);
    EXPECT_NEAR(SecondsBetween(p.Next, JulianDay(c.next[0], c.next[1], c.next[2], c.next[3], c.next[4], 0)),
                0.0L, 60.0L);
    EXPECT_NEAR(p.Phase, c.phase, 0.001L);
  }
}

TEST(Moon, NewMoonsEncloseTheInstantFrom1900To2100) {
  // Every 2 days and 7 hours, with the civil date (which gives the first
  // estimate) up to 14 hours either side of the UT date.
  const Extended start = JulianDay(1900, 1, 1, 0, 0, 0);
  const Extended end = JulianDay(2101, 1, 1, 0, 0, 0);
  int i = 0;
  for (Extended jd = start; jd < end; jd += 2.0L + 7.0L / 24.0L, ++i) {
    const Extended zone = static_cast<Extended>((i % 57) - 28) / 48.0L; // -14h .. +14h
    int Y, M, D, h, m, s;
    JulianDayToDate(jd + zone, Y, M, D, h, m, s);
    const LunarPhase p = MoonPhaseAt(jd, Y, M, D);
    ASSERT_TRUE(p.PhaseValid);
    ASSERT_LE(p.Previous, jd) << Y << "-" << M << "-" << D;
    ASSERT_LT(jd, p.Next) << Y << "-" << M << "-" << D;
    ASSERT_GE(p.Phase, 0.0L);
    ASSERT_LT(p.Phase, 1.0L);
    ASSERT_NEAR(p.Next - p.Previous, 29.53L, 0.5L);
  }
}

TEST(Moon, ConsecutiveNewMoonsAreOneLunationApart) {
  for (Extended k = -1300.0L; k <= 1300.0L; k += 1.0L) {
    const Extended gap = NewMoon(k + 1.0L) - NewMoon(k);
    ASSERT_GT(gap, 29.2L) << static_cast<double>(k);
    ASSERT_LT(gap, 29.9L) << static_cast<double>(k);
  }
}

TEST(Moon, NoUndefinedBehaviourOnAbsurdInput) {
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  const Extended inf = std::numeric_limits<Extended>::infinity();
  EXPECT_FALSE(MoonPhaseAt(nan, 2015, 4, 1).PhaseValid);
  EXPECT_FALSE(MoonPhaseAt(inf, 2015, 4, 1).PhaseValid);
  (void)MoonPhaseAt(2457114.0L, INT_MAX, INT_MAX, INT_MAX);
  (void)MoonPhaseAt(2457114.0L, INT_MIN, INT_MIN, INT_MIN);
  (void)NewMoon(1e30L);
  (void)NewMoon(nan);
}

} // namespace
