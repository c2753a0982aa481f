#pragma once
// The Sun's apparent place, obliquity, nutation, sidereal time, and the
// day's sunrise, transit and sunset; the system's offset from UT.
#include <ctime>
#include "extended.h"

namespace DTPlanetaryClock {

Extended MeanObliquity(Extended T);
void Nutation(Extended T, Extended &DeltaPsi, Extended &DeltaEpsilon);
Extended TrueObliquity(Extended T);
Extended ApparentSiderealTime(Extended JD);
// Returns the apparent ecliptic longitude; right ascension and declination
// through the out parameters. JD is in dynamical time.
Extended SunApparentPosition(Extended JD, Extended &RightAscension, Extended &Declination);
// The apparent ecliptic longitude alone (the same value, without the
// nutation series the equatorial place needs).
Extended SunApparentLongitude(Extended JD);
// JD in UT (only its date counts); Longitude and Latitude in radians, Zone in
// days east of UT. Times are angles of local civil time (2*pi per day).
// Valid is false (and the times 0) on a polar day or night, and also for
// input that is no place or offset on Earth: a value that is not finite, a
// latitude beyond a pole, a longitude beyond a full turn, an offset beyond a
// day, or a search that ends without a finite time.
void SunRiseTransitSet(Extended JD, Extended Longitude, Extended Latitude, Extended Zone, Extended &Rise,
                       Extended &Transit, Extended &Set, bool &Valid);

// Offset of the local zone from UT, in days east positive, at the given
// instant (the C library's view of the zone in TZ).
Extended LocalUtcOffsetAt(std::time_t instant);
// The same at the current instant.
Extended LocalUtcOffset();

} // namespace DTPlanetaryClock
