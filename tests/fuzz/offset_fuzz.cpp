// Offset texts: whatever the text, the value read is finite, its text is a
// well-formed offset text that reads back as itself, an exact offset text of
// less than a day reads back unchanged, and the steppers give texts that
// read back as themselves.
#include <cctype>
#include <string>

#include "fuzzsupport.h"
#include "timecheck.h"
#include "timeformats.h"

using namespace FuzzSupport;

namespace {

bool IsOffsetText(const std::string &text) {
  auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(text[i])) != 0; };
  return text.size() == 6 && (text[0] == '+' || text[0] == '-') && digit(1) && digit(2) && text[3] == ':' &&
         digit(4) && text[4] <= '5' && digit(5) && (text[1] - '0') * 10 + (text[2] - '0') < 24;
}

std::string Canonical(const std::string &text) { return text == "-00:00" ? "+00:00" : text; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Input input(data, size);
  const std::int32_t n = input.Take<std::int32_t>();
  const long double value = input.TakeLongDouble();
  const std::string text(reinterpret_cast<const char *>(data), size);

  CheckTimeTexts({TimeZone::OffsetTextToRad, TimeFormats::RadToOffsetText, IsOffsetText, Canonical}, text,
                 value, n,
                 {TimeZone::AddHours, TimeZone::SubHours, TimeZone::AddMinutes, TimeZone::SubMinutes});
  return 0;
}
