#pragma once
// The timetable of a date at a place, free of any window: the civil start of
// each of the 24 temporal hours with its ruler, and the 15 planetary periods
// of one hour.
//
// Hours are counted from solar midnight (transit plus twelve hours): hours 0
// to 5 run from solar midnight to sunrise, 6 to 11 from sunrise to transit,
// 12 to 17 from transit to sunset and 18 to 23 from sunset to the next solar
// midnight. Each quarter is cut into six equal hours, each hour into fifteen
// equal periods. Angles are local civil times of day (2π per day).
#include "clock/astro/extended.h"

#include <array>
#include <string>

namespace Timetable {

inline constexpr int HourCount = 24;
inline constexpr int PeriodCount = 15;

struct HourRow {
  int Ruler = 0;         // planet number 1..7
  std::string StartText; // CivilStartText of Start
  Extended Start = 0.0L; // not reduced: may lie below 0 or pass 2π
  Extended Step = 0.0L;  // length of one period of the hour (a fifteenth)
};

struct Hours {
  int Year = 0, Month = 0, Day = 0;
  int WeekDay = 0;    // 1 Sunday .. 7 Saturday
  bool Valid = false; // the Sun rises and sets; Rows are empty otherwise
  Extended Sunrise = 0.0L, Transit = 0.0L, Sunset = 0.0L, SolarMidnight = 0.0L;
  std::array<HourRow, HourCount> Rows{};
};

struct PeriodRow {
  int Ruler = 0;         // planet number 1..7
  std::string StartText; // CivilStartText of the start
};
using Periods = std::array<PeriodRow, PeriodCount>;

// The hours-minutes-seconds text of the time of day on which a start falls:
// the angle reduced into the day, so "0h00m00s" to "23h59m59s" (a start
// before the date's midnight counts back from the next, one after it
// forward from midnight; the last half second of a day shows "0h00m00s").
std::string CivilStartText(Extended Start);

// The offset from UT in days, east positive, that the timetable uses: the
// system's when the clock follows the system's zone, otherwise the clock's
// own zone (hours).
Extended OffsetDays(bool SystemTimeZone, Extended SystemOffsetDays, Extended TimeZoneHours);

// The 24 hours of a civil date at a place (degrees, north and east
// positive) with an offset from UT in days. As in the clock, the Sun's
// events are those of the UT date of the date's local midnight, which east
// of Greenwich is the day before.
Hours ComputeHours(int Year, int Month, int Day, Extended LatitudeDeg, Extended LongitudeDeg,
                   Extended OffsetDays);

// The 15 periods of hour Hour (0..23) of a date, starting at Start, one
// Step apart.
Periods ComputePeriods(int Year, int Month, int Day, int Hour, Extended Start, Extended Step);

} // namespace Timetable
