#pragma once
// Calendar and time base of the clock: Julian days, Julian centuries, Delta T
// and the angle routines of the 24-hour circle. Pure functions.
#include "extended.h"

namespace DTPlanetaryClock {

// Full turn, quarter turns (the extended constants).
inline constexpr Extended TwoPi = 6.283185307179586477L;
inline constexpr Extended HalfPi = 1.5707963267948966193L;
inline constexpr Extended ThreeHalfPi = 4.712388980384689858L;

Extended JulianDay(int Year, int Month, int Day, int Hour, int Minute, int Second);
// The time of day is rounded to whole seconds; an instant less than half a
// second before midnight gives 00:00:00 of the next date. Components that
// would not fit an int (absurd Julian days) are clamped.
void JulianDayToDate(Extended JD, int &Year, int &Month, int &Day, int &Hour,
                     int &Minute, int &Second);
Extended JulianCenturies(Extended JD);
int DeltaT(int Year, int Month, int Day);
int DeltaTAt(Extended JD);

Extended ModTwoPi(Extended x);
Extended NormalizeAngle(Extended x);
Extended AngleToHours(Extended x);
Extended AngularDistance(Extended a, Extended b);
bool IsAfter(Extended a, Extended b);
bool IsBetween(Extended x, Extended a, Extended b);
// x - floor(x), in [0, 1).
Extended PositiveFrac(Extended x);
void AngleToTime(Extended x, int &Hour, int &Minute, int &Second);

} // namespace DTPlanetaryClock
