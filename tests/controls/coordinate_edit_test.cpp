// The latitude and longitude edits: stepping by the caret, the typed
// character check, the pole and antimeridian texts and the derived values.
#include <gtest/gtest.h>

#include "angleformats.h"
#include "keys.h"
#include "latlngedit.h"

namespace {

constexpr long double Deg = AngleFormats::DegToRad;
constexpr long double Tol = 1e-15L;

TEST(CoordinateEdits, LatitudeKeys) {
  const KeyRow rows[] = {
      {"45N30'00\"", 1, Up, "46N30'00\"", 1},
      {"45N30'00\"", 2, Up, "45N30'00\"", 2},   // the letter has no step
      {"45N30'00\"", 8, Up, "45N30'01\"", 7},   // the closing sign steps the seconds
      {"45N30'00\"", 9, Down, "45N29'59\"", 7}, // behind the last character too
      {"45N30'00\"", 5, Up, "45N30'00\"", 5},   // the apostrophe has no step
      {"45N30'00\"", 3, Ch('+'), "45N40'00\"", 3},
      {"45N30'00\"", 6, Ch('-'), "45N29'50\"", 6},
      {"05N00'00\"", 0, Down, "05S00'00\"", 0},
      {"00N00'00\"", 1, Down, "01S00'00\"", 1},
      {"01S00'00\"", 1, Up, "00N00'00\"", 1},
      {"00S10'00\"", 3, Up, "00N00'00\"", 3},      // zero is always the N text
      {"85N00'00\"", 0, Up, "85S00'00\"", 0},      // 95 degrees, shifted by half a turn
      {"00N00'00\"", 2, Ch('S'), "00N00'00\"", 2}, // zero formats with N
      {"45N30'00\"", 2, Ch('s'), "45S30'00\"", 3},
      {"45N30'00\"", 3, Ch('6'), "45N30'00\"", 3}, // minutes of 60 and more
      {"45N30'00\"", 2, Ch('4'), "45N30'00\"", 2}, // a digit on the letter
      {"45N30'00\"", 0, Ch('X'), "45N30'00\"", 0},
      {"45N30'00\"", 0, Ch('3'), "35N30'00\"", 1},
      {"45N30'00\"", 4, Ch('1'), "45N31'00\"", 6}, // the caret skips the apostrophe
      {"45N30'00\"", 7, Ch('9'), "45N30'09\"", 9},
      {"45N30'00\"", 9, Ch('9'), "45N30'00\"", 9}, // nothing to overwrite
      {"45N30'00\"", 0, Del, "45N30'00\"", 0},
      {"45N30'00\"", 0, Backspace, "45N30'00\"", 0},
      // The poles read back as they show, and typing and stepping reach them.
      {"00N00'00\"", 0, Ch('9'), "90N00'00\"", 1},
      {"80N00'00\"", 0, Up, "90N00'00\"", 0},
      {"89N59'59\"", 7, Up, "90N00'00\"", 7},
      {"90N00'00\"", 0, Up, "80S00'00\"", 0},
      {"90N00'00\"", 1, Down, "89N00'00\"", 1},
      {"80S00'00\"", 0, Down, "90S00'00\"", 0},
      {"90S00'00\"", 7, Up, "89S59'59\"", 7},
      {"90N00'00\"", 4, Ch('1'), "90N00'00\"", 4}, // no minute beyond the pole
      {"05N00'00\"", 0, Ch('9'), "05N00'00\"", 0}, // 95 degrees do not parse
  };
  TLatEdit edit;
  RunRows(edit, rows, &TLatEdit::radians, LatEdit::LatTextToRad);
}

TEST(CoordinateEdits, LongitudeKeys) {
  const KeyRow rows[] = {
      {"100E00'00\"", 0, Up, "160W00'00\"", 0}, // 200 degrees folded
      {"000E00'00\"", 3, Ch('W'), "000E00'00\"", 3},
      {"090E00'00\"", 0, Ch('1'), "090E00'00\"", 0}, // 190 degrees do not parse
      {"079E00'00\"", 0, Ch('1'), "179E00'00\"", 1},
      {"012E30'00\"", 3, Ch('w'), "012W30'00\"", 4},
      {"012E30'00\"", 1, Up, "022E30'00\"", 1},
      {"012E30'00\"", 2, Down, "011E30'00\"", 2},
      {"012E30'00\"", 3, Up, "012E30'00\"", 3},
      {"012E30'00\"", 4, Up, "012E40'00\"", 4},
      {"012E30'00\"", 9, Up, "012E30'01\"", 8},
      {"000E00'00\"", 8, Down, "000W00'01\"", 8},
      {"100E00'00\"", 0, Down, "000E00'00\"", 0}, // a hundred steps back to zero
      {"010W00'00\"", 1, Up, "000E00'00\"", 1},
      {"012E30'00\"", 0, Backspace, "012E30'00\"", 0},
      {"012E30'00\"", 0, Del, "012E30'00\"", 0},
      // The antimeridian reads back as it shows.
      {"080E00'00\"", 0, Ch('1'), "180E00'00\"", 1},
      {"179E59'59\"", 8, Up, "180E00'00\"", 8},
      {"180E00'00\"", 8, Up, "179W59'59\"", 8},
      {"170W00'00\"", 1, Down, "180E00'00\"", 1}, // steps run within one turn
      {"180W00'00\"", 2, Down, "179E00'00\"", 2},
      {"180E00'00\"", 5, Ch('1'), "180E00'00\"", 5},
  };
  TLngEdit edit;
  RunRows(edit, rows, &TLngEdit::radians, LngEdit::LngTextToRad);
}

TEST(CoordinateEdits, PoleAndAntimeridianValues) {
  TLatEdit lat;
  lat.SetText(QStringLiteral("90N00'00\""));
  EXPECT_NEAR(lat.radians(), AngleFormats::HalfPi, Tol);
  lat.SetText(QStringLiteral("90S00'00\""));
  EXPECT_NEAR(lat.radians(), -AngleFormats::HalfPi, Tol);
  TLngEdit lng;
  lng.SetText(QStringLiteral("180W00'00\""));
  EXPECT_NEAR(lng.radians(), -AngleFormats::Pi, Tol);
  EXPECT_NEAR(lng.AsDayFraction(), -0.5L, Tol);
}

TEST(CoordinateEdits, DerivedValues) {
  TLatEdit lat;
  lat.SetText(QStringLiteral("45S30'00\""));
  EXPECT_NEAR(lat.radians(), -45.5L * Deg, Tol);
  EXPECT_EQ(lat.DegMin(), QStringLiteral("-45°30'"));
  EXPECT_EQ(lat.DegMinSec(), QStringLiteral("-45°30'00\""));
  EXPECT_EQ(lat.HourMin(), QStringLiteral("-3h02m"));
  EXPECT_EQ(lat.HourMinSec(), QStringLiteral("-3h02m00s"));

  TLngEdit lng;
  lng.SetText(QStringLiteral("090E00'00\""));
  EXPECT_NEAR(lng.AsDayFraction(), 0.25L, Tol);
  lng.SetText(QStringLiteral("090W00'00\""));
  EXPECT_NEAR(lng.AsDayFraction(), -0.25L, Tol);
  lng.SetText(QStringLiteral("015E30'00\""));
  EXPECT_EQ(lng.ZodiacMin(), QStringLiteral("15Ar30'"));
  EXPECT_EQ(lng.ZodiacMinSec(), QStringLiteral("15Ar30'00\""));
  lng.SetText(QStringLiteral("010W00'00\""));
  EXPECT_EQ(lng.ZodiacMin(), QStringLiteral("20Pi00'"));
  EXPECT_EQ(lng.DegMin(), QStringLiteral("-10°00'"));
}

TEST(CoordinateEdits, InitialTextsAndValues) {
  TLatEdit lat;
  EXPECT_EQ(lat.Text(), QStringLiteral("00N00'00\""));
  EXPECT_EQ(lat.DegMin(), QStringLiteral("0°00'"));
  EXPECT_EQ(lat.HourMinSec(), QStringLiteral("0h00m00s"));
  TLngEdit lng;
  EXPECT_EQ(lng.Text(), QStringLiteral("000E00'00\""));
  EXPECT_EQ(lng.ZodiacMinSec(), QStringLiteral("00Ar00'00\""));
}

TEST(CoordinateEdits, TextThatDoesNotParseGivesZero) {
  TLatEdit lat;
  lat.SetText(QStringLiteral("45N30'00\""));
  lat.SetText(QStringLiteral("4"));
  EXPECT_EQ(lat.Text(), QStringLiteral("4____'__\""));
  EXPECT_EQ(lat.radians(), 0.0L);
  EXPECT_EQ(lat.DegMin(), QStringLiteral("0°00'"));
  // A step starts from zero.
  lat.SetSelStart(1);
  Press(&lat, Up);
  EXPECT_EQ(lat.Text(), QStringLiteral("01N00'00\""));
}

TEST(AngleSteps, StoredUnitsAndRepeats) {
  using namespace AngleSteps;
  // Ten single steps, each reduced into one turn, are not one step of ten.
  long double x = 0;
  for (int i = 0; i < 10; ++i) x = DecDegree(x);
  EXPECT_EQ(DecDegrees(10, 0.0L), x);
  EXPECT_EQ(IncDegrees(0, 0.3L), 0.3L);
  EXPECT_EQ(IncSeconds(-5, 0.3L), 0.3L);
  EXPECT_EQ(IncMinute(0.0L), OneArcMinute);
  EXPECT_EQ(IncSecond(0.0L), 0.00000484813681109535993576L);
  EXPECT_GE(DecSecond(0.0L), 0.0L);
  EXPECT_LT(DecSecond(0.0L), AngleFormats::TwoPi);
  EXPECT_NEAR(IncDegrees(360, 0.0L), 0.0L, 1e-15L);
  EXPECT_EQ(&LatEdit::IncDegree, &LngEdit::IncDegree); // written once
}

TEST(CoordinateEdits, ReadOnlySteppingButNoTyping) {
  TLatEdit lat;
  lat.setReadOnly(true);
  lat.SetText(QStringLiteral("45N30'00\""));
  lat.SetSelStart(1);
  Press(&lat, Up);
  EXPECT_EQ(lat.Text(), QStringLiteral("46N30'00\""));
  lat.SetSelStart(0);
  Press(&lat, Ch('3'));
  EXPECT_EQ(lat.Text(), QStringLiteral("46N30'00\""));
  TLngEdit lng;
  lng.setReadOnly(true);
  lng.SetSelStart(2);
  Press(&lng, Ch('+'));
  EXPECT_EQ(lng.Text(), QStringLiteral("001E00'00\""));
  lng.SetSelStart(3);
  Press(&lng, Ch('W'));
  EXPECT_EQ(lng.Text(), QStringLiteral("001E00'00\""));
}

} // namespace
