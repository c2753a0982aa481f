// The timetable of a date: temporal hours and planetary periods.
#include "app/timetable.h"

#include "angleformats.h"
#include "clock/astro/angles.h"
#include "clock/astro/apparent.h"
#include "clock/astro/numeric.h"
#include "clock/astro/planets.h"
#include "clock/astro/sun.h"
#include "clock/astro/timebase.h"

#include <cstddef>

namespace Timetable {

using namespace DTPlanetaryClock;

namespace {

int Planet(int ChaldeanIndex) { return ChaldeanOrder[static_cast<std::size_t>(ChaldeanIndex)]; }

} // namespace

std::string CivilStartText(Extended Start) {
  const std::string text = AngleFormats::RadToHourMinSec(AngleFormats::NormalizeTwoPi(Start));
  // Within half a second below a full turn the seconds round up to it.
  return text == "24h00m00s" ? "0h00m00s" : text;
}

Extended OffsetDays(bool SystemTimeZone, Extended SystemOffsetDays, Extended TimeZoneHours) {
  return SystemTimeZone ? SystemOffsetDays : TimeZoneHours / 24.0L;
}

Hours ComputeHours(int Year, int Month, int Day, Extended LatitudeDeg, Extended LongitudeDeg,
                   Extended OffsetDays) {
  Hours h;
  h.Year = Year;
  h.Month = Month;
  h.Day = Day;

  // The date's local midnight in UT.
  const Extended JD = JulianDay(Year, Month, Day, 0, 0, 0) - OffsetDays;
  Extended R = 0.0L, T = 0.0L, S = 0.0L;
  bool V = false;
  SunRiseTransitSet(JD, detail::Rad(LongitudeDeg), detail::Rad(LatitudeDeg), OffsetDays, R, T, S, V);
  const Extended M = NormalizeAngle(T + Pi);
  h.Sunrise = R;
  h.Transit = T;
  h.Sunset = S;
  h.SolarMidnight = M;
  h.WeekDay = WeekDayOfDate(Year, Month, Day);
  h.Valid = V;
  if (!V) return h;

  for (int hour = 0; hour < HourCount; ++hour)
    h.Rows[static_cast<std::size_t>(hour)].Ruler = Planet(WeekDayHourRulerIndex(h.WeekDay, hour));

  // Midnight to sunrise, sunrise to transit, transit to sunset, sunset to
  // midnight: each quarter has its own step.
  const Extended starts[4] = {M, R, T, S};
  const Extended arcs[4] = {AngularDistance(R, M), AngularDistance(T, R), AngularDistance(S, T),
                            AngularDistance(M, S)};
  for (int q = 0; q < 4; ++q) {
    const Extended step = arcs[q] / 6.0L;
    for (int k = 0; k < 6; ++k) {
      HourRow &row = h.Rows[static_cast<std::size_t>(q * 6 + k)];
      row.Start = starts[q] + static_cast<Extended>(k) * step;
      row.StartText = CivilStartText(row.Start);
      row.Step = step / 15.0L;
    }
  }
  return h;
}

Periods ComputePeriods(int Year, int Month, int Day, int Hour, Extended Start, Extended Step) {
  Periods periods;
  for (int p = 1; p <= PeriodCount; ++p) {
    PeriodRow &row = periods[static_cast<std::size_t>(p - 1)];
    row.Ruler = Planet(PeriodRulerIndex(Year, Month, Day, Hour, 4 * (p - 1)));
    row.StartText = CivilStartText(Start + static_cast<Extended>(p - 1) * Step);
  }
  return periods;
}

} // namespace Timetable
