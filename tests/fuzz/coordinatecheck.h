#pragma once
// Checks shared by the latitude and longitude targets.
#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace FuzzSupport {

// Whether the text is exactly a coordinate text of `degreeDigits` degree
// digits with one of the two letters, minutes and seconds 00-59, and degrees
// at most `maxDegrees` (that value only with zero minutes and seconds).
inline bool IsCoordinateText(std::string_view text, std::size_t degreeDigits, char positive,
                             char negative, int maxDegrees)
{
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
  if (!digits(0, d, degrees) || (text[d] != positive && text[d] != negative) ||
      !digits(d + 1, 2, minutes) || text[d + 3] != '\'' || !digits(d + 4, 2, seconds) ||
      text[d + 6] != '"')
    return false;
  if (minutes > 59 || seconds > 59 || degrees > maxDegrees) return false;
  return degrees < maxDegrees || (minutes == 0 && seconds == 0);
}

// The text as the formatter shows it: a zero coordinate has the positive
// letter.
inline std::string Canonical(std::string text, std::size_t degreeDigits, char positive)
{
  bool zero = true;
  for (char c : text)
    if (c >= '1' && c <= '9') zero = false;
  if (zero) text[degreeDigits] = positive;
  return text;
}

} // namespace FuzzSupport
