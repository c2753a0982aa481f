#include "angleformats.h"

#include <cmath>
#include <cstdint>
#include <regex>
#include <string>

#include "formatsdetail.h"
#include "numberformat.h"

using FormatsDetail::Padded;
using FormatsDetail::RoundWhole;
using FormatsDetail::Trimmed;

namespace AngleFormats {

namespace {

const char *const DegreeSign = "\xC2\xB0";

// The degree and hour texts: the lead (degrees or hours), minutes and, for
// the second texts, seconds of |ModTwoPi(x)|, with "-" for a negative x.
std::string FormatLeadMinSec(long double x, bool hours, bool withSeconds) {
  const long double t = ModTwoPi(x);
  const long double value = hours ? RadToHours(std::fabs(t)) : std::fabs(t) * RadToDeg;
  bool negative = x < 0;
  std::int64_t total = 0;
  if (!RoundWhole(value * (withSeconds ? 3600.0L : 60.0L), total)) {
    total = 0;
    negative = false;
  }

  std::int64_t lead = 0, minutes = 0, seconds = 0;
  if (withSeconds) {
    lead = total / 3600;
    minutes = (total / 60) % 60;
    seconds = total % 60;
  } else {
    lead = total / 60;
    minutes = total % 60;
  }
  std::string text = negative ? "-" : "";
  text += std::to_string(lead);
  text += hours ? "h" : DegreeSign;
  text += Padded(minutes, 2);
  text += hours ? "m" : "'";
  if (withSeconds) {
    text += Padded(seconds, 2);
    text += hours ? "s" : "\"";
  }
  return text;
}

// Degrees, letter, minutes and seconds of whole arc seconds.
std::string CoordinateText(std::int64_t total, char letter, std::size_t degreeDigits) {
  return Padded(total / 3600, degreeDigits) + letter + Padded((total / 60) % 60, 2) + "'" +
         Padded(total % 60, 2) + "\"";
}

// Latitude or longitude text of decimal degrees; the degrees within one turn.
std::string DegreesToCoordinateText(long double degrees, char positive, char negative,
                                    std::size_t degreeDigits) {
  char letter = degrees >= 0 ? positive : negative;
  std::int64_t total = 0;
  if (!RoundWhole(std::fabs(degrees) * 3600.0L, total)) {
    total = 0;
    letter = positive;
  }
  return CoordinateText(total % (360 * 3600), letter, degreeDigits);
}

} // namespace

std::string FormatDegMin(long double x) { return FormatLeadMinSec(x, false, false); }
std::string FormatDegMinSec(long double x) { return FormatLeadMinSec(x, false, true); }
std::string FormatHourMin(long double x) { return FormatLeadMinSec(x, true, false); }
std::string FormatHourMinSec(long double x) { return FormatLeadMinSec(x, true, true); }
std::string RadToHourMinSec(long double x) { return FormatHourMinSec(x); }

std::string JoinLatLng(std::string_view latitude, std::string_view longitude) {
  std::string text(Trimmed(latitude));
  text += ',';
  text += Trimmed(longitude);
  return text;
}

std::string SecondsToOffsetText(long double seconds) {
  std::int64_t minutes = 0;
  if (!RoundWhole(std::fabs(seconds) / 60.0L, minutes)) return "+00:00";
  std::string text(1, seconds < 0 ? '-' : '+');
  text += Padded(minutes / 60, 2) + ":" + Padded(minutes % 60, 2);
  return text;
}

std::string SecondsTextToOffsetText(std::string_view seconds) {
  const auto value = NumberFormat::TextToExtended(seconds, NumberFormat::ServiceDecimalSeparator);
  return value ? SecondsToOffsetText(*value) : "00:00";
}

std::string DegreesToLatText(long double degrees) { return DegreesToCoordinateText(degrees, 'N', 'S', 2); }

std::string DegreesToLngText(long double degrees) { return DegreesToCoordinateText(degrees, 'E', 'W', 3); }

std::string DegreesTextToLatText(std::string_view degrees) {
  const auto value = NumberFormat::TextToExtended(degrees, NumberFormat::ServiceDecimalSeparator);
  return value ? DegreesToLatText(*value) : "00N00'00\"";
}

std::string DegreesTextToLngText(std::string_view degrees) {
  const auto value = NumberFormat::TextToExtended(degrees, NumberFormat::ServiceDecimalSeparator);
  return value ? DegreesToLngText(*value) : "000E00'00\"";
}

} // namespace AngleFormats

namespace {

using AngleFormats::CoordinateText;
using AngleFormats::DegToRad;
using AngleFormats::ModTwoPi;
using AngleFormats::Pi;
using AngleFormats::RadToDeg;
using AngleFormats::TwoPi;

// Radians of the first coordinate text that the pattern finds in the text
// (groups 2 to 5: degrees, letter, minutes, seconds), negative for the
// letter given; 0 without one.
long double CoordinateRadians(std::string_view text, const std::regex &pattern, char negative) {
  std::smatch match;
  const std::string subject(text);
  if (!std::regex_search(subject, match, pattern)) return 0.0L;
  const long double sign = match.str(3) == std::string(1, negative) ? -1.0L : 1.0L;
  const long double degrees = std::stoi(match.str(2));
  const long double minutes = std::stoi(match.str(4));
  const long double seconds = std::stoi(match.str(5));
  return (minutes / 60.0L + degrees + seconds / 3600.0L) * sign * DegToRad;
}

} // namespace

namespace LatEdit {

long double NormalizeLatitude(long double x) {
  const long double t = ModTwoPi(x);
  const long double a = std::fabs(t);
  if (a < AngleFormats::HalfPi) return t;
  if (a < AngleFormats::ThreeHalfPi) return t >= 0 ? t - Pi : t + Pi;
  return t >= 0 ? t - TwoPi : t + TwoPi;
}

std::string RadToLatText(long double x) {
  const long double t = NormalizeLatitude(x);
  std::int64_t total = 0;
  if (!RoundWhole(std::fabs(t) * RadToDeg * 3600.0L, total)) return "00N00'00\"";
  bool south = t < 0;
  if (total == 90 * 3600) {
    // A pole: the one nearest to x on the circle, whichever side of it x
    // lies (the fold alone would flip the letter at the pole itself).
    const long double u = ModTwoPi(x);
    south = std::fabs(u) < Pi ? u < 0 : u > 0;
  }
  return CoordinateText(total, south ? 'S' : 'N', 2);
}

long double LatTextToRad(std::string_view text) {
  static const std::regex pattern("(([0-8][0-9]|90(?=[NS]00'00\"))([NS])([0-5][0-9])'([0-5][0-9])\")");
  return CoordinateRadians(text, pattern, 'S');
}

} // namespace LatEdit

namespace LngEdit {

long double NormalizeLongitude(long double x) {
  const long double t = ModTwoPi(x);
  if (std::fabs(t) < Pi) return t;
  return t < 0 ? t + TwoPi : t - TwoPi;
}

std::string RadToLngText(long double x) {
  const long double t = NormalizeLongitude(x);
  std::int64_t total = 0;
  if (!RoundWhole(std::fabs(t) * RadToDeg * 3600.0L, total)) return "000E00'00\"";
  bool west = t < 0;
  if (total == 180 * 3600) west = ModTwoPi(x) < 0; // the antimeridian keeps the sign of x
  return CoordinateText(total, west ? 'W' : 'E', 3);
}

long double LngTextToRad(std::string_view text) {
  static const std::regex pattern(
      "((0[0-9]{2}|1[0-7][0-9]|180(?=[EW]00'00\"))([EW])([0-5][0-9])'([0-5][0-9])\")");
  return CoordinateRadians(text, pattern, 'W');
}

namespace {

// Not the astronomy's LongitudeToZodiacText, although the seconds text looks
// the same: that one counts arc seconds as x · 180 / π · 3600, this one as
// x · (180 / π) · 3600 like every text here, and a longitude within a few
// ulps of half an arc second rounds to different seconds in the two.
std::string FormatZodiac(long double x, bool withSeconds) {
  const long double unit = withSeconds ? 3600.0L : 60.0L;
  const std::int64_t turn = withSeconds ? 360 * 3600 : 360 * 60;
  std::int64_t total = 0;
  if (!RoundWhole(NormalizeTwoPi(x) * RadToDeg * unit, total)) total = 0;
  total %= turn; // a value that rounds to a full turn is 0° Aries
  const std::int64_t degrees = withSeconds ? total / 3600 : total / 60;
  std::string text = Padded(degrees % 30, 2);
  text += ZodiacAbbreviations[static_cast<std::size_t>(degrees / 30)];
  if (withSeconds) {
    text += Padded((total / 60) % 60, 2) + "'" + Padded(total % 60, 2) + "\"";
  } else {
    text += Padded(total % 60, 2) + "'";
  }
  return text;
}

} // namespace

std::string FormatZodiacMin(long double x) { return FormatZodiac(x, false); }
std::string FormatZodiacMinSec(long double x) { return FormatZodiac(x, true); }

} // namespace LngEdit
