// Time-of-day texts: whatever the text, the value read is finite, its text
// is a well-formed time of day that reads back as itself, an exact time of
// day reads back unchanged, and the steppers give texts that read back as
// themselves.
#include <cctype>
#include <string>

#include "fuzzsupport.h"
#include "timecheck.h"
#include "timeformats.h"

using namespace FuzzSupport;

namespace {

bool IsTimeText(const std::string &text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return (text[0] - '0') * 10 + (text[1] - '0') < 24 && text[3] <= '5' && text[6] <= '5';
}

// An exact time of day is written back as it stands.
std::string AsItStands(const std::string &text) { return text; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Input input(data, size);
  const std::int32_t n = input.Take<std::int32_t>();
  const long double value = input.TakeLongDouble();
  const std::string text(reinterpret_cast<const char *>(data), size);

  CheckTimeTexts({ADTimeEdit::TimeTextToRad, TimeFormats::RadToTimeText, IsTimeText, AsItStands}, text, value,
                 n,
                 {ADTimeEdit::AddHours, ADTimeEdit::SubHours, ADTimeEdit::AddMinutes, ADTimeEdit::SubMinutes,
                  ADTimeEdit::AddSeconds, ADTimeEdit::SubSeconds});
  return 0;
}
