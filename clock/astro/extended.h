#pragma once
// Extended precision as the clock's astronomy needs it: the 80-bit x87
// format with a 64-bit significand.
#include <limits>

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the astronomy needs long double with a 64-bit significand");
