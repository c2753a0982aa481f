#pragma once
// Conversions from extended numbers to integers that never leave the
// integer's range: the astronomy may meet non-finite or absurd values when a
// place, an offset or a date read from a settings file is out of all reason,
// and a float-to-integer conversion out of range is undefined behaviour.
#include <climits>
#include <cmath>
#include "angles.h"
#include "extended.h"

namespace DTPlanetaryClock::detail {

// Integer part toward zero, clamped to the int range; NaN gives 0.
inline int TruncToInt(Extended x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0L) return INT_MAX;
  if (x <= -2147483648.0L) return INT_MIN;
  return static_cast<int>(x); // truncates toward zero
}

// Nearest integer with ties to even, clamped to the int range; NaN gives 0.
inline int RoundToInt(Extended x) {
  if (std::isnan(x)) return 0;
  const Extended r = std::nearbyint(x); // default rounding: ties to even
  if (r >= 2147483647.0L) return INT_MAX;
  if (r <= -2147483648.0L) return INT_MIN;
  return static_cast<int>(r);
}

// Nearest integer with ties to even as a 64-bit value, clamped; NaN gives 0.
inline long long RoundToInt64(Extended x) {
  if (std::isnan(x)) return 0;
  const Extended r = std::nearbyint(x);
  if (r >= 9223372036854775807.0L) return LLONG_MAX;
  if (r <= -9223372036854775808.0L) return LLONG_MIN;
  return static_cast<long long>(r);
}

// frac(x) = x - trunc(x), keeping the sign of x.
inline Extended Frac(Extended x) { return x - std::trunc(x); }

// Degrees to radians: x * pi / 180.
inline Extended Rad(Extended x) { return x * Pi / 180.0L; }

// Remainder of a 64-bit division that always lies in [0, n).
inline long long PositiveMod(long long a, long long n) {
  long long r = a % n;
  return r < 0 ? r + n : r;
}

} // namespace DTPlanetaryClock::detail
