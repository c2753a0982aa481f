/*
 * Converts offset and time-of-day texts into angles of the 24-hour circle and back, and steps
 * them. Each stepper reads its text into radians with its reader, adds or subtracts an amount
 * turned from hours into radians, and formats the sum with its writer, so wrapping and rounding
 * happen only in RadToOffsetText and RadToTimeText.
 */
#include "timeformats.h"

#include <cmath>
#include <cstdlib>
#include <regex>

#include "angleformats.h"
#include "formatsdetail.h"

using AngleFormats::Pi;
using FormatsDetail::Padded;
using FormatsDetail::RoundWhole;

namespace TimeFormats {

std::string RadToOffsetText(long double x) {
  const long double r = AngleFormats::ModTwoPi(x);
  std::int64_t total = 0;
  // Whole minutes at 720 per π radians: 5.5 hours are 5.5·π/12 radians, and ·720/π gives 330
  // minutes, shown as "05:30" after the sign.
  if (!RoundWhole(std::fabs(r) * 720.0L / Pi, total)) return "+00:00";
  // The sign is taken from the unreduced x, not from r.
  std::string text(1, x >= 0 ? '+' : '-');
  // A total that rounds to 1440 minutes shows its hours as 00 through the modulo.
  text += Padded((total / 60) % 24, 2) + ":" + Padded(total % 60, 2);
  return text;
}

std::string RadToTimeText(long double x) {
  const long double r = AngleFormats::NormalizeTwoPi(x);
  std::int64_t total = 0;
  // Whole seconds at 43200 per π radians; 86400, a full turn after rounding, shows "00:00:00".
  if (!RoundWhole(r * 43200.0L / Pi, total)) return "00:00:00";
  return Padded((total / 3600) % 24, 2) + ":" + Padded((total / 60) % 60, 2) + ":" + Padded(total % 60, 2);
}

long double HoursToRad(long double hours) { return (hours * 15.0L) * (Pi / 180.0L); }

} // namespace TimeFormats

namespace {

// Reads a text as an angle of the 24-hour circle, adds or subtracts |n|
// units of 1 / perHour hours (the sign of n is ignored, the most negative
// count included), and writes the sum as a text again.
std::string Step(std::string_view text, long double (*read)(std::string_view),
                 std::string (*write)(long double), std::int32_t n, long double perHour, bool add) {
  const long double a = read(text);
  // llabs works on n widened to long long, so the most negative int32 gives 2147483648 without
  // overflow; n = 90 with perHour 60 is 1.5 hours.
  const long double d = TimeFormats::HoursToRad(static_cast<long double>(std::llabs(n)) / perHour);
  return write(add ? a + d : a - d);
}

} // namespace

namespace TimeZone {

long double OffsetTextToRad(std::string_view text) {
  // Compiled once; regex_search takes the first match anywhere, so "UTC+05:30" reads as +5.5
  // hours.
  static const std::regex pattern("(\\+|-)([0-9]{2}):([0-9]{2})");
  std::smatch match;
  // The match refers into its subject, which must be a std::string that outlives it.
  const std::string subject(text);
  if (!std::regex_search(subject, match, pattern)) return 0.0L;
  const long double sign = match.str(1) == "-" ? -1.0L : 1.0L;
  const long double hours = std::stoi(match.str(2));
  const long double minutes = std::stoi(match.str(3));
  return (minutes / 60.0L + hours) * sign * Pi / 12.0L;
}

namespace {

std::string StepOffset(std::string_view text, std::int32_t n, long double perHour, bool add) {
  return Step(text, OffsetTextToRad, TimeFormats::RadToOffsetText, n, perHour, add);
}

} // namespace

std::string AddHours(std::string_view text, std::int32_t n) { return StepOffset(text, n, 1.0L, true); }
std::string SubHours(std::string_view text, std::int32_t n) { return StepOffset(text, n, 1.0L, false); }
std::string AddMinutes(std::string_view text, std::int32_t n) { return StepOffset(text, n, 60.0L, true); }
std::string SubMinutes(std::string_view text, std::int32_t n) { return StepOffset(text, n, 60.0L, false); }

} // namespace TimeZone

namespace ADTimeEdit {

long double TimeTextToRad(std::string_view text) {
  // The outer group is match 1, so hours, minutes and seconds are groups 2 to 4.
  static const std::regex pattern("(([0-9]{2}):([0-9]{2}):([0-9]{2}))");
  std::smatch match;
  const std::string subject(text);
  if (!std::regex_search(subject, match, pattern)) return 0.0L;
  const long double hours = std::stoi(match.str(2));
  const long double minutes = std::stoi(match.str(3));
  const long double seconds = std::stoi(match.str(4));
  // "18:00:00" gives 18·π/12 = 1.5π.
  return (minutes / 60.0L + hours + seconds / 3600.0L) * Pi / 12.0L;
}

namespace {

std::string StepTime(std::string_view text, std::int32_t n, long double perHour, bool add) {
  return Step(text, TimeTextToRad, TimeFormats::RadToTimeText, n, perHour, add);
}

} // namespace

std::string AddHours(std::string_view text, std::int32_t n) { return StepTime(text, n, 1.0L, true); }
std::string SubHours(std::string_view text, std::int32_t n) { return StepTime(text, n, 1.0L, false); }
std::string AddMinutes(std::string_view text, std::int32_t n) { return StepTime(text, n, 60.0L, true); }
std::string SubMinutes(std::string_view text, std::int32_t n) { return StepTime(text, n, 60.0L, false); }
std::string AddSeconds(std::string_view text, std::int32_t n) { return StepTime(text, n, 3600.0L, true); }
std::string SubSeconds(std::string_view text, std::int32_t n) { return StepTime(text, n, 3600.0L, false); }

} // namespace ADTimeEdit
