/*
 * Reads and writes decimal numbers as long double with a chosen separator. The separator comes
 * from a replaceable source guarded by a mutex, or else from the user's locale, read once. Reading
 * checks the form by hand and copies it with a full stop for from_chars; writing uses to_chars in
 * fixed notation and puts the separator back.
 */
#include "numberformat.h"

#include "formatsdetail.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <locale>
#include <mutex>
#include <string>

namespace NumberFormat {
namespace {

// The lambda runs once, on the first call, so a later change of the environment's locale is not
// seen; std::locale("") throws when the environment names a locale that is not installed.
char LocaleSeparator() {
  static const char separator = [] {
    try {
      const std::locale user("");
      return std::use_facet<std::numpunct<char>>(user).decimal_point();
    } catch (const std::exception &) {
      // The environment names a locale that is not installed: fall back to
      // the C library's current one.
      const std::lconv *conv = std::localeconv();
      if (conv && conv->decimal_point && conv->decimal_point[0] != '\0') return conv->decimal_point[0];
      return '.';
    }
  }();
  return separator;
}

std::mutex sourceMutex;
std::function<char()> &Source() {
  static std::function<char()> source;
  return source;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

char DecimalSeparator() {
  // The source is copied under the lock and called after it is released, so a source that itself
  // calls SetDecimalSeparatorSource does not deadlock, and a replacement leaves the running copy
  // alone.
  std::function<char()> source;
  {
    const std::lock_guard lock(sourceMutex);
    source = Source();
  }
  return source ? source() : LocaleSeparator();
}

void SetDecimalSeparatorSource(std::function<char()> source) {
  const std::lock_guard lock(sourceMutex);
  Source() = std::move(source);
}

std::optional<long double> TextToExtended(std::string_view text, char separator) {
  text = FormatsDetail::Trimmed(text);
  // With a comma as separator, "1.5" gets no value rather than being read as 15 or as 1.5.
  if (separator != '.' && text.find('.') != std::string_view::npos) return std::nullopt;

  // Check the form and copy it with a full stop for the separator.
  std::string number;
  number.reserve(text.size());
  std::size_t i = 0;
  // A plus sign is dropped from the copy; from_chars accepts none.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) {
    number += text[i++];
    ++digits;
  }
  if (i < text.size() && text[i] == separator) {
    number += '.';
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      number += text[i++];
      ++digits;
    }
  }
  // Digits on both sides of the separator count together, so "5," and ",5" pass, but a lone sign
  // or separator does not.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    number += 'e';
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    std::size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
      number += text[i++];
      ++exponentDigits;
    }
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;

  long double value = 0.0L;
  const char *first = number.data();
  const char *last = first + number.size();
  const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  // from_chars reports result_out_of_range for a number beyond long double, such as "1e99999"; the
  // end check refuses a copy read only in part.
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

namespace {

// to_chars in fixed notation (with a precision when one is given), the full
// stop replaced by the separator.
std::string FixedText(long double value, std::optional<int> decimals, char separator) {
  if (!std::isfinite(value)) return {};
  // The largest long double has 4933 integer digits, the shortest text of
  // the smallest one 4951 decimals.
  std::string text(10000 + static_cast<std::size_t>(decimals.value_or(0)), '\0');
  char *first = text.data();
  char *last = first + text.size();
  const auto result = decimals ? std::to_chars(first, last, value, std::chars_format::fixed, *decimals)
                               : std::to_chars(first, last, value, std::chars_format::fixed);
  if (result.ec != std::errc()) return {};
  text.resize(static_cast<std::size_t>(result.ptr - first));
  // A negative value that rounds to zero, e.g. −0.004 with two decimals giving "-0.00", loses its
  // minus.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  for (char &c : text)
    if (c == '.') c = separator;
  return text;
}

} // namespace

std::string FormatFixed(long double value, int decimals, char separator) {
  // Decimals are clamped into 0..100; the buffer in FixedText grows by the count, so the clamp
  // also bounds its size.
  return FixedText(value, decimals < 0 ? 0 : decimals > 100 ? 100 : decimals, separator);
}

std::string FormatShortest(long double value, char separator) {
  return FixedText(value, std::nullopt, separator);
}

std::optional<long double> TextToExtended(std::string_view text) {
  return TextToExtended(text, DecimalSeparator());
}

} // namespace NumberFormat
