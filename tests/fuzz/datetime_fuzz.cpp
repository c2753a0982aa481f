// Era date-time texts: whatever the text, the Julian day read is finite and
// within the served range, its text reads back as the same Julian day, and
// an exact era text of a real calendar date reads back unchanged; any Julian
// day of the served range has a text that reads back as itself.
#include <cctype>
#include <cmath>
#include <string>

#include "datetimecalendar.h"
#include "fuzzsupport.h"

using namespace FuzzSupport;

namespace {

// Julian days of AD 3999-11-30 00:00:00 (a text that does not parse) and
// of the first and last instants the texts can show.
const long double NoDate = DateTimeEdit::DateTimeToJulianDay(3999, 11, 30, 0, 0, 0);
const long double First = DateTimeEdit::DateTimeToJulianDay(-2998, 1, 1, 0, 0, 0);
const long double Last = DateTimeEdit::DateTimeToJulianDay(3000, 1, 1, 0, 0, 0);

int Number(const std::string &text, std::size_t at, std::size_t n) {
  int value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "AD 2000-01-01 12:00:00" of a date that the calendar has (years 1-2999 of
// either era, not 1582-10-05 to 1582-10-14).
bool IsRealDateText(const std::string &text) {
  if (text.size() != 22 || (text.compare(0, 3, "AD ") != 0 && text.compare(0, 3, "BC ") != 0) ||
      text[7] != '-' || text[10] != '-' || text[13] != ' ' || text[16] != ':' || text[19] != ':')
    return false;
  const int era = Number(text, 3, 4), month = Number(text, 8, 2), day = Number(text, 11, 2);
  const int hour = Number(text, 14, 2), minute = Number(text, 17, 2), second = Number(text, 20, 2);
  if (era < 1 || era > 2999 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59)
    return false;
  const int year = text[0] == 'A' ? era : 1 - era;
  if (year == 1582 && month == 10 && day >= 5 && day <= 14) return false;
  return day <= DateTimeEdit::CalcDaysInMonth(year, month) + (year == 1582 && month == 10 ? 10 : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Input input(data, size);
  const long double value = input.TakeLongDouble();
  const std::string text(reinterpret_cast<const char *>(data), size);

  const long double jd = DateTimeEdit::TextToJulianDay(text);
  FUZZ_CHECK(std::isfinite(jd));
  if (jd != NoDate) {
    FUZZ_CHECK(jd >= First && jd <= Last);
    const std::string shown = DateTimeEdit::JulianDayToText(jd);
    FUZZ_CHECK(IsRealDateText(shown));
    FUZZ_CHECK_EQ(DateTimeEdit::TextToJulianDay(shown), jd);
  }
  if (IsRealDateText(text)) FUZZ_CHECK_EQ(DateTimeEdit::JulianDayToText(jd), text);

  // Any instant of the texts' range, in whole seconds as the edits hold it.
  if (std::isfinite(value)) {
    const long double instant = First + std::fabs(std::fmod(value, Last - First - 1.0L));
    const std::string shown = DateTimeEdit::JulianDayToText(instant);
    if (IsRealDateText(shown))
      FUZZ_CHECK_EQ(DateTimeEdit::JulianDayToText(DateTimeEdit::TextToJulianDay(shown)), shown);
  }
  return 0;
}
