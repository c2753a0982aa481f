// Angle texts: the degree and hour texts of any value are well formed (lead
// within a turn, minutes and seconds 00-59); the decimal-degree and
// decimal-second texts of the place lookup's replies give coordinate and
// offset texts that read back as themselves.
#include <cctype>
#include <cmath>
#include <string>

#include "angleformats.h"
#include "coordinatecheck.h"
#include "fuzzsupport.h"
#include "numberformat.h"
#include "timeformats.h"

using namespace FuzzSupport;

namespace {

// [-]lead, unit, mm, unit[, ss, unit] with lead at most maxLead.
bool IsLeadText(const std::string &text, const std::string &leadUnit, char minuteUnit, char secondUnit,
                bool withSeconds, long maxLead) {
  // An optional minus sign, then one to three lead digits whose value may not exceed maxLead.
  std::size_t i = text.size() && text[0] == '-' ? 1 : 0;
  long lead = 0;
  const std::size_t start = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
    lead = lead * 10 + (text[i++] - '0');
  // i == start means that no lead digit was found.
  if (i == start || i - start > 3 || lead > maxLead) return false;
  if (text.compare(i, leadUnit.size(), leadUnit) != 0) return false;
  i += leadUnit.size();
  // Reads two digits, the first at most '5' (so 00-59), followed by the unit character, and moves
  // past all three.
  auto twoDigits = [&](char unit) {
    if (i + 3 > text.size() || !std::isdigit(static_cast<unsigned char>(text[i])) ||
        !std::isdigit(static_cast<unsigned char>(text[i + 1])) || text[i] > '5' || text[i + 2] != unit)
      return false;
    i += 3;
    return true;
  };
  if (!twoDigits(minuteUnit)) return false;
  if (withSeconds && !twoDigits(secondUnit)) return false;
  // Nothing may follow the last unit.
  return i == text.size();
}

// Sign, two hour digits, a colon and minutes 00-59; the hours are not range-checked here.
bool IsOffsetText(const std::string &text) {
  return text.size() == 6 && (text[0] == '+' || text[0] == '-') && std::isdigit(text[1]) &&
         std::isdigit(text[2]) && text[3] == ':' && std::isdigit(text[4]) && text[4] <= '5' &&
         std::isdigit(text[5]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Input input(data, size);
  // The first bytes give a value for the formatters, and the rest is used as a reply text.
  const long double value = input.TakeLongDouble();
  const std::string text = input.TakeRest();

  const std::string degree = "\xC2\xB0";
  // Degree texts may lead with up to 360 and hour texts with up to 24.
  FUZZ_CHECK(IsLeadText(AngleFormats::FormatDegMin(value), degree, '\'', '"', false, 360));
  FUZZ_CHECK(IsLeadText(AngleFormats::FormatDegMinSec(value), degree, '\'', '"', true, 360));
  FUZZ_CHECK(IsLeadText(AngleFormats::FormatHourMin(value), "h", 'm', 's', false, 24));
  FUZZ_CHECK(IsLeadText(AngleFormats::FormatHourMinSec(value), "h", 'm', 's', true, 24));

  // The replies' decimal texts.
  const auto number = NumberFormat::TextToExtended(text, NumberFormat::ServiceDecimalSeparator);
  const std::string latitude = AngleFormats::DegreesTextToLatText(text);
  const std::string longitude = AngleFormats::DegreesTextToLngText(text);
  // An unreadable text must still give a well-formed coordinate text; a readable one is only
  // checked inside the coordinate's range.
  if (!number || std::fabs(*number) <= 90.0L) {
    FUZZ_CHECK(IsCoordinateText(latitude, 2, 'N', 'S', 90));
    // Compared with Canonical because a zero coordinate may carry the negative letter but reads
    // back with the positive one.
    FUZZ_CHECK_EQ(LatEdit::RadToLatText(LatEdit::LatTextToRad(latitude)), Canonical(latitude, 2, 'N'));
  }
  if (!number || std::fabs(*number) <= 180.0L) {
    FUZZ_CHECK(IsCoordinateText(longitude, 3, 'E', 'W', 180));
    FUZZ_CHECK_EQ(LngEdit::RadToLngText(LngEdit::LngTextToRad(longitude)), Canonical(longitude, 3, 'E'));
  }
  const std::string offset = AngleFormats::SecondsTextToOffsetText(text);
  // An unreadable reply gives "00:00" without a sign.
  if (!number) {
    FUZZ_CHECK_EQ(offset, std::string("00:00"));
  } else if (std::fabs(*number) < 86370.0L) { // below "24:00" after rounding
    FUZZ_CHECK(IsOffsetText(offset));
    // Small negative seconds round to "-00:00", which reads back as "+00:00".
    const std::string canonical = offset == "-00:00" ? "+00:00" : offset;
    FUZZ_CHECK_EQ(TimeFormats::RadToOffsetText(TimeZone::OffsetTextToRad(offset)), canonical);
  }
  return 0;
}
