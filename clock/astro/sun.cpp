// The Sun's apparent place and the day's rise, transit and set (the
// low-accuracy solar coordinates and a rise/transit/set search refined by
// iteration on the Sun's position), and the system's offset from UT.
#include "sun.h"
#include "numeric.h"
#include "timebase.h"

#include <cmath>
#include <ctime>

namespace DTPlanetaryClock {

using detail::Rad;

Extended MeanObliquity(Extended T) {
  const Extended U = T / 100.0L;
  const Extended S =
      U *
      (-4680.93L +
       U * (-1.55L + U * (1999.25L +
                          U * (-51.38L +
                               U * (-249.67L +
                                    U * (-39.05L + U * (7.12L + U * (27.87L + U * (5.79L + U * 2.45L)))))))));
  return Rad(S / 3600.0L + 23.4392911111111L);
}

void Nutation(Extended T, Extended &DeltaPsi, Extended &DeltaEpsilon) {
  const Extended Omega =
      Rad(125.04452L + T * (-1934.136261L + T * (0.0020708L + T * 0.00000222222222222222L)));
  const Extended L = Rad(280.4665L + 36000.7698L * T);
  const Extended Lm = Rad(218.3165L + 481267.8813L * T);
  DeltaPsi = Rad((-17.2L * std::sin(Omega) - 1.32L * std::sin(2.0L * L) - 0.23L * std::sin(2.0L * Lm) +
                  0.21L * std::sin(2.0L * Omega)) /
                 3600.0L);
  DeltaEpsilon = Rad((0.57L * std::cos(2.0L * L) + 9.2L * std::cos(Omega) + 0.1L * std::cos(2.0L * Lm) -
                      0.09L * std::cos(2.0L * Omega)) /
                     3600.0L);
}

Extended TrueObliquity(Extended T) {
  Extended dpsi, deps;
  Nutation(T, dpsi, deps);
  return MeanObliquity(T) + deps;
}

Extended ApparentSiderealTime(Extended JD) {
  const Extended T = JulianCenturies(JD);
  Extended dpsi, deps;
  Nutation(T, dpsi, deps);
  const Extended eps = MeanObliquity(T) + deps;
  const Extended theta0 =
      Rad(280.46061837L + 360.98564736629L * (JD - 2451545.0L) + (T * T) * (0.000387933L - T / 38710000.0L));
  // Not reduced again after the nutation term.
  return NormalizeAngle(theta0) + dpsi * std::cos(eps);
}

Extended SunApparentLongitude(Extended JD) {
  const Extended T = JulianCenturies(JD);
  const Extended L0 = Rad(280.46645L + T * (36000.76983L + T * 0.0003032L));
  const Extended M = Rad(357.5291L + T * (35999.0503L - T * (0.0001559L + T * 0.00000048L)));
  const Extended C = Rad(std::sin(M) * (1.9146L - T * (0.004817L + T * 0.000014L)) +
                         (0.019993L - 0.000101L * T) * std::sin(2.0L * M) + 0.00029L * std::sin(3.0L * M));
  const Extended Theta = L0 + C;
  const Extended Omega = Rad(125.04L - 1934.136L * T);
  return NormalizeAngle(Theta - Rad(0.00569L + 0.00478L * std::sin(Omega)));
}

Extended SunApparentPosition(Extended JD, Extended &RightAscension, Extended &Declination) {
  const Extended lambda = SunApparentLongitude(JD);
  const Extended eps = TrueObliquity(JulianCenturies(JD));
  RightAscension = NormalizeAngle(std::atan2(std::cos(eps) * std::sin(lambda), std::cos(lambda)));
  Declination = std::asin(std::sin(eps) * std::sin(lambda));
  return lambda;
}

namespace {

// Sine of the standard altitude -50' (test for rising) and the altitude
// itself in radians (correction of rise and set): two constants that differ
// in their last digits.
constexpr Extended SinStandardAltitude = -0.014543897651656569L;
constexpr Extended StandardAltitude = -0.01454441043336L;
// 360.985647 degrees in radians: sidereal turn per day.
constexpr Extended SiderealRate = 6.30038809259L;
constexpr int MaxPasses = 11;
constexpr Extended Tolerance = 0.0001L;

// Limits beyond which a place or an offset is no place on Earth: such input
// (a damaged settings file) gives no sunrise rather than garbage.
constexpr Extended MaxLatitude = HalfPi + 1e-12L;
constexpr Extended MaxLongitude = TwoPi + 1e-12L;
constexpr Extended MaxZone = 1.0L; // days

} // namespace

namespace {

struct RiseTransitSet {
  Extended Rise = 0.0L, Transit = 0.0L, Set = 0.0L;
  bool Valid = false;
};

// The events of the UT date Year-Month-Day: everything below depends on the
// date, the place and the offset alone.
RiseTransitSet EventsOfDate(int Year, int Month, int Day, Extended L, Extended phi, Extended Zone) {
  RiseTransitSet r;
  const Extended JD0 = JulianDay(Year, Month, Day, 0, 0, 0);
  const Extended dT = static_cast<Extended>(DeltaTAt(JD0)) / 86400.0L;

  const Extended Theta0 = ApparentSiderealTime(JD0);
  Extended alpha, delta;
  SunApparentPosition(JD0 + dT, alpha, delta);

  const Extended sinPhi = std::sin(phi);
  const Extended cosPhi = std::cos(phi);
  const Extended c = (SinStandardAltitude - sinPhi * std::sin(delta)) / (cosPhi * std::cos(delta));
  if (!(std::fabs(c) <= 1.0L)) return r; // polar day or night (or no number at all)
  const Extended H0 = std::acos(c);

  Extended m0 = PositiveFrac(NormalizeAngle(alpha - L - Theta0) / TwoPi);
  Extended m1 = PositiveFrac(m0 - H0 / TwoPi);
  while (m1 > m0) m1 = m1 - 1.0L;
  Extended m2 = PositiveFrac(m0 + H0 / TwoPi);
  while (m2 < m0) m2 = m2 + 1.0L;

  // Transit: the hour angle brought into [-pi, pi].
  for (int pass = 0; pass < MaxPasses; ++pass) {
    SunApparentPosition(JD0 + dT + m0, alpha, delta);
    const Extended theta = NormalizeAngle(Theta0 + SiderealRate * m0);
    Extended H = theta + L - alpha;
    while (H > Pi) H = H - TwoPi;
    while (H < -Pi) H = H + TwoPi;
    const Extended dm = -H / TwoPi;
    m0 = m0 + dm;
    if (!(std::fabs(dm) >= Tolerance)) break;
  }

  // Rise and set, each with its own pass count.
  auto refine = [&](Extended m) {
    for (int pass = 0; pass < MaxPasses; ++pass) {
      Extended a, d;
      SunApparentPosition(JD0 + dT + m, a, d);
      const Extended theta = NormalizeAngle(Theta0 + SiderealRate * m);
      const Extended H = theta + L - a;
      const Extended h = std::asin(sinPhi * std::sin(d) + cosPhi * std::cos(d) * std::cos(H));
      const Extended dm = (h - StandardAltitude) / (TwoPi * std::cos(d) * cosPhi * std::sin(H));
      m = m + dm;
      if (!(std::fabs(dm) >= Tolerance)) break;
    }
    return m;
  };
  m1 = refine(m1);
  m2 = refine(m2);

  // A search that ran away (a sine of the hour angle of zero near the polar
  // circle) leaves no number: treat the day as one without rise and set.
  if (!std::isfinite(m0) || !std::isfinite(m1) || !std::isfinite(m2)) return r;

  // Local civil time.
  m0 = PositiveFrac(m0 + Zone);
  m1 = PositiveFrac(m1 + Zone);
  while (m1 > m0) m1 = m1 - 1.0L;
  m2 = PositiveFrac(m2 + Zone);
  while (m2 < m0) m2 = m2 + 1.0L;

  r.Transit = TwoPi * m0;
  r.Rise = TwoPi * m1;
  r.Set = TwoPi * m2;
  r.Valid = true;
  return r;
}

// The same number, sign of zero included (the inputs here are finite).
bool Same(Extended a, Extended b) { return a == b && std::signbit(a) == std::signbit(b); }

// The clock asks for the events of the same date, place and offset every
// second: the last answer is kept, keyed by exactly the inputs it came from.
struct LastEvents {
  bool known = false;
  int Year = 0, Month = 0, Day = 0;
  Extended L = 0.0L, phi = 0.0L, Zone = 0.0L;
  RiseTransitSet events;
};

} // namespace

void SunRiseTransitSet(Extended JD, Extended Longitude, Extended Latitude, Extended Zone, Extended &Rise,
                       Extended &Transit, Extended &Set, bool &Valid) {
  Rise = 0.0L;
  Transit = 0.0L;
  Set = 0.0L;
  Valid = false;
  if (!std::isfinite(JD) || !std::isfinite(Longitude) || !std::isfinite(Latitude) || !std::isfinite(Zone) ||
      std::fabs(Latitude) > MaxLatitude || std::fabs(Longitude) > MaxLongitude || std::fabs(Zone) > MaxZone)
    return;

  int Year, Month, Day, Hour, Minute, Second;
  JulianDayToDate(JD, Year, Month, Day, Hour, Minute, Second);

  thread_local LastEvents last;
  if (!(last.known && last.Year == Year && last.Month == Month && last.Day == Day &&
        Same(last.L, Longitude) && Same(last.phi, Latitude) && Same(last.Zone, Zone))) {
    last.events = EventsOfDate(Year, Month, Day, Longitude, Latitude, Zone);
    last.Year = Year;
    last.Month = Month;
    last.Day = Day;
    last.L = Longitude;
    last.phi = Latitude;
    last.Zone = Zone;
    last.known = true;
  }
  Rise = last.events.Rise;
  Transit = last.events.Transit;
  Set = last.events.Set;
  Valid = last.events.Valid;
}

Extended LocalUtcOffsetAt(std::time_t instant) {
  std::tm local{};
  if (localtime_r(&instant, &local) == nullptr) return 0.0L;
  return static_cast<Extended>(local.tm_gmtoff) / 86400.0L;
}

Extended LocalUtcOffset() { return LocalUtcOffsetAt(std::time(nullptr)); }

} // namespace DTPlanetaryClock
