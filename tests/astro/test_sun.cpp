#include "clock/astro/sun.h"
#include "clock/astro/timebase.h"
#include "test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

using namespace DTPlanetaryClock;
using astro_test::Deg;
using astro_test::Hms;
using astro_test::Rad;
using astro_test::Seconds;

namespace {

// The low-accuracy solar coordinates written out once more, term by term,
// for the test below.
struct SunPlace {
  Extended lambda, alpha, delta, centre;
};

SunPlace ReferenceSun(Extended JD) {
  auto rad = [](Extended x) { return x * Pi / 180.0L; };
  const Extended T = (JD - 2451545.0L) / 36525.0L;
  const Extended L0 = rad(280.46645L + T * (36000.76983L + T * 0.0003032L));
  const Extended M = rad(357.5291L + T * (35999.0503L - T * (0.0001559L + T * 0.00000048L)));
  const Extended C = rad(std::sin(M) * (1.9146L - T * (0.004817L + T * 0.000014L)) +
                         (0.019993L - 0.000101L * T) * std::sin(2.0L * M) + 0.00029L * std::sin(3.0L * M));
  const Extended theta = L0 + C;
  const Extended omega = rad(125.04L - 1934.136L * T);
  Extended lambda = std::fmod(theta - rad(0.00569L + 0.00478L * std::sin(omega)), 2.0L * Pi);
  if (lambda < 0) lambda += 2.0L * Pi;
  // True obliquity: Laskar's mean obliquity and the nutation in obliquity.
  const Extended U = T / 100.0L;
  const Extended S =
      U *
      (-4680.93L +
       U * (-1.55L + U * (1999.25L +
                          U * (-51.38L +
                               U * (-249.67L +
                                    U * (-39.05L + U * (7.12L + U * (27.87L + U * (5.79L + U * 2.45L)))))))));
  const Extended eps0 = rad(S / 3600.0L + 23.4392911111111L);
  const Extended nOmega = rad(125.04452L + T * (-1934.136261L + T * (0.0020708L + T / 450000.0L)));
  const Extended Ls = rad(280.4665L + 36000.7698L * T);
  const Extended Lm = rad(218.3165L + 481267.8813L * T);
  const Extended dEps = rad((0.57L * std::cos(2.0L * Ls) + 9.2L * std::cos(nOmega) +
                             0.1L * std::cos(2.0L * Lm) - 0.09L * std::cos(2.0L * nOmega)) /
                            3600.0L);
  const Extended eps = eps0 + dEps;
  Extended alpha = std::atan2(std::cos(eps) * std::sin(lambda), std::cos(lambda));
  if (alpha < 0) alpha += 2.0L * Pi;
  return {lambda, alpha, std::asin(std::sin(eps) * std::sin(lambda)), C};
}

// Near perihelion and aphelion's quarter points the equation of the centre
// is at its largest (about 1.9°), where a slip in its terms shows most.
TEST(Sun, PositionWhereTheEquationOfTheCentreIsLarge) {
  const Extended instants[] = {
      JulianDay(2000, 4, 4, 0, 0, 0),  // mean anomaly near 90°
      JulianDay(2026, 10, 5, 0, 0, 0), // near 270°
      JulianDay(1850, 4, 3, 6, 0, 0),  // a century and a half back
  };
  for (const Extended jd : instants) {
    const SunPlace expected = ReferenceSun(jd);
    ASSERT_GT(std::fabs(expected.centre), Rad(1.9L)) << static_cast<double>(jd);
    Extended alpha = 0, delta = 0;
    const Extended lambda = SunApparentPosition(jd, alpha, delta);
    EXPECT_NEAR(lambda, expected.lambda, 1e-9L) << static_cast<double>(jd);
    EXPECT_NEAR(alpha, expected.alpha, 1e-9L) << static_cast<double>(jd);
    EXPECT_NEAR(delta, expected.delta, 1e-9L) << static_cast<double>(jd);
  }
}

TEST(Sun, SiderealTimeAtGreenwich) {
  // 1987 April 10, 0h UT: apparent sidereal time 13h10m46.1351s; the short
  // nutation series is good to a few hundredths of a second.
  const Extended theta = ApparentSiderealTime(JulianDay(1987, 4, 10, 0, 0, 0));
  EXPECT_NEAR(Seconds(theta), Hms(13, 10, 46) + 0.1351L, 0.02L);
}

TEST(Sun, ObliquityAndNutation) {
  // 1987 April 10, 0h TD: mean obliquity 23°26'27.407", nutation in
  // longitude -3.788" and in obliquity +9.443" (full series).
  const Extended T = JulianCenturies(2446895.5L);
  EXPECT_NEAR(Deg(MeanObliquity(T)) * 3600.0L, 23.0L * 3600 + 26 * 60 + 27.407L, 0.01L);
  Extended dpsi, deps;
  Nutation(T, dpsi, deps);
  EXPECT_NEAR(Deg(dpsi) * 3600.0L, -3.788L, 0.5L);
  EXPECT_NEAR(Deg(deps) * 3600.0L, 9.443L, 0.1L);
  EXPECT_NEAR(TrueObliquity(T), MeanObliquity(T) + deps, 1e-18L);
}

TEST(Sun, ApparentPositionOf1992October13) {
  // 1992 October 13.0 TD, low-accuracy solar coordinates:
  // apparent longitude 199.90895°, right ascension 198.38083°, declination -7.78507°.
  Extended alpha, delta;
  const Extended lambda = SunApparentPosition(2448908.5L, alpha, delta);
  EXPECT_NEAR(Deg(lambda), 199.90895L, 0.0002L);
  EXPECT_NEAR(Deg(alpha), 198.38083L, 0.0002L);
  EXPECT_NEAR(Deg(delta), -7.78507L, 0.0002L);
}

TEST(Sun, PositionAnglesAreReduced) {
  for (Extended jd = 2415020.0L; jd < 2488070.0L; jd += 397.3L) {
    Extended alpha, delta;
    const Extended lambda = SunApparentPosition(jd, alpha, delta);
    ASSERT_GE(lambda, 0.0L);
    ASSERT_LT(lambda, TwoPi);
    ASSERT_GE(alpha, 0.0L);
    ASSERT_LT(alpha, TwoPi);
    ASSERT_LE(std::fabs(delta), Rad(23.5L));
    // Right ascension and longitude lie in the same quadrant.
    ASSERT_LT(AngularDistance(alpha, lambda), Rad(3.0L));
    // The longitude alone is the same value to the last bit.
    ASSERT_EQ(SunApparentLongitude(jd), lambda) << static_cast<double>(jd);
  }
}

struct RtsCase {
  int Y, M, D;
  Extended lat, lon, zoneHours;
  Extended rise, transit, set; // seconds of the civil day
  Extended tolerance;          // seconds
};

TEST(Sun, RiseTransitSet) {
  const RtsCase cases[] = {
      {2015, 4, 1, 45.0L, 30.0L, 2.0L, Hms(5, 41, 42), Hms(12, 3, 59), Hms(18, 27, 7), 1.0L},
      {2000, 3, 20, 0.0L, 0.0L, 0.0L, Hms(6, 4, 0), Hms(12, 7, 0), Hms(18, 11, 0), 60.0L},
      {2026, 6, 21, 51.5L, 0.0L, 1.0L, Hms(4, 43, 0), Hms(13, 2, 0), Hms(21, 21, 0), 60.0L},
      {2026, 12, 21, -33.9L, 151.2L, 11.0L, Hms(5, 41, 0), Hms(12, 53, 0), Hms(20, 6, 0), 60.0L},
  };
  for (const RtsCase &c : cases) {
    Extended rise, transit, set;
    bool valid = false;
    SunRiseTransitSet(JulianDay(c.Y, c.M, c.D, 0, 0, 0), Rad(c.lon), Rad(c.lat), c.zoneHours / 24.0L, rise,
                      transit, set, valid);
    SCOPED_TRACE(std::to_string(c.Y) + "-" + std::to_string(c.M) + "-" + std::to_string(c.D));
    ASSERT_TRUE(valid);
    EXPECT_NEAR(Seconds(rise), c.rise, c.tolerance);
    EXPECT_NEAR(Seconds(transit), c.transit, c.tolerance);
    EXPECT_NEAR(Seconds(set), c.set, c.tolerance);
  }
}

TEST(Sun, TimeOfDayOfTheArgumentDoesNotMatter) {
  Extended r0, t0, s0;
  bool v0;
  SunRiseTransitSet(JulianDay(2015, 4, 1, 0, 0, 0), Rad(30.0L), Rad(45.0L), 2.0L / 24, r0, t0, s0, v0);
  for (int h : {0, 5, 11, 17, 23}) {
    Extended r, t, s;
    bool v;
    SunRiseTransitSet(JulianDay(2015, 4, 1, h, 59, 59), Rad(30.0L), Rad(45.0L), 2.0L / 24, r, t, s, v);
    EXPECT_TRUE(v);
    EXPECT_EQ(r, r0);
    EXPECT_EQ(t, t0);
    EXPECT_EQ(s, s0);
  }
}

TEST(Sun, PolarDayAndNight) {
  for (int month : {6, 12}) {
    Extended rise = 1, transit = 1, set = 1;
    bool valid = true;
    SunRiseTransitSet(JulianDay(2015, month, 21, 12, 0, 0), 0.0L, Rad(80.0L), 0.0L, rise, transit, set,
                      valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(rise, 0.0L);
    EXPECT_EQ(transit, 0.0L);
    EXPECT_EQ(set, 0.0L);
  }
}

TEST(Sun, TransitNearCivilMidnightKeepsTheOrder) {
  // Zones that push the transit towards civil midnight: a negative rise or a
  // set beyond a full turn, always Rise <= Transit <= Set, the transit in [0, 2pi).
  for (Extended zoneHours : {-12.0L, -11.0L, 11.0L, 12.0L, 13.0L, 14.0L}) {
    Extended rise, transit, set;
    bool valid;
    SunRiseTransitSet(JulianDay(2015, 4, 1, 0, 0, 0), Rad(30.0L), Rad(45.0L), zoneHours / 24.0L, rise,
                      transit, set, valid);
    ASSERT_TRUE(valid);
    EXPECT_GE(transit, 0.0L);
    EXPECT_LT(transit, TwoPi);
    EXPECT_LE(rise, transit);
    EXPECT_LE(transit, set);
    EXPECT_NEAR(Seconds(set - rise), Hms(12, 45, 25), 30.0L) << static_cast<double>(zoneHours);
  }
  // A place east of Greenwich whose transit estimate lies near a whole turn.
  Extended rise, transit, set;
  bool valid;
  SunRiseTransitSet(JulianDay(2015, 3, 21, 0, 0, 0), Rad(179.0L), Rad(-10.0L), 12.0L / 24.0L, rise, transit,
                    set, valid);
  ASSERT_TRUE(valid);
  EXPECT_NEAR(Seconds(transit), Hms(12, 11, 0), 120.0L);
}

TEST(Sun, NearThePolarCircleEveryResultIsUsable) {
  // The search may run away at the edge of the polar day; it must end at
  // once with either no sunrise or three ordered times.
  for (int day = 0; day < 40; ++day) {
    const Extended jd = JulianDay(2015, 5, 25 + day, 0, 0, 0);
    for (Extended lat = 64.0L; lat <= 68.0L; lat += 0.05L) {
      for (Extended sign : {1.0L, -1.0L}) {
        Extended rise, transit, set;
        bool valid;
        SunRiseTransitSet(jd + (sign < 0 ? 182.0L : 0.0L), Rad(25.0L), Rad(sign * lat), 3.0L / 24, rise,
                          transit, set, valid);
        if (!valid) continue;
        ASSERT_TRUE(std::isfinite(rise) && std::isfinite(transit) && std::isfinite(set));
        ASSERT_LE(rise, transit);
        ASSERT_LE(transit, set);
        ASSERT_GE(transit, 0.0L);
        ASSERT_LT(transit, TwoPi);
      }
    }
  }
}

TEST(Sun, NonFiniteOrAbsurdPlaceGivesNoSunrise) {
  const Extended inf = std::numeric_limits<Extended>::infinity();
  const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
  const Extended jd = JulianDay(2015, 4, 1, 12, 0, 0);
  struct Case {
    Extended jd, lon, lat, zone;
  } cases[] = {
      {jd, nan, Rad(45), 0},      {jd, Rad(30), nan, 0},        {jd, Rad(30), Rad(45), nan},
      {jd, inf, Rad(45), 0},      {jd, Rad(30), -inf, 0},       {jd, Rad(30), Rad(45), inf},
      {jd, 1e300L, Rad(45), 0},   {jd, Rad(30), 1e300L, 0},     {jd, Rad(30), Rad(45), 1e300L},
      {jd, Rad(30), Rad(91), 0},  {jd, Rad(30), Rad(45), 2.0L}, {nan, Rad(30), Rad(45), 0},
      {inf, Rad(30), Rad(45), 0},
  };
  for (const Case &c : cases) {
    Extended rise = 1, transit = 1, set = 1;
    bool valid = true;
    SunRiseTransitSet(c.jd, c.lon, c.lat, c.zone, rise, transit, set, valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(rise, 0.0L);
    EXPECT_EQ(transit, 0.0L);
    EXPECT_EQ(set, 0.0L);
  }
  // The poles and the date line are still places.
  Extended rise, transit, set;
  bool valid;
  SunRiseTransitSet(jd, Rad(-180), Rad(45), -12.0L / 24, rise, transit, set, valid);
  EXPECT_TRUE(valid);
  SunRiseTransitSet(JulianDay(2015, 6, 21, 0, 0, 0), 0, Rad(90), 0, rise, transit, set, valid);
  EXPECT_FALSE(valid);
}

// Sets TZ for the lifetime of the object and puts the old value back.
class ZoneScope {
public:
  explicit ZoneScope(const char *zone) {
    if (const char *old = std::getenv("TZ")) {
      had_ = true;
      old_ = old;
    }
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  bool had_ = false;
  std::string old_;
};

std::time_t UtcInstant(int Y, int M, int D, int h, int m, int s) {
  return static_cast<std::time_t>(std::llrint((JulianDay(Y, M, D, h, m, s) - 2440587.5L) * 86400.0L));
}

struct OffsetCase {
  const char *zone;
  int Y, M, D, h, m, s; // UT
  int minutes;          // offset east of UT
};

TEST(Sun, LocalUtcOffsetFollowsTheZone) {
  const OffsetCase cases[] = {
      // One hour east: standard time, then summer time from 2015-03-29 01:00 UT
      // to 2015-10-25 01:00 UT.
      {"Europe/Berlin", 2015, 1, 15, 12, 0, 0, 60},
      {"Europe/Berlin", 2015, 3, 29, 0, 59, 59, 60},
      {"Europe/Berlin", 2015, 3, 29, 1, 0, 0, 120},
      {"Europe/Berlin", 2015, 10, 25, 0, 59, 59, 120},
      {"Europe/Berlin", 2015, 10, 25, 1, 0, 0, 60},
      // Five and a half hours east, no summer time.
      {"Asia/Kolkata", 2015, 1, 15, 12, 0, 0, 330},
      {"Asia/Kolkata", 2015, 7, 15, 12, 0, 0, 330},
      // West of Greenwich: summer time from 2015-03-08 07:00 UT.
      {"America/New_York", 2015, 3, 8, 6, 59, 59, -300},
      {"America/New_York", 2015, 3, 8, 7, 0, 0, -240},
      {"America/New_York", 2015, 11, 1, 5, 59, 59, -240},
      {"America/New_York", 2015, 11, 1, 6, 0, 0, -300},
      {"UTC", 2015, 7, 1, 0, 0, 0, 0},
  };
  for (const OffsetCase &c : cases) {
    ZoneScope zone(c.zone);
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.M) + "-" + std::to_string(c.D) + " " +
                 std::to_string(c.h) + ":" + std::to_string(c.m));
    EXPECT_EQ(LocalUtcOffsetAt(UtcInstant(c.Y, c.M, c.D, c.h, c.m, c.s)),
              static_cast<Extended>(c.minutes) / 1440.0L);
  }
  {
    ZoneScope zone("Asia/Kolkata");
    EXPECT_EQ(LocalUtcOffset(), 330.0L / 1440.0L);
  }
}

TEST(Sun, LocalUtcOffsetIsZeroWhenTheLibraryFails) {
  ZoneScope zone("Europe/Berlin");
  // Far beyond any year the C library can express.
  EXPECT_EQ(LocalUtcOffsetAt(std::numeric_limits<std::time_t>::max()), 0.0L);
}

} // namespace
