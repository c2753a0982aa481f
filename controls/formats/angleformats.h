#pragma once
// Texts of angles and geographic coordinates.
//
// Angles are long double radians (2π per turn; for times of day and hour
// angles 2π per 24 hours), latitudes north and longitudes east positive.
// Texts are 8-bit strings; the degree sign is its UTF-8 bytes C2 B0.
//
//   latitude text      41N54'00"    degrees (2 digits), N/S, minutes ', seconds "
//   longitude text     012E30'00"   degrees (3 digits), E/W, minutes ', seconds "
//   zodiac texts       15Ar30'  15Ar30'00"
//   degree texts       -0°30'  45°30'00"
//   hour texts         5h12m  -6h00m00s
//
// Every routine is a pure function; none throws. A value that is not finite,
// or too large to be counted in whole seconds, gives the zero text of the
// format.
//
// The namespaces LatEdit and LngEdit name the routines that the latitude and
// longitude edits use; the shared ones are the same functions as in
// AngleFormats.
#include <array>
#include <string>
#include <string_view>

#include "clock/astro/angles.h"
#include "clock/astro/planets.h"
#include "clock/astro/timebase.h"

namespace AngleFormats {

// The astronomy's constants: an angle that a text shows or reads is the
// angle the clock computes with.
using DTPlanetaryClock::HalfPi;
using DTPlanetaryClock::Pi;
using DTPlanetaryClock::ThreeHalfPi;
using DTPlanetaryClock::TwoPi;
// Degrees to radians and back, formed in extended precision. The texts
// multiply by these factors, (x · (π / 180)), where the astronomy computes
// x · π / 180; the two round differently, so each keeps its own.
inline constexpr long double DegToRad = Pi / 180.0L;
inline constexpr long double RadToDeg = 180.0L / Pi;

inline constexpr std::array<std::string_view, 12> ZodiacNames = {
    "Aries", "Taurus",   "Gemini",      "Cancer",    "Leo",      "Virgo",
    "Libra", "Scorpius", "Saggitarius", "Capricorn", "Aquarius", "Pisces"};
// One for each 30 degrees counted from 0.
using DTPlanetaryClock::ZodiacAbbreviations;

// Frac(x / 2π) · 2π: the remainder modulo a turn with the sign of x.
using DTPlanetaryClock::ModTwoPi;
// ModTwoPi(x), plus 2π when that is negative.
inline long double NormalizeTwoPi(long double x) { return DTPlanetaryClock::NormalizeAngle(x); }
// ModTwoPi(x) · 24 / 2π: signed hours of the 24-hour circle.
inline long double RadToHours(long double x) { return DTPlanetaryClock::AngleToHours(x); }

// Degree, degree-minute-second, hour-minute and hours-minutes-seconds texts
// of ModTwoPi(x); "-" in front when x itself is negative.
std::string FormatDegMin(long double x);
std::string FormatDegMinSec(long double x);
std::string FormatHourMin(long double x);
std::string FormatHourMinSec(long double x);
// The hours-minutes-seconds text of an angle of the 24-hour circle (the
// timetable's start times).
std::string RadToHourMinSec(long double x);

// The two coordinate texts, trimmed of blanks and control characters,
// joined by ",": "41.9,12.5".
std::string JoinLatLng(std::string_view latitude, std::string_view longitude);

// Offset text "+05:30" of an offset in seconds (sign of the seconds, hours
// not reduced to a day).
std::string SecondsToOffsetText(long double seconds);
// The same from the decimal text of a web-service reply (full stop as the
// separator); "00:00" when the text is no number.
std::string SecondsTextToOffsetText(std::string_view seconds);

// Latitude and longitude texts of decimal degrees, unfolded, the letter
// following the sign of the degrees, the degrees reduced modulo 360 after
// rounding.
std::string DegreesToLatText(long double degrees);
std::string DegreesToLngText(long double degrees);
// The same from the decimal text of a web-service reply (full stop as the
// separator); the zero text when the text is no number.
std::string DegreesTextToLatText(std::string_view degrees);
std::string DegreesTextToLngText(std::string_view degrees);

} // namespace AngleFormats

// The angle routines that both coordinate edits offer.
namespace AngleFormats::EditRoutines {

using AngleFormats::FormatDegMin;
using AngleFormats::FormatDegMinSec;
using AngleFormats::FormatHourMin;
using AngleFormats::FormatHourMinSec;
using AngleFormats::ModTwoPi;
using AngleFormats::NormalizeTwoPi;
using AngleFormats::RadToHours;

} // namespace AngleFormats::EditRoutines

namespace LatEdit {

using namespace AngleFormats::EditRoutines;

// ModTwoPi(x) folded into [−π/2, π/2] by a shift of half a turn (not a
// reflection at the pole): 100° gives −80°, 260° gives 80°, and +π/2
// exactly gives −π/2.
long double NormalizeLatitude(long double x);

// The latitude text of NormalizeLatitude(x), whole arc seconds. At a pole
// the letter is that of the pole nearest to x, so that "90N00'00"" and
// "90S00'00"" read back as the value they show.
std::string RadToLatText(long double x);

// Radians of a latitude text found anywhere in the text (degrees 00 to 89,
// or exactly the pole texts 90N00'00" and 90S00'00"); 0 without one.
long double LatTextToRad(std::string_view text);

} // namespace LatEdit

namespace LngEdit {

using namespace AngleFormats::EditRoutines;
using AngleFormats::ZodiacAbbreviations;

// ModTwoPi(x) folded into [−π, π]: +π gives −π and −π gives +π.
long double NormalizeLongitude(long double x);

// The longitude text of NormalizeLongitude(x), whole arc seconds. At the
// antimeridian the letter follows the sign of ModTwoPi(x), so that
// "180E00'00"" and "180W00'00"" read back as the value they show.
std::string RadToLngText(long double x);

// Radians of a longitude text found anywhere in the text (degrees 000 to
// 179, or exactly 180E00'00" and 180W00'00"); 0 without one.
long double LngTextToRad(std::string_view text);

// Zodiac texts of NormalizeTwoPi(x): degrees within the sign, the sign's
// abbreviation, minutes (and seconds). A value that rounds to a full turn
// is 0° Aries.
std::string FormatZodiacMin(long double x);
std::string FormatZodiacMinSec(long double x);

} // namespace LngEdit
