// Offset texts: whatever the text, the value read is finite, its text is a
// well-formed offset text that reads back as itself, an exact offset text of
// less than a day reads back unchanged, and the steppers give texts that
// read back as themselves.
#include <cctype>
#include <cmath>
#include <string>

#include "fuzzsupport.h"
#include "timeformats.h"

using namespace FuzzSupport;

namespace {

bool IsOffsetText(const std::string &text)
{
  auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(text[i])) != 0; };
  return text.size() == 6 && (text[0] == '+' || text[0] == '-') && digit(1) && digit(2) &&
         text[3] == ':' && digit(4) && text[4] <= '5' && digit(5) &&
         (text[1] - '0') * 10 + (text[2] - '0') < 24;
}

std::string Canonical(const std::string &text) { return text == "-00:00" ? "+00:00" : text; }

void CheckStable(const std::string &shown)
{
  FUZZ_CHECK(IsOffsetText(shown));
  FUZZ_CHECK_EQ(TimeFormats::RadToOffsetText(TimeZone::OffsetTextToRad(shown)), Canonical(shown));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  Input input(data, size);
  const std::int32_t n = input.Take<std::int32_t>();
  const long double value = input.TakeLongDouble();
  const std::string text(reinterpret_cast<const char *>(data), size);

  const long double x = TimeZone::OffsetTextToRad(text);
  FUZZ_CHECK(std::isfinite(x));
  const std::string shown = TimeFormats::RadToOffsetText(x);
  CheckStable(shown);
  if (IsOffsetText(text)) FUZZ_CHECK_EQ(shown, Canonical(text));

  CheckStable(TimeFormats::RadToOffsetText(value));
  CheckStable(TimeZone::AddHours(text, n));
  CheckStable(TimeZone::SubHours(text, n));
  CheckStable(TimeZone::AddMinutes(text, n));
  CheckStable(TimeZone::SubMinutes(text, n));
  return 0;
}
