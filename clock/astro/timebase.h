#pragma once
// Calendar and time base of the clock: Julian days, Julian centuries, Delta T
// and the angle routines of the 24-hour circle. Pure functions.
#include "angles.h"
#include "extended.h"

namespace DTPlanetaryClock {

// Julian calendar up to 1582-10-14 23:59:59 (so 1582-10-05 to 1582-10-14
// land ten days later), Gregorian from then.
Extended JulianDay(int Year, int Month, int Day, int Hour, int Minute, int Second);
// The calendar date of the whole Julian day number Z (the day that begins at
// midnight Z - 0.5): year, month and day of the month, whole numbers.
// Julian calendar before Z = 2299161 (1582-10-15), Gregorian from then.
void DateOfDayNumber(Extended Z, Extended &Year, Extended &Month, Extended &Day);
// The time of day is rounded to whole seconds; an instant less than half a
// second before midnight gives 00:00:00 of the next date. Components that
// would not fit an int (absurd Julian days) are clamped.
void JulianDayToDate(Extended JD, int &Year, int &Month, int &Day, int &Hour, int &Minute, int &Second);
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
