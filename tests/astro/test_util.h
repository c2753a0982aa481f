#pragma once
#include "clock/astro/extended.h"
#include "clock/astro/timebase.h"

namespace astro_test {

using DTPlanetaryClock::Pi;
inline Extended Rad(Extended deg) { return deg * Pi / 180.0L; }
inline Extended Deg(Extended rad) { return rad * 180.0L / Pi; }
// Seconds of the day of a time-of-day angle.
inline Extended Seconds(Extended angle) { return angle * 86400.0L / DTPlanetaryClock::TwoPi; }
inline Extended Hms(int h, int m, int s) { return h * 3600.0L + m * 60.0L + s; }

} // namespace astro_test
