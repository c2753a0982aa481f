/*
 * Builds the coordinate edits on TValueEdit: angle steps by degrees, arc minutes and arc seconds,
 * and a latitude and a longitude edit that differ only in their Layout. Each text change runs
 * Change, which reads the text into radians and rebuilds the derived texts, the longitude's extra
 * values through ChangeMore. Up, Down, "+" and "-" reach StepAt with the caret position, which
 * picks unit and count from the layout's step table. Each edit keeps a reference to one of the two
 * namespace-scope layouts.
 */
#include "latlngedit.h"

namespace AngleSteps {

using AngleFormats::NormalizeTwoPi;

long double IncDegree(long double x) { return NormalizeTwoPi(x + OneDegree); }
long double IncMinute(long double x) { return NormalizeTwoPi(x + OneArcMinute); }
long double IncSecond(long double x) { return NormalizeTwoPi(x + OneArcSecond); }
long double DecDegree(long double x) { return NormalizeTwoPi(x - OneDegree); }
long double DecMinute(long double x) { return NormalizeTwoPi(x - OneArcMinute); }
long double DecSecond(long double x) { return NormalizeTwoPi(x - OneArcSecond); }

namespace {

// The loop makes n calls; the step tables give counts of at most 100.
long double Repeat(long double (*step)(long double), std::int32_t n, long double x) {
  for (std::int32_t i = 0; i < n; ++i) x = step(x);
  return x;
}

} // namespace

long double IncDegrees(std::int32_t n, long double x) { return Repeat(IncDegree, n, x); }
long double IncMinutes(std::int32_t n, long double x) { return Repeat(IncMinute, n, x); }
long double IncSeconds(std::int32_t n, long double x) { return Repeat(IncSecond, n, x); }
long double DecDegrees(std::int32_t n, long double x) { return Repeat(DecDegree, n, x); }
long double DecMinutes(std::int32_t n, long double x) { return Repeat(DecMinute, n, x); }
long double DecSeconds(std::int32_t n, long double x) { return Repeat(DecSecond, n, x); }

} // namespace AngleSteps

TCoordinateEdit::TCoordinateEdit(const Layout &layout, QWidget *parent)
    : TValueEdit({layout.read, layout.write}, layout.lastDigit, parent), layout_(layout) {}

void TCoordinateEdit::Change() {
  // radians_ is set first because ChangeMore reads it through radians().
  radians_ = Read(Text());
  ChangeMore();
  degMin_ = FromAscii(AngleFormats::FormatDegMin(radians_));
  degMinSec_ = FromAscii(AngleFormats::FormatDegMinSec(radians_));
  hourMin_ = FromAscii(AngleFormats::FormatHourMin(radians_));
  hourMinSec_ = FromAscii(AngleFormats::FormatHourMinSec(radians_));
}

bool TCoordinateEdit::TypesLetter(QChar c) const {
  // TValueEdit::KeyPress lets a letter through only when this is true, so of the letters the
  // mask's A slot would take, just the layout's two hemisphere letters are typed.
  return c.unicode() == layout_.positive || c.unicode() == layout_.negative;
}

void TCoordinateEdit::StepAt(int p, bool up) {
  // p comes from Step, capped at lastDigit, so it indexes the lastDigit + 1 rows; the rows of the
  // letter and the apostrophe have Unit::None and change nothing.
  const StepRow row = layout_.steps[p];
  if (row.unit != Unit::None) {
    long double x = Read(Text());
    switch (row.unit) {
      case Unit::Degree:
        x = up ? AngleSteps::IncDegrees(row.count, x) : AngleSteps::DecDegrees(row.count, x);
        break;
      case Unit::Minute:
        x = up ? AngleSteps::IncMinutes(row.count, x) : AngleSteps::DecMinutes(row.count, x);
        break;
      case Unit::Second:
        x = up ? AngleSteps::IncSeconds(row.count, x) : AngleSteps::DecSeconds(row.count, x);
        break;
      case Unit::None:
        break;
    }
    // A step that lands within half an arc second below zero would show
    // the zero text with "S" or "W", which reads as zero but is not the
    // zero text; the text is written as its own reading formats it.
    std::string text = layout_.write(x);
    text = layout_.write(layout_.read(text));
    WriteText(FromAscii(text));
  }
}

namespace {

using Unit = TCoordinateEdit::Unit;
using StepRow = TCoordinateEdit::StepRow;

// By caret position: degrees tens and units, letter, minutes tens and
// units, apostrophe, seconds tens and units.
constexpr StepRow LatSteps[8] = {{Unit::Degree, 10}, {Unit::Degree, 1}, {Unit::None, 0},
                                 {Unit::Minute, 10}, {Unit::Minute, 1}, {Unit::None, 0},
                                 {Unit::Second, 10}, {Unit::Second, 1}};
// Degrees hundreds, tens and units, letter, minutes, apostrophe, seconds.
constexpr StepRow LngSteps[9] = {{Unit::Degree, 100}, {Unit::Degree, 10}, {Unit::Degree, 1},
                                 {Unit::None, 0},     {Unit::Minute, 10}, {Unit::Minute, 1},
                                 {Unit::None, 0},     {Unit::Second, 10}, {Unit::Second, 1}};

// Latitude lastDigit 7: its mask has eight positions before the closing quote (0 to 7), the quote
// at 8; the longitude's has nine, so 8. A caret on the quote steps the seconds units.
const TCoordinateEdit::Layout LatLayout{LatEdit::LatTextToRad, LatEdit::RadToLatText, 'N', 'S', 7, LatSteps};
const TCoordinateEdit::Layout LngLayout{LngEdit::LngTextToRad, LngEdit::RadToLngText, 'E', 'W', 8, LngSteps};

} // namespace

TLatEdit::TLatEdit(QWidget *parent) : TCoordinateEdit(LatLayout, parent) {
  SetEditMask(QStringLiteral("00A00\\'00\\\""));
  // SetText runs Change through WriteText, so the derived values match the zero text from
  // construction on.
  SetText(QStringLiteral("00N00'00\""));
  SetMinimumBounds(66, 23);
}

TLngEdit::TLngEdit(QWidget *parent) : TCoordinateEdit(LngLayout, parent) {
  SetEditMask(QStringLiteral("000A00\\'00\\\""));
  SetText(QStringLiteral("000E00'00\""));
  SetMinimumBounds(74, 23);
}

void TLngEdit::ChangeMore() {
  // One day per full turn: π radians give 0.5.
  asDayFraction_ = radians() / AngleFormats::TwoPi;
  zodiacMin_ = FromAscii(LngEdit::FormatZodiacMin(radians()));
  zodiacMinSec_ = FromAscii(LngEdit::FormatZodiacMinSec(radians()));
}
