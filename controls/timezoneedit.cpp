/*
 * Gives the offset edit and the time-of-day edit their behaviour through a Layout each: a read and
 * a write function, a step function and the last steppable caret position. The constructor passes
 * read and write on to the value edit and keeps the Layout for stepping. StepAt asks the layout's
 * step function for the new text. Change rereads the angle from the text and derives the day,
 * hour, minute and second values from it.
 */
#include "timezoneedit.h"

#include <optional>

#include "angleformats.h"
#include "timeformats.h"

namespace {

// Offset: sign, hours tens and units, colon, minutes tens and units.
std::optional<std::string> StepOffset(const std::string &text, int p, bool up) {
  // The sign sits at 0, the hour digits at 1 and 2 and the minute digits at 4 and 5, so the colon
  // at 3 and any later caret give no step.
  switch (p) {
    case 0:
      return TimeZone::OverwriteChars(text, p + 1, 1, up ? "+" : "-");
    case 1:
      return up ? TimeZone::AddHours(text, 10) : TimeZone::SubHours(text, 10);
    case 2:
      return up ? TimeZone::AddHours(text, 1) : TimeZone::SubHours(text, 1);
    case 4:
      return up ? TimeZone::AddMinutes(text, 10) : TimeZone::SubMinutes(text, 10);
    case 5:
      return up ? TimeZone::AddMinutes(text, 1) : TimeZone::SubMinutes(text, 1);
    default:
      return std::nullopt;
  }
}

// Time of day: hours, colon, minutes, colon, seconds, tens and units each.
std::optional<std::string> StepTime(const std::string &text, int p, bool up) {
  // The colons at 2 and 5 and any caret past 7 give no step.
  switch (p) {
    case 0:
      return up ? ADTimeEdit::AddHours(text, 10) : ADTimeEdit::SubHours(text, 10);
    case 1:
      return up ? ADTimeEdit::AddHours(text, 1) : ADTimeEdit::SubHours(text, 1);
    case 3:
      return up ? ADTimeEdit::AddMinutes(text, 10) : ADTimeEdit::SubMinutes(text, 10);
    case 4:
      return up ? ADTimeEdit::AddMinutes(text, 1) : ADTimeEdit::SubMinutes(text, 1);
    case 6:
      return up ? ADTimeEdit::AddSeconds(text, 10) : ADTimeEdit::SubSeconds(text, 10);
    case 7:
      return up ? ADTimeEdit::AddSeconds(text, 1) : ADTimeEdit::SubSeconds(text, 1);
    default:
      return std::nullopt;
  }
}

// These have static storage, so the layout_ reference that each edit keeps stays valid for the
// program's life.
const TTimeAngleEdit::Layout OffsetLayout{TimeZone::OffsetTextToRad, TimeFormats::RadToOffsetText, StepOffset,
                                          5};
const TTimeAngleEdit::Layout TimeLayout{ADTimeEdit::TimeTextToRad, TimeFormats::RadToTimeText, StepTime, 7};

} // namespace

TTimeAngleEdit::TTimeAngleEdit(const Layout &layout, QWidget *parent)
    : TValueEdit({layout.read, layout.write}, layout.lastDigit, parent), layout_(layout) {}

void TTimeAngleEdit::Change() {
  radians_ = Read(Text());
  // 2π is one day, so "12:00:00" read as π gives 0.5 days, 12 hours, 720 minutes and 43200
  // seconds.
  asDayFraction_ = radians_ / (2.0L * AngleFormats::Pi);
  asHours_ = 24.0L * asDayFraction_;
  asMinutes_ = 1440.0L * asDayFraction_;
  asSeconds_ = 86400.0L * asDayFraction_;
}

void TTimeAngleEdit::StepAt(int p, bool up) {
  // With no step at p the text stays as it is; WriteText raises nothing when the stepped text
  // equals the current one.
  if (const auto text = layout_.step(Text().toStdString(), p, up)) WriteText(FromAscii(*text));
}

TTimeZone::TTimeZone(QWidget *parent) : TTimeAngleEdit(OffsetLayout, parent) {
  // The mask comes before the text so the text is masked by it; the "#" slot holds the sign.
  SetEditMask(QStringLiteral("#00:00"));
  SetText(QStringLiteral("+00:00"));
  SetMinimumBounds(52, 23);
}

TADTimeEdit::TADTimeEdit(QWidget *parent) : TTimeAngleEdit(TimeLayout, parent) {
  SetEditMask(QStringLiteral("00:00:00"));
  SetText(QStringLiteral("12:00:00"));
  SetMinimumBounds(66, 19);
}
