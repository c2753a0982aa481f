#pragma once
// Small routines shared by the text formats (private to this library).
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace FormatsDetail {

// Rounds to the nearest whole number, ties to even. False for a value that
// is not finite or too large for the texts' integer arithmetic; the caller
// then shows its zero text. (The astronomy's RoundToInt64 clamps such a
// value instead, which would show a text of the clamped number.)
inline bool RoundWhole(long double value, std::int64_t &whole) {
  if (!std::isfinite(value) || std::fabs(value) >= 0x1p62L) return false;
  whole = static_cast<std::int64_t>(std::nearbyint(value));
  return true;
}

// The integer part toward zero; the caller keeps the value within range.
inline std::int64_t Trunc(long double value) { return static_cast<std::int64_t>(value); }

// The number in decimal, "0" put in front until it has at least `width`
// characters.
inline std::string Padded(std::int64_t value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// The text without leading and trailing blanks and control characters
// (codes 0 to 32).
inline std::string_view Trimmed(std::string_view text) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

} // namespace FormatsDetail
