// Longitude texts: whatever the text, the value read is a longitude, its
// text reads back as itself, and an exact longitude text reads back
// unchanged; any value's text (through radians and through decimal degrees)
// is a well-formed text that reads back as itself; the zodiac texts of any
// value stay within their ranges.
#include <cctype>
#include <string>

#include "angleformats.h"
#include "coordinatecheck.h"
#include "fuzzsupport.h"

using namespace FuzzSupport;

namespace {

// "15Ar30'" or "15Ar30'00"": degrees 00-29, a sign's abbreviation, minutes
// (and seconds) 00-59.
bool IsZodiacText(const std::string &text, bool withSeconds) {
  if (text.size() != (withSeconds ? 10u : 7u)) return false;
  auto twoDigits = [&](std::size_t at, int limit) {
    return std::isdigit(static_cast<unsigned char>(text[at])) &&
           std::isdigit(static_cast<unsigned char>(text[at + 1])) &&
           (text[at] - '0') * 10 + (text[at + 1] - '0') < limit;
  };
  bool sign = false;
  for (const auto &abbreviation : LngEdit::ZodiacAbbreviations)
    if (text.compare(2, 2, std::string(abbreviation)) == 0) sign = true;
  if (!sign || !twoDigits(0, 30) || !twoDigits(4, 60) || text[6] != '\'') return false;
  return !withSeconds || (twoDigits(7, 60) && text[9] == '"');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Input input(data, size);
  const long double value = input.TakeLongDouble();
  const std::string text(reinterpret_cast<const char *>(data), size);

  CheckCoordinateTexts({LngEdit::LngTextToRad, LngEdit::RadToLngText, AngleFormats::DegreesToLngText, 3, 'E',
                        'W', 180, AngleFormats::Pi},
                       text, value);

  FUZZ_CHECK(IsZodiacText(LngEdit::FormatZodiacMin(value), false));
  FUZZ_CHECK(IsZodiacText(LngEdit::FormatZodiacMinSec(value), true));
  return 0;
}
