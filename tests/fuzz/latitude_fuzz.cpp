// Latitude texts: whatever the text, the value read is a latitude, its text
// reads back as itself, and an exact latitude text reads back unchanged;
// any value's text (through radians and through decimal degrees) is a
// well-formed text that reads back as itself.
#include "angleformats.h"
#include "coordinatecheck.h"
#include "fuzzsupport.h"

using namespace FuzzSupport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Input input(data, size);
  const long double value = input.TakeLongDouble();
  const std::string text(reinterpret_cast<const char *>(data), size);

  CheckCoordinateTexts({LatEdit::LatTextToRad, LatEdit::RadToLatText, AngleFormats::DegreesToLatText, 2, 'N',
                        'S', 90, AngleFormats::HalfPi},
                       text, value);
  return 0;
}
