// Latitude texts: whatever the text, the value read is a latitude, its text
// reads back as itself, and an exact latitude text reads back unchanged;
// any value's text (through radians and through decimal degrees) is a
// well-formed text that reads back as itself.
#include <cmath>

#include "angleformats.h"
#include "coordinatecheck.h"
#include "fuzzsupport.h"

using namespace FuzzSupport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
  Input input(data, size);
  const long double value = input.TakeLongDouble();
  const std::string text(reinterpret_cast<const char *>(data), size);

  const long double x = LatEdit::LatTextToRad(text);
  FUZZ_CHECK(std::isfinite(x));
  FUZZ_CHECK(std::fabs(x) <= AngleFormats::HalfPi * (1.0L + 1e-15L));
  const std::string shown = LatEdit::RadToLatText(x);
  FUZZ_CHECK(IsCoordinateText(shown, 2, 'N', 'S', 90));
  FUZZ_CHECK_EQ(LatEdit::RadToLatText(LatEdit::LatTextToRad(shown)), shown);
  if (IsCoordinateText(text, 2, 'N', 'S', 90))
    FUZZ_CHECK_EQ(shown, Canonical(text, 2, 'N'));

  const std::string fromValue = LatEdit::RadToLatText(value);
  FUZZ_CHECK(IsCoordinateText(fromValue, 2, 'N', 'S', 90));
  // A value within half a second of the equator may show "00S00'00"", which
  // reads back as zero.
  FUZZ_CHECK_EQ(LatEdit::RadToLatText(LatEdit::LatTextToRad(fromValue)), Canonical(fromValue, 2, 'N'));

  // Decimal degrees (the place lookup's replies) within the latitudes.
  if (std::isfinite(value) && std::fabs(value) <= 90.0L) {
    const std::string fromDegrees = AngleFormats::DegreesToLatText(value);
    FUZZ_CHECK(IsCoordinateText(fromDegrees, 2, 'N', 'S', 90));
    FUZZ_CHECK_EQ(LatEdit::RadToLatText(LatEdit::LatTextToRad(fromDegrees)),
                  Canonical(fromDegrees, 2, 'N'));
  }
  return 0;
}
