#include "timezoneedit.h"

#include <algorithm>
#include <optional>

#include "angleformats.h"
#include "timeformats.h"

namespace {

QString FromAscii(const std::string &text) { return QString::fromStdString(text); }

// Offset: sign, hours tens and units, colon, minutes tens and units.
std::optional<std::string> StepOffset(const std::string &text, int p, bool up)
{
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
std::optional<std::string> StepTime(const std::string &text, int p, bool up)
{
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

const TTimeAngleEdit::Layout OffsetLayout{TimeZone::OffsetTextToRad, TimeFormats::RadToOffsetText,
                                          StepOffset, 5};
const TTimeAngleEdit::Layout TimeLayout{ADTimeEdit::TimeTextToRad, TimeFormats::RadToTimeText,
                                        StepTime, 7};

} // namespace

TTimeAngleEdit::TTimeAngleEdit(const Layout &layout, QWidget *parent)
    : TMaskedEdit(parent), layout_(layout)
{
  setAlignment(Qt::AlignCenter);
}

void TTimeAngleEdit::Change()
{
  radians_ = layout_.read(Text().toStdString());
  asDayFraction_ = radians_ / (2.0L * AngleFormats::Pi);
  asHours_ = 24.0L * asDayFraction_;
  asMinutes_ = 1440.0L * asDayFraction_;
  asSeconds_ = 86400.0L * asDayFraction_;
}

void TTimeAngleEdit::KeyDown(int &key, Qt::KeyboardModifiers shift)
{
  QChar step;
  if (key == Qt::Key_Up)
    step = u'+';
  else if (key == Qt::Key_Down)
    step = u'-';
  if (key == Qt::Key_Delete || key == Qt::Key_Backspace)
    key = 0;
  TMaskedEdit::KeyDown(key, shift);
  if (!step.isNull())
    KeyPress(step);
}

void TTimeAngleEdit::KeyPress(QChar &key)
{
  SetSelStart(SelStart());
  try {
    const char16_t c = key.unicode();
    if (c == u'+' || c == u'-') {
      Step(c == u'+');
      key = QChar();
    } else if (c >= u'0' && c <= u'9') {
      if (!AcceptsText(Replaced(SelStart(), key)))
        key = QChar();
    } else {
      // Anything else, Backspace and Escape included (Escape did its work
      // as a key already), changes nothing.
      key = QChar();
    }
  } catch (...) {
    key = QChar();
  }
  TMaskedEdit::KeyPress(key);
}

bool TTimeAngleEdit::AcceptsText(const QString &candidate) const
{
  const std::string text = candidate.toStdString();
  return layout_.write(layout_.read(text)) == text;
}

void TTimeAngleEdit::Step(bool up)
{
  const int p = std::min(SelStart(), layout_.lastDigit);
  if (const auto text = layout_.step(Text().toStdString(), p, up))
    WriteText(FromAscii(*text), true);
  SetSelStart(p);
}

TTimeZone::TTimeZone(QWidget *parent) : TTimeAngleEdit(OffsetLayout, parent)
{
  SetEditMask(QStringLiteral("#00:00"));
  SetText(QStringLiteral("+00:00"));
  SetMinimumBounds(52, 23);
}

TADTimeEdit::TADTimeEdit(QWidget *parent) : TTimeAngleEdit(TimeLayout, parent)
{
  SetEditMask(QStringLiteral("00:00:00"));
  SetText(QStringLiteral("12:00:00"));
  SetMinimumBounds(66, 19);
}
