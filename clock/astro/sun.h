#pragma once
// The Sun's apparent place, obliquity, nutation, sidereal time, and the
// day's sunrise, transit and sunset; the system's offset from UT.
#include "extended.h"
#include <ctime>

namespace DTPlanetaryClock {

Extended MeanObliquity(Extended T);
void Nutation(Extended T, Extended &DeltaPsi, Extended &DeltaEpsilon);
Extended TrueObliquity(Extended T);
Extended ApparentSiderealTime(Extended JD);
// Returns the apparent ecliptic longitude; right ascension and declination
// through the out parameters. JD is in dynamical time.
Extended SunApparentPosition(Extended JD, Extended &RightAscension, Extended &Declination);
// JD in UT (only its date counts); Longitude and Latitude in radians, Zone in
// days east of UT. Times are angles of local civil time (2*pi per day).
void SunRiseTransitSet(Extended JD, Extended Longitude, Extended Latitude, Extended Zone,
                       Extended &Rise, Extended &Transit, Extended &Set, bool &Valid);

// Offset of the local zone from UT, in days east positive, at the given
// instant (the C library's view of the zone in TZ).
Extended LocalUtcOffsetAt(std::time_t instant);
// The same at the current instant.
Extended LocalUtcOffset();

} // namespace DTPlanetaryClock
