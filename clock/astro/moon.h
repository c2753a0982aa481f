#pragma once
// New Moons and the lunar phase.
#include "extended.h"

namespace DTPlanetaryClock {

Extended LunationNumber(int Year, int Month, int Day);
// Julian day (UT) of the new Moon number k.
Extended NewMoon(Extended k);
// Julian day (dynamical time) of the new Moon number k, before the Delta T step.
Extended NewMoonTD(Extended k);

// The phase step: the new Moons before and after JD_UT (the civil date gives
// the first estimate). Phase is the elapsed fraction of the lunation;
// PhaseValid is false when the two new Moons coincide.
struct LunarPhase {
  Extended Previous = 0.0L;
  Extended Next = 0.0L;
  Extended Phase = 0.0L;
  bool PhaseValid = false;
};
LunarPhase MoonPhaseAt(Extended JD_UT, int Year, int Month, int Day);

} // namespace DTPlanetaryClock
