// Angle, coordinate, zodiac and offset texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "angleformats.h"

namespace {

using AngleFormats::DegToRad;
using AngleFormats::HalfPi;
using AngleFormats::Pi;
using AngleFormats::ThreeHalfPi;
using AngleFormats::TwoPi;

using Formatter = std::function<std::string(long double)>;

// Converts degrees to radians through DegToRad; for example, Deg(90) is HalfPi up to rounding.
long double Deg(long double degrees) { return degrees * DegToRad; }
// Converts arc seconds to radians at 3600 arc seconds to the degree, so ArcSec(1) is one 3600th of
// Deg(1).
long double ArcSec(long double seconds) { return seconds / 3600.0L * DegToRad; }

// One expected text for one argument, checked against each formatter in routines; the routine's
// index there names the module in failure messages.
struct TextCase {
  const char *what;
  std::vector<Formatter> routines; // every module that carries the routine
  long double argument;
  std::string expected;
};

// Runs every routine of every case, with a trace that names the case and the module index so a
// failure shows which module differs; EXPECT_EQ lets the remaining cases run after a failure.
void RunTextCases(const std::vector<TextCase> &cases) {
  for (const TextCase &c : cases) {
    for (std::size_t i = 0; i < c.routines.size(); ++i) {
      SCOPED_TRACE(std::string(c.what) + ", module " + std::to_string(i));
      EXPECT_EQ(c.routines[i](c.argument), c.expected);
    }
  }
}

const std::vector<Formatter> LatText = {LatEdit::RadToLatText};
const std::vector<Formatter> LngText = {LngEdit::RadToLngText};
// Both coordinate modules carry these formatters, so each case using DegMin, DegMinSec, HourMin or
// HourMinSec runs once per module.
const std::vector<Formatter> DegMin = {LatEdit::FormatDegMin, LngEdit::FormatDegMin};
const std::vector<Formatter> DegMinSec = {LatEdit::FormatDegMinSec, LngEdit::FormatDegMinSec};
const std::vector<Formatter> HourMin = {LatEdit::FormatHourMin, LngEdit::FormatHourMin};
// Three modules carry the hour-minute-second text, so these cases run three times.
const std::vector<Formatter> HourMinSec = {LatEdit::FormatHourMinSec, LngEdit::FormatHourMinSec,
                                           AngleFormats::RadToHourMinSec};
const std::vector<Formatter> ZodiacMin = {LngEdit::FormatZodiacMin};
const std::vector<Formatter> ZodiacMinSec = {LngEdit::FormatZodiacMinSec};
const std::vector<Formatter> DegLat = {AngleFormats::DegreesToLatText};
const std::vector<Formatter> DegLng = {AngleFormats::DegreesToLngText};
const std::vector<Formatter> OffsetSeconds = {AngleFormats::SecondsToOffsetText};

// Worked examples: 41.9° is 41° and 0.9 × 60 = 54 minutes. Latitude 359° folds to −1° and shows
// 01S. Longitude 190° becomes −170° and shows 170W. Deg(78.0375) / 15 = 5.2025 h, which is
// 5h12m09s. Zodiac 200° is sign 6 (200 / 30) plus 20°, so 20Li. Offsets round to whole minutes: 30
// s is half a minute and ties to 0, and 90 s ties to 2.
TEST(AngleTexts, FormatsTheDocumentedCases) {
  RunTextCases({
      {"lat 41.9", LatText, Deg(41.9L), "41N54'00\""},
      {"lat 0", LatText, 0.0L, "00N00'00\""},
      {"lat -0", LatText, -0.0L, "00N00'00\""},
      {"lat -1", LatText, Deg(-1), "01S00'00\""},
      {"lat 359 folded by a turn", LatText, Deg(359), "01S00'00\""},
      {"lat 100 shifted by half a turn", LatText, Deg(100), "80S00'00\""},
      {"lat 260", LatText, Deg(260), "80N00'00\""},
      {"lng -0.5", LngText, Deg(-0.5L), "000W30'00\""},
      {"lng 190", LngText, Deg(190), "170W00'00\""},
      {"degmin -0.5", DegMin, Deg(-0.5L),
       "-0\xC2\xB0"
       "30'"},
      {"degminsec 45.5", DegMinSec, Deg(45.5L),
       "45\xC2\xB0"
       "30'00\""},
      {"hourmin pi", HourMin, Pi, "12h00m"},
      {"hourminsec -pi/2", HourMinSec, -HalfPi, "-6h00m00s"},
      {"hourminsec 78.0375 deg", HourMinSec, Deg(78.0375L), "5h12m09s"},
      {"hourmin 45.5 south", HourMin, Deg(-45.5L), "-3h02m"},
      {"zodiac sec 15.5", ZodiacMinSec, Deg(15.5L), "15Ar30'00\""},
      {"zodiac min 15.5", ZodiacMin, Deg(15.5L), "15Ar30'"},
      {"zodiac min 200", ZodiacMin, Deg(200), "20Li00'"},
      {"zodiac min -10", ZodiacMin, Deg(-10), "20Pi00'"},
      {"deg lat -33.8688", DegLat, -33.8688L, "33S52'08\""},
      {"deg lat -0.0001", DegLat, -0.0001L, "00S00'00\""},
      {"deg lng 151.2093", DegLng, 151.2093L, "151E12'33\""},
      {"deg lng -0.1276", DegLng, -0.1276L, "000W07'39\""},
      {"deg lng 370", DegLng, 370.0L, "010E00'00\""},
      {"offset 19800", OffsetSeconds, 19800.0L, "+05:30"},
      {"offset -16200", OffsetSeconds, -16200.0L, "-04:30"},
      {"offset 30, ties to even", OffsetSeconds, 30.0L, "+00:00"},
      {"offset 90", OffsetSeconds, 90.0L, "+00:02"},
      {"offset -20", OffsetSeconds, -20.0L, "-00:00"},
      {"offset 28 h", OffsetSeconds, 28.0L * 3600.0L, "+28:00"},
  });
}

// Values just under a full turn round up in the lead field rather than wrapping: one tenth of an
// arc minute short of 360° shows 360°00'. One arc second short of a turn is one fifteenth of a
// time second short of 24h, so it shows 24h00m00s.
TEST(AngleTexts, DegreeAndHourLeadsReachAFullTurn) {
  // Within half a unit below a full turn the lead shows 360 or 24.
  RunTextCases({
      {"degmin", DegMin, TwoPi - Deg(0.1L / 60.0L),
       "360\xC2\xB0"
       "00'"},
      {"hourminsec", HourMinSec, TwoPi - ArcSec(1.0L), "24h00m00s"},
      {"negative sign from x", DegMin, -Deg(0.1L / 60.0L),
       "-0\xC2\xB0"
       "00'"},
  });
}

// ModTwoPi keeps the sign of its argument (−370° gives −10°) and maps exactly one turn to 0.
// NormalizeTwoPi lands in [0, 2π), so −10° gives 350°. RadToHours reduces by a turn first, so 375°
// gives 1 hour.
TEST(AngleTexts, AngleRoutines) {
  EXPECT_EQ(TwoPi, 2.0L * Pi);
  EXPECT_EQ(HalfPi, Pi / 2.0L);
  EXPECT_NEAR(AngleFormats::ModTwoPi(Deg(-370)), Deg(-10), 1e-17L);
  EXPECT_NEAR(AngleFormats::ModTwoPi(Deg(725)), Deg(5), 1e-17L);
  EXPECT_EQ(AngleFormats::ModTwoPi(TwoPi), 0.0L);
  EXPECT_NEAR(AngleFormats::NormalizeTwoPi(Deg(-10)), Deg(350), 1e-17L);
  EXPECT_EQ(AngleFormats::RadToHours(-HalfPi), -6.0L);
  EXPECT_NEAR(AngleFormats::RadToHours(Deg(375)), 1.0L, 1e-17L);

  // The folds shift by half a turn, and the poles and the antimeridian
  // themselves change sides.
  EXPECT_EQ(LatEdit::NormalizeLatitude(HalfPi), -HalfPi);
  // Each pole maps to the other one, so the fold of ±π/2 gives the opposite sign.
  EXPECT_EQ(LatEdit::NormalizeLatitude(-HalfPi), HalfPi);
  // Latitudes past a pole shift by half a turn: 100° − 180° = −80°, 260° − 180° = 80°, and −300° +
  // 360° = 60°.
  EXPECT_NEAR(LatEdit::NormalizeLatitude(Deg(100)), Deg(-80), 1e-17L);
  EXPECT_NEAR(LatEdit::NormalizeLatitude(Deg(260)), Deg(80), 1e-17L);
  EXPECT_NEAR(LatEdit::NormalizeLatitude(Deg(-300)), Deg(60), 1e-17L);
  // The antimeridian maps to the opposite sign as well, and 190° − 360° = −170°.
  EXPECT_EQ(LngEdit::NormalizeLongitude(Pi), -Pi);
  EXPECT_EQ(LngEdit::NormalizeLongitude(-Pi), Pi);
  EXPECT_NEAR(LngEdit::NormalizeLongitude(Deg(190)), Deg(-170), 1e-17L);
}

// In the parsed texts, S and W give negative radians and N and E positive ones; minutes and
// seconds are added as 1/60 and 1/3600 of a degree.
TEST(AngleTexts, ParsesCoordinateTexts) {
  EXPECT_EQ(LatEdit::LatTextToRad("45S30'00\""), -45.5L * DegToRad);
  EXPECT_EQ(LatEdit::LatTextToRad("41N54'00\""), (54.0L / 60.0L + 41.0L) * DegToRad);
  EXPECT_EQ(LngEdit::LngTextToRad("179E59'59\""), (59.0L / 60.0L + 179.0L + 59.0L / 3600.0L) * DegToRad);
  EXPECT_EQ(LngEdit::LngTextToRad("012W30'00\""), -12.5L * DegToRad);
  // The search is not anchored.
  EXPECT_EQ(LatEdit::LatTextToRad("at 45S30'00\" today"), -45.5L * DegToRad);

  // Each of these texts reads as 0: a lower-case hemisphere, 60 minutes or 60 seconds, no closing
  // quote, a placeholder digit, no hemisphere letter, a longitude letter, an empty text, or more
  // than 90 degrees.
  for (const char *text : {"45s30'00\"", "45S60'00\"", "45S30'60\"", "45S30'00", "_5S30'00\"", "4530'00\"",
                           "45E30'00\"", "", "95N00'00\""})
    EXPECT_EQ(LatEdit::LatTextToRad(text), 0.0L) << text;
  // Longitude rejects lower case, more than 180 degrees, a placeholder digit, two-digit degrees
  // instead of three, and a latitude letter; each of these reads as 0.
  for (const char *text :
       {"012w30'00\"", "190E00'00\"", "012E30'0_\"", "12E30'00\"", "012N30'00\"", "200W00'00\""})
    EXPECT_EQ(LngEdit::LngTextToRad(text), 0.0L) << text;
}

// The pole and antimeridian texts read back as the value they show.
TEST(AngleTexts, PolesAndAntimeridianReadBack) {
  // Past a pole by 0.4 arc second still rounds to the pole. Past it by 0.6 arc second rounds to
  // one whole second beyond the pole, which folds to the other hemisphere as 89S59'59". The
  // antimeridian cases behave the same way at 180°.
  RunTextCases({
      {"north pole", LatText, HalfPi, "90N00'00\""},
      {"south pole", LatText, -HalfPi, "90S00'00\""},
      {"north pole in degrees", LatText, Deg(90), "90N00'00\""},
      {"south pole in degrees", LatText, Deg(-90), "90S00'00\""},
      {"270 degrees", LatText, ThreeHalfPi, "90S00'00\""},
      {"-270 degrees", LatText, -ThreeHalfPi, "90N00'00\""},
      {"0.4 arc second past the north pole", LatText, HalfPi + ArcSec(0.4L), "90N00'00\""},
      {"0.6 arc second past the north pole", LatText, HalfPi + ArcSec(0.6L), "89S59'59\""},
      {"0.4 arc second short of the north pole", LatText, HalfPi - ArcSec(0.4L), "90N00'00\""},
      {"0.4 arc second past the south pole", LatText, -HalfPi - ArcSec(0.4L), "90S00'00\""},
      {"east antimeridian", LngText, Pi, "180E00'00\""},
      {"west antimeridian", LngText, -Pi, "180W00'00\""},
      {"0.4 arc second past east", LngText, Pi + ArcSec(0.4L), "180E00'00\""},
      {"0.6 arc second past east", LngText, Pi + ArcSec(0.6L), "179W59'59\""},
      {"0.4 arc second past west", LngText, -Pi - ArcSec(0.4L), "180W00'00\""},
      {"deg lat 90", DegLat, 90.0L, "90N00'00\""},
      {"deg lat -90", DegLat, -90.0L, "90S00'00\""},
      {"deg lng 180", DegLng, 180.0L, "180E00'00\""},
      {"deg lng -180", DegLng, -180.0L, "180W00'00\""},
  });

  // Each pole text parses and formats back to the identical text.
  for (const char *text : {"90N00'00\"", "90S00'00\""})
    EXPECT_EQ(LatEdit::RadToLatText(LatEdit::LatTextToRad(text)), text);
  for (const char *text : {"180E00'00\"", "180W00'00\""})
    EXPECT_EQ(LngEdit::RadToLngText(LngEdit::LngTextToRad(text)), text);
  // The south pole text reads back as −π/2 and the east antimeridian text as π, to within 1e-18.
  EXPECT_NEAR(LatEdit::LatTextToRad("90S00'00\""), -HalfPi, 1e-18L);
  EXPECT_NEAR(LngEdit::LngTextToRad("180E00'00\""), Pi, 1e-18L);

  // Only the exact pole and antimeridian texts read as such.
  for (const char *text : {"90N00'01\"", "90S01'00\"", "91N00'00\"", "90n00'00\""})
    EXPECT_EQ(LatEdit::LatTextToRad(text), 0.0L) << text;
  // Any minutes or seconds on 180 degrees, or a value beyond 180, make the text read as 0.
  for (const char *text : {"180E00'01\"", "180W30'00\"", "181E00'00\""})
    EXPECT_EQ(LngEdit::LngTextToRad(text), 0.0L) << text;
}

// The edits step by single degrees or arc seconds, each step reduced into
// one turn; stepping onto a pole or the antimeridian and off again keeps
// the text readable.
TEST(AngleTexts, StepsOntoThePolesAndTheAntimeridian) {
  // The single-degree and single-arc-second step sizes named in the comment above, written as long
  // double literals in radians.
  const long double degree = 0.0174532925199432957691L;
  const long double second = 0.00000484813681109535993576L;
  // Adds by the given number of times, reducing into [0, 2π) after each addition.
  auto step = [](long double x, long double by, int times) {
    for (int i = 0; i < times; ++i) x = AngleFormats::NormalizeTwoPi(x + by);
    return x;
  };

  // 80N plus ten one-degree steps lands on the north pole.
  long double x = step(LatEdit::LatTextToRad("80N00'00\""), degree, 10);
  EXPECT_EQ(LatEdit::RadToLatText(x), "90N00'00\"");
  // Reparsing the shown text makes the next steps start from the exact pole value, not the
  // accumulated sum.
  x = LatEdit::LatTextToRad(LatEdit::RadToLatText(x));
  EXPECT_EQ(LatEdit::RadToLatText(step(x, -second, 1)), "89N59'59\"");
  // One degree past the north pole is latitude 91°, and 91° − 180° = −89°, which shows 89S.
  EXPECT_EQ(LatEdit::RadToLatText(step(x, degree, 1)), "89S00'00\"");

  // One arc second south of 89S59'59" reaches the south pole; after the reduction the value lies
  // near 3π/2 and still shows 90S.
  x = step(LatEdit::LatTextToRad("89S59'59\""), -second, 1);
  EXPECT_EQ(LatEdit::RadToLatText(x), "90S00'00\"");
  x = LatEdit::LatTextToRad(LatEdit::RadToLatText(x));
  EXPECT_EQ(LatEdit::RadToLatText(step(x, second, 1)), "89S59'59\"");

  // One arc second east of 179E59'59" reaches 180E, and one more second crosses into the west as
  // 179W59'59".
  x = step(LngEdit::LngTextToRad("179E59'59\""), second, 1);
  EXPECT_EQ(LngEdit::RadToLngText(x), "180E00'00\"");
  x = LngEdit::LngTextToRad(LngEdit::RadToLngText(x));
  EXPECT_EQ(LngEdit::RadToLngText(step(x, second, 1)), "179W59'59\"");
  EXPECT_EQ(LngEdit::RadToLngText(step(x, -second, 1)), "179E59'59\"");

  // Steps land in [0, 2π), so the antimeridian reached from the west shows
  // as 180E, the same meridian; the typed 180W reads back and steps off too.
  x = step(LngEdit::LngTextToRad("179W59'59\""), -second, 1);
  // The reduced value sits at π, so it shows 180E even though the step came from the west.
  EXPECT_EQ(LngEdit::RadToLngText(x), "180E00'00\"");
  EXPECT_EQ(LngEdit::RadToLngText(step(x, -second, 1)), "179E59'59\"");
  // The typed 180W reads as −π and shows as typed; a step either way leaves the antimeridian on
  // the matching side.
  x = LngEdit::LngTextToRad("180W00'00\"");
  EXPECT_EQ(LngEdit::RadToLngText(x), "180W00'00\"");
  EXPECT_EQ(LngEdit::RadToLngText(step(x, second, 1)), "179W59'59\"");
  EXPECT_EQ(LngEdit::RadToLngText(step(x, -second, 1)), "179E59'59\"");

  // Zero minus one degree, and 100 degrees east plus 100 degrees.
  EXPECT_EQ(LatEdit::RadToLatText(step(0.0L, -degree, 1)), "01S00'00\"");
  // 100° plus one hundred one-degree steps is 200°, and 200° − 360° = −160°, which shows 160W.
  EXPECT_EQ(LngEdit::RadToLngText(step(LngEdit::LngTextToRad("100E00'00\""), degree, 100)), "160W00'00\"");
  // 85N plus ten degrees is 95°, and 95° − 180° = −85°, which shows 85S.
  EXPECT_EQ(LatEdit::RadToLatText(step(LatEdit::LatTextToRad("85N00'00\""), degree, 10)), "85S00'00\"");
}

// A zodiac value that rounds to a full turn is 0 degrees Aries.
TEST(AngleTexts, ZodiacStaysWithinTheTwelveSigns) {
  // Rounding decides the sign: −0.4 arc second rounds to a full turn, which is 00Ar, while −0.6
  // arc second stays at 29Pi59'59". In minutes, −20 arc seconds rounds to 0, but −31 rounds to
  // 29Pi59'. 29.99999° rounds up to 30°, the start of Ta.
  RunTextCases({
      {"sec -0.4 arc second", ZodiacMinSec, -ArcSec(0.4L), "00Ar00'00\""},
      {"sec -0.6 arc second", ZodiacMinSec, -ArcSec(0.6L), "29Pi59'59\""},
      {"min -20 arc seconds", ZodiacMin, -ArcSec(20), "00Ar00'"},
      {"min -31 arc seconds", ZodiacMin, -ArcSec(31), "29Pi59'"},
      {"min a turn", ZodiacMin, TwoPi, "00Ar00'"},
      {"sec 359.9999 degrees", ZodiacMinSec, Deg(359.9999L), "00Ar00'00\""},
      {"sec 29.99999 degrees", ZodiacMinSec, Deg(29.99999L), "00Ta00'00\""},
  });
  // Every longitude that can be typed from 000W00'01" to 000W00'30".
  for (int s = 1; s <= 30; ++s) {
    // Pads the seconds to two digits; for example, s = 5 gives 000W00'05".
    const std::string text = "000W00'" + std::string(s < 10 ? "0" : "") + std::to_string(s) + "\"";
    const long double x = LngEdit::LngTextToRad(text);
    // Up to 30 arc seconds west rounds to a full turn in minutes, so the text is 00Ar00'. The
    // seconds text shows 60 − s; for example, s = 1 gives 29Pi59'59". At s = 30 the half minute is
    // a tie and still gives 00Ar00'.
    EXPECT_EQ(LngEdit::FormatZodiacMin(x), "00Ar00'") << text;
    EXPECT_EQ(LngEdit::FormatZodiacMinSec(x),
              "29Pi59'" + std::string(60 - s < 10 ? "0" : "") + std::to_string(60 - s) + "\"")
        << text;
  }
}

// A value that is not finite, or too large to count, gives the zero text.
TEST(AngleTexts, NonFiniteAndOutOfRangeGiveZeroTexts) {
  // NaN and both infinities run through every formatter and must each give that formatter's zero
  // text.
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  for (const long double x : {nan, inf, -inf}) {
    RunTextCases({
        {"lat", LatText, x, "00N00'00\""},
        {"lng", LngText, x, "000E00'00\""},
        {"degmin", DegMin, x,
         "0\xC2\xB0"
         "00'"},
        {"degminsec", DegMinSec, x,
         "0\xC2\xB0"
         "00'00\""},
        {"hourmin", HourMin, x, "0h00m"},
        {"hourminsec", HourMinSec, x, "0h00m00s"},
        {"zodiac min", ZodiacMin, x, "00Ar00'"},
        {"zodiac sec", ZodiacMinSec, x, "00Ar00'00\""},
        {"deg lat", DegLat, x, "00N00'00\""},
        {"deg lng", DegLng, x, "000E00'00\""},
        {"offset seconds", OffsetSeconds, x, "+00:00"},
    });
  }
  // Finite values too large to count also give the zero texts.
  RunTextCases({
      {"deg lat 1e30", DegLat, 1e30L, "00N00'00\""},
      {"deg lng -1e30", DegLng, -1e30L, "000E00'00\""},
      {"offset seconds -1e30", OffsetSeconds, -1e30L, "+00:00"},
      // Huge finite angles are whole turns as far as extended precision goes.
      {"lat 1e30", LatText, 1e30L, "00N00'00\""},
  });
  // The number texts overflow, or are not finite, so they read as nothing and give the zero texts;
  // the offset routine's zero text here is 00:00 with no sign, unlike the +00:00 it gives for a
  // non-finite number.
  EXPECT_EQ(AngleFormats::DegreesTextToLatText("1e30"), "00N00'00\"");
  EXPECT_EQ(AngleFormats::DegreesTextToLngText("-1e5000"), "000E00'00\"");
  EXPECT_EQ(AngleFormats::SecondsTextToOffsetText("1e5000"), "00:00");
  EXPECT_EQ(AngleFormats::DegreesTextToLatText("nan"), "00N00'00\"");
  EXPECT_EQ(AngleFormats::DegreesTextToLatText("inf"), "00N00'00\"");
}

TEST(AngleTexts, WebServiceNumbers) {
  // Read straight into extended precision: 41.90125 degrees are a tie of
  // 150844.5 arc seconds, which goes to the even 150844 (through double it
  // would round up to 41N54'05").
  EXPECT_EQ(AngleFormats::DegreesTextToLatText("41.90125"), "41N54'04\"");
  // Leading and trailing blanks around a number are skipped, and a negative value gives the S or W
  // side.
  EXPECT_EQ(AngleFormats::DegreesTextToLatText("-33.8688"), "33S52'08\"");
  EXPECT_EQ(AngleFormats::DegreesTextToLngText("151.2093"), "151E12'33\"");
  EXPECT_EQ(AngleFormats::DegreesTextToLngText(" -0.1276 "), "000W07'39\"");
  // A text that is not a number, an empty text, or one with a thousands separator gives the zero
  // text.
  EXPECT_EQ(AngleFormats::DegreesTextToLngText("no number"), "000E00'00\"");
  EXPECT_EQ(AngleFormats::DegreesTextToLatText(""), "00N00'00\"");
  EXPECT_EQ(AngleFormats::DegreesTextToLatText("1,000.5"), "00N00'00\"");
  EXPECT_EQ(AngleFormats::SecondsTextToOffsetText("19800"), "+05:30");
  EXPECT_EQ(AngleFormats::SecondsTextToOffsetText("-16200.0"), "-04:30");
  // Exponent notation is read: 3.6e3 seconds is 3600 seconds, one hour.
  EXPECT_EQ(AngleFormats::SecondsTextToOffsetText("3.6e3"), "+01:00");
  EXPECT_EQ(AngleFormats::SecondsTextToOffsetText("no number"), "00:00");
  // Blanks, tabs, carriage returns and newlines are trimmed from both parts, which are then joined
  // with a single comma.
  EXPECT_EQ(AngleFormats::JoinLatLng("  41.9 ", "12.5\t"), "41.9,12.5");
  EXPECT_EQ(AngleFormats::JoinLatLng("\n-33.8688\r\n", " 151.2093"), "-33.8688,151.2093");
}

// The name table must have twelve entries before any of them is indexed.
TEST(AngleTexts, ZodiacTables) {
  ASSERT_EQ(AngleFormats::ZodiacNames.size(), 12u);
  EXPECT_EQ(AngleFormats::ZodiacNames[8], "Saggitarius");
  EXPECT_EQ(LngEdit::ZodiacAbbreviations[3], "Cn");
  // Signs are 30° apart, so 30° × sign + 1° is one degree into each sign and shows "01", then that
  // sign's abbreviation, then "00'".
  for (int sign = 0; sign < 12; ++sign)
    EXPECT_EQ(LngEdit::FormatZodiacMin(Deg(30.0L * sign + 1.0L)),
              "01" + std::string(AngleFormats::ZodiacAbbreviations[sign]) + "00'");
}

} // namespace
