#pragma once
// Calendar arithmetic on Julian days and the era date-time text
// "AD 2000-01-01 12:00:00".
//
// Julian days are long double day counts beginning at noon (2451545.0 is
// 2000-01-01 12:00:00). Years are astronomical (0 is 1 BC, −1 is 2 BC). The
// Julian calendar runs up to 1582-10-04, the Gregorian from 1582-10-15. The
// routines serve Julian days from BC 2999-01-01 to AD 3999-11-30.
//
// Routines that take a date-time accept components outside their ordinary
// ranges (month 0, day 0 or 32, hour 24, minute or second −1 or 60) and
// carry them into the neighbouring units.
#include <cstdint>
#include <string>
#include <string_view>

namespace DateTimeEdit {

// The Julian day of a date-time (Julian calendar up to 1582-10-14 23:59:59,
// so 1582-10-05 to 1582-10-14 land ten days later).
long double DateTimeToJulianDay(std::int32_t Year, std::int32_t Month, std::int32_t Day, std::int32_t Hour,
                                std::int32_t Minute, std::int32_t Second);

// The calendar date and the time of day in whole seconds. The last half
// second of a day carries into 00:00:00 of the next date. A value that is
// not finite, or beyond ±1e11 days, is taken as Julian day 0.
void JulianDayToDateTime(long double JD, std::int32_t &Year, std::int32_t &Month, std::int32_t &Day,
                         std::int32_t &Hour, std::int32_t &Minute, std::int32_t &Second);

// (JD − 2440587.5) · 86400: seconds since 1970-01-01 00:00:00, not rounded.
long double JulianDayToUnixTime(long double JD);

// Julian rule below 1583 (0, −4 and 1500 are leap years), Gregorian from then.
bool IsLeapYear(std::int32_t Year);
// True from 1582-10-05 on.
bool IsGregorianDate(std::int32_t Year, std::int32_t Month, std::int32_t Day);
// 1 for 1 January; 1582-10-15 is day 278.
std::int32_t CalcDayOfYear(std::int32_t Year, std::int32_t Month, std::int32_t Day);
// 365 or 366, and 355 for 1582.
std::int32_t CalcDaysInYear(std::int32_t Year);
// By month modulo 12; October 1582 has 21 days.
std::int32_t CalcDaysInMonth(std::int32_t Year, std::int32_t Month);
// 1 Sunday, 2 Monday, … 7 Saturday, of the date on which the Julian day falls.
std::int32_t CalcWeekDay(long double JD);

// The era date-time text of a Julian day: "AD" for years from 1, "BC" with
// the year number 1 − Year otherwise; years of at least four digits.
std::string JulianDayToText(long double JD);
// The Julian day of the first era date-time text found in the text (years
// 0001 to 2999 in either era, months 01-12, days 01-31, 00:00:00-23:59:59);
// without one the Julian day of AD 3999-11-30 00:00:00.
long double TextToJulianDay(std::string_view text);

long double MinReal(long double a, long double b);
long double MaxReal(long double a, long double b);
std::int32_t MinInt(std::int32_t a, std::int32_t b);

// A copy of `text` whose `count` characters from position `pos` (counting
// from 1) are replaced by the first `count` characters of `source`;
// positions outside the text, and characters beyond the source, are not
// written; a count below 1 changes nothing.
std::string OverwriteChars(std::string_view text, int pos, int count, std::string_view source);

} // namespace DateTimeEdit
