#pragma once
// The offset text "+05:30" and the time-of-day text "12:00:00", their
// parsers and steppers, and the clock's era date-time texts.
//
// Both texts stand for angles of the 24-hour circle (2π per day; offsets
// east of Greenwich positive). Texts that do not parse give the angle 0.
//
// TimeFormats holds the display texts; TimeZone the offset edit's reader and
// steppers; ADTimeEdit the time-of-day edit's reader and steppers.
#include <cstdint>
#include <string>
#include <string_view>

#include "datetimecalendar.h"

namespace TimeFormats {

// Offset text of an angle: the sign of x, then hours (reduced modulo 24)
// and minutes of |ModTwoPi(x)| in whole minutes. "+00:00" for a value that
// is not finite.
std::string RadToOffsetText(long double x);

// Time-of-day text of NormalizeTwoPi(x) in whole seconds, hours modulo 24.
// "00:00:00" for a value that is not finite.
std::string RadToTimeText(long double x);

// (hours · 15) · (π / 180).
long double HoursToRad(long double hours);

using DateTimeEdit::JulianDayToDateTime;
using DateTimeEdit::JulianDayToText;

} // namespace TimeFormats

namespace TimeZone {

// The first "+hh:mm" or "-hh:mm" found anywhere in the text, as an angle
// (no range check: "+99:99" is 100.65 hours); 0 without one.
long double OffsetTextToRad(std::string_view text);

using DateTimeEdit::OverwriteChars;
using TimeFormats::HoursToRad;

// Read the offset text, add or subtract |n| hours or minutes (the sign of n
// is ignored), and format again: the result wraps at 24 hours and keeps the
// sign of the sum.
std::string AddHours(std::string_view text, std::int32_t n);
std::string SubHours(std::string_view text, std::int32_t n);
std::string AddMinutes(std::string_view text, std::int32_t n);
std::string SubMinutes(std::string_view text, std::int32_t n);

} // namespace TimeZone

namespace ADTimeEdit {

// The first "hh:mm:ss" found anywhere in the text, as an angle (no range
// check: "24:00:00" is a full turn); 0 without one.
long double TimeTextToRad(std::string_view text);

using TimeFormats::HoursToRad;

// Read the time-of-day text, add or subtract |n| hours, minutes or seconds
// (the sign of n is ignored), and format again: wraps through midnight.
std::string AddHours(std::string_view text, std::int32_t n);
std::string SubHours(std::string_view text, std::int32_t n);
std::string AddMinutes(std::string_view text, std::int32_t n);
std::string SubMinutes(std::string_view text, std::int32_t n);
std::string AddSeconds(std::string_view text, std::int32_t n);
std::string SubSeconds(std::string_view text, std::int32_t n);

} // namespace ADTimeEdit
