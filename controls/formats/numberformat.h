#pragma once
// Decimal numbers in texts.
//
// Texts that the user sees or that are persisted use the decimal separator
// of the user's locale; numbers in the replies of the web map services are
// always written with a full stop. Both are read straight into long double,
// never through double.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace NumberFormat {

// The separator of the web services' numbers.
inline constexpr char ServiceDecimalSeparator = '.';

// The decimal separator of the user's locale (the environment's LC_NUMERIC,
// read once), or of the replacement source set below.
char DecimalSeparator();

// Replaces the source of DecimalSeparator(), for tests; an empty function
// restores the locale's separator.
void SetDecimalSeparatorSource(std::function<char()> source);

// Reads a decimal number: optional blanks, an optional sign, digits with at
// most one decimal separator (at least one digit), an optional exponent
// ("e" or "E", optional sign, digits), optional blanks. Thousands separators
// are refused, and so is a full stop when the separator is another
// character. No value for anything else, and none for a number beyond the
// range of long double.
std::optional<long double> TextToExtended(std::string_view text, char separator);

// The same with the locale's separator.
std::optional<long double> TextToExtended(std::string_view text);

// The number with exactly `decimals` decimals (at least one integer digit),
// rounded to the nearest with ties to even, the separator given; no minus
// sign when it rounds to zero. Empty text for a value that is not finite.
std::string FormatFixed(long double value, int decimals, char separator);

// The shortest fixed-point text (no exponent) that reads back as the same
// long double, with the separator given. Empty text for a value that is not
// finite.
std::string FormatShortest(long double value, char separator);

} // namespace NumberFormat
