#pragma once
// The half turn and its parts in radians, as extended constants. The text
// formats use the same constants, so that an angle read or shown there is
// the angle the astronomy computes with.
#include "extended.h"

namespace DTPlanetaryClock {

inline constexpr Extended Pi = 3.1415926535897932384626L;
inline constexpr Extended HalfPi = 1.5707963267948966193L;
inline constexpr Extended ThreeHalfPi = 4.712388980384689858L;
inline constexpr Extended TwoPi = 6.283185307179586477L;

} // namespace DTPlanetaryClock
