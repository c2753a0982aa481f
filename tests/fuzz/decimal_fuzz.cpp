// The decimal reader: a value read is finite; with a comma as the separator
// no text with a full stop reads (no group separators); the shortest exact
// text of a value read reads back as the same value, with either separator.
#include <cmath>
#include <cstdio>
#include <string>

#include "fuzzsupport.h"
#include "numberformat.h"

using namespace FuzzSupport;

namespace {

// A text of x with 21 significant digits (enough for every long double) and
// the given separator.
std::string Exact(long double x, char separator) {
  char text[64];
  std::snprintf(text, sizeof text, "%.20Le", x);
  std::string s(text);
  for (char &c : s)
    if (c == '.') c = separator;
  return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Input input(data, size);
  const char separator = input.Take<char>();
  const std::string text = input.TakeRest();

  for (const char sep : {'.', ',', separator}) {
    const auto value = NumberFormat::TextToExtended(text, sep);
    if (!value) continue;
    FUZZ_CHECK(std::isfinite(*value));
    if (sep != '.') FUZZ_CHECK(text.find('.') == std::string::npos);
    for (const char other : {'.', ','}) {
      const auto back = NumberFormat::TextToExtended(Exact(*value, other), other);
      FUZZ_CHECK(back.has_value());
      FUZZ_CHECK_EQ(*back, *value);
    }
  }
  return 0;
}
