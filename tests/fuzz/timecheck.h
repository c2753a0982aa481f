#pragma once
// Checks shared by the offset and time-of-day targets.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "fuzzsupport.h"

namespace FuzzSupport {

// One of the two time text formats.
struct TimeTextFormat {
  long double (*read)(std::string_view);
  std::string (*write)(long double radians);
  // Whether the text is exactly one of the format's texts.
  bool (*wellFormed)(const std::string &text);
  // Such a text as the format writes it back.
  std::string (*canonical)(const std::string &text);
};

// A stepper of the format's texts: the text after n steps.
using TimeStepper = std::string (*)(std::string_view text, std::int32_t n);

// A text the format gives is well formed and reads back as itself.
inline void CheckStable(const TimeTextFormat &f, const std::string &shown) {
  FUZZ_CHECK(f.wellFormed(shown));
  FUZZ_CHECK_EQ(f.write(f.read(shown)), f.canonical(shown));
}

// Whatever the text, the value read is finite, its text is stable, and an
// exact text reads back unchanged; any value's text is stable, and so are
// the texts the steppers give.
inline void CheckTimeTexts(const TimeTextFormat &f, const std::string &text, long double value,
                           std::int32_t n, std::initializer_list<TimeStepper> steppers) {
  const long double x = f.read(text);
  FUZZ_CHECK(std::isfinite(x));
  const std::string shown = f.write(x);
  CheckStable(f, shown);
  if (f.wellFormed(text)) FUZZ_CHECK_EQ(shown, f.canonical(text));

  CheckStable(f, f.write(value));
  for (const TimeStepper step : steppers) CheckStable(f, step(text, n));
}

} // namespace FuzzSupport
