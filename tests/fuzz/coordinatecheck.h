#pragma once
// Checks shared by the latitude and longitude targets.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "fuzzsupport.h"

namespace FuzzSupport {

// Whether the text is exactly a coordinate text of `degreeDigits` degree
// digits with one of the two letters, minutes and seconds 00-59, and degrees
// at most `maxDegrees` (that value only with zero minutes and seconds).
inline bool IsCoordinateText(std::string_view text, std::size_t degreeDigits, char positive, char negative,
                             int maxDegrees) {
  if (text.size() != degreeDigits + 7) return false;
  auto digits = [&](std::size_t at, std::size_t n, int &value) {
    value = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
      value = value * 10 + (text[i] - '0');
    }
    return true;
  };
  int degrees = 0, minutes = 0, seconds = 0;
  const std::size_t d = degreeDigits;
  if (!digits(0, d, degrees) || (text[d] != positive && text[d] != negative) || !digits(d + 1, 2, minutes) ||
      text[d + 3] != '\'' || !digits(d + 4, 2, seconds) || text[d + 6] != '"')
    return false;
  if (minutes > 59 || seconds > 59 || degrees > maxDegrees) return false;
  return degrees < maxDegrees || (minutes == 0 && seconds == 0);
}

// The text as the formatter shows it: a zero coordinate has the positive
// letter.
inline std::string Canonical(std::string text, std::size_t degreeDigits, char positive) {
  bool zero = true;
  for (char c : text)
    if (c >= '1' && c <= '9') zero = false;
  if (zero) text[degreeDigits] = positive;
  return text;
}

// One of the two coordinate text formats.
struct CoordinateFormat {
  long double (*read)(std::string_view);
  std::string (*write)(long double radians);
  std::string (*fromDegrees)(long double degrees);
  std::size_t degreeDigits;
  char positive, negative;
  int maxDegrees;
  long double maxRadians;
};

// Whatever the text, the value read is within the coordinate's range, its
// text reads back as itself, and an exact text reads back unchanged; any
// value's text (through radians and through decimal degrees) is a
// well-formed text that reads back as itself.
inline void CheckCoordinateTexts(const CoordinateFormat &f, const std::string &text, long double value) {
  auto wellFormed = [&](const std::string &t) {
    return IsCoordinateText(t, f.degreeDigits, f.positive, f.negative, f.maxDegrees);
  };
  auto canonical = [&](const std::string &t) { return Canonical(t, f.degreeDigits, f.positive); };

  const long double x = f.read(text);
  FUZZ_CHECK(std::isfinite(x));
  FUZZ_CHECK(std::fabs(x) <= f.maxRadians * (1.0L + 1e-15L));
  const std::string shown = f.write(x);
  FUZZ_CHECK(wellFormed(shown));
  FUZZ_CHECK_EQ(f.write(f.read(shown)), shown);
  if (wellFormed(text)) FUZZ_CHECK_EQ(shown, canonical(text));

  const std::string fromValue = f.write(value);
  FUZZ_CHECK(wellFormed(fromValue));
  // A value within half a second of zero may show the negative letter
  // ("00S00'00""), which reads back as zero.
  FUZZ_CHECK_EQ(f.write(f.read(fromValue)), canonical(fromValue));

  // Decimal degrees (the place lookup's replies) within the range.
  if (std::isfinite(value) && std::fabs(value) <= static_cast<long double>(f.maxDegrees)) {
    const std::string fromDegrees = f.fromDegrees(value);
    FUZZ_CHECK(wellFormed(fromDegrees));
    FUZZ_CHECK_EQ(f.write(f.read(fromDegrees)), canonical(fromDegrees));
  }
}

} // namespace FuzzSupport
