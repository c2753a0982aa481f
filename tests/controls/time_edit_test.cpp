// The offset and time-of-day edits: the typed digit check, the steps by the
// caret and the values.
#include <memory>

#include <gtest/gtest.h>
#include <QApplication>
#include <QFocusEvent>

#include "angleformats.h"

#include "keys.h"
#include "timeformats.h"
#include "timezoneedit.h"

namespace {

constexpr long double Tol = 1e-15L;

TEST(TimeEdits, OffsetKeys) {
  const KeyRow rows[] = {
      {"+05:30", 1, Ch('2'), "+05:30", 1}, // +25:30 would format as +01:30
      {"+05:30", 1, Ch('1'), "+15:30", 2},
      {"+05:30", 2, Ch('9'), "+09:30", 4}, // the caret skips the colon
      {"+05:30", 4, Ch('7'), "+05:30", 4}, // +05:70 would format as +06:10
      {"+05:30", 0, Ch('1'), "+05:30", 0}, // no sign, no offset
      {"-00:00", 4, Ch('0'), "-00:00", 4}, // zero formats as +00:00
      {"-00:00", 2, Ch('1'), "-01:00", 4},
      {"+00:00", 0, Ch('-'), "-00:00", 0},
      {"-05:00", 0, Ch('+'), "+05:00", 0},
      {"+05:30", 0, Ch('+'), "+05:30", 0}, // the sign it has: no change
      {"-05:30", 0, Down, "-05:30", 0},
      {"+05:30", 2, Ch('5'), "+05:30", 4}, // the digit it has: no change
      {"+05:59", 5, Up, "+06:00", 5},
      {"+05:00", 1, Down, "-05:00", 1},
      {"+23:00", 2, Up, "+00:00", 2},
      {"+00:30", 2, Down, "-00:30", 2},
      {"+15:00", 1, Up, "+01:00", 1},
      {"+05:30", 4, Down, "+05:20", 4},
      {"+05:30", 3, Ch('+'), "+05:30", 3}, // the colon has no step
      {"+05:30", 6, Ch('+'), "+05:31", 5}, // behind the last digit: units of minutes
      {"+05:30", 0, Del, "+05:30", 0},
      {"+05:30", 0, Backspace, "+05:30", 0},
      {"+05:30", 1, Ch('a'), "+05:30", 1},
      {"+_5:30", 1, Up, "+10:00", 1}, // a text that does not parse steps from zero
  };
  TTimeZone edit;
  RunRows(edit, rows, &TTimeZone::radians, TimeZone::OffsetTextToRad);
  // The sign step on zero leaves -00:00, whose values are all zero.
  RunRow(edit, {"+00:00", 0, Ch('-'), "-00:00", 0});
  EXPECT_EQ(edit.AsHours(), 0.0L);
  EXPECT_EQ(edit.AsSeconds(), 0.0L);
}

// Up and Down at every caret position of the offset, and the carries of
// the tens of minutes (a step of ten single minutes) across the hours,
// through zero and around the day.
TEST(TimeEdits, OffsetStepsAtEveryCaret) {
  const KeyRow rows[] = {
      {"+05:50", 0, Up, "+05:50", 0},   {"+05:50", 0, Down, "-05:50", 0}, {"+05:50", 1, Up, "+15:50", 1},
      {"+05:50", 1, Down, "-04:10", 1}, {"+05:50", 2, Up, "+06:50", 2},   {"+05:50", 2, Down, "+04:50", 2},
      {"+05:50", 3, Up, "+05:50", 3},   {"+05:50", 3, Down, "+05:50", 3}, {"+05:50", 4, Up, "+06:00", 4},
      {"+05:50", 4, Down, "+05:40", 4}, {"+05:50", 5, Up, "+05:51", 5},   {"+05:50", 5, Down, "+05:49", 5},
      {"+05:50", 6, Up, "+05:51", 5},   {"+05:50", 6, Down, "+05:49", 5}, {"+05:55", 4, Up, "+06:05", 4},
      {"+05:05", 4, Down, "+04:55", 4}, {"+00:05", 4, Down, "-00:05", 4}, {"-00:05", 4, Up, "+00:05", 4},
      {"-01:05", 4, Up, "-00:55", 4},   {"+23:55", 4, Up, "+00:05", 4},   {"-23:55", 4, Down, "-00:05", 4},
      {"+09:59", 5, Up, "+10:00", 5},
  };
  TTimeZone edit;
  RunRows(edit, rows, &TTimeZone::radians, TimeZone::OffsetTextToRad);
}

TEST(TimeEdits, TimeOfDayKeys) {
  const KeyRow rows[] = {
      {"19:00:00", 0, Ch('2'), "19:00:00", 0}, // 29:00:00 formats as 05:00:00
      {"19:00:00", 1, Ch('3'), "13:00:00", 3}, {"13:00:00", 0, Ch('2'), "23:00:00", 1},
      {"12:00:00", 3, Ch('6'), "12:00:00", 3}, {"12:00:00", 6, Ch('5'), "12:00:50", 7},
      {"12:00:00", 7, Ch('5'), "12:00:05", 8}, {"00:00:00", 7, Down, "23:59:59", 7},
      {"20:00:00", 0, Up, "06:00:00", 0},      {"05:00:00", 0, Down, "19:00:00", 0},
      {"23:59:59", 7, Up, "00:00:00", 7},      {"12:00:00", 3, Up, "12:10:00", 3},
      {"12:00:00", 4, Down, "11:59:00", 4},    {"12:00:00", 6, Ch('-'), "11:59:50", 6},
      {"12:00:00", 2, Up, "12:00:00", 2},      {"12:00:00", 5, Down, "12:00:00", 5},
      {"12:00:00", 8, Ch('+'), "12:00:01", 7}, {"12:00:00", 1, Ch('2'), "12:00:00", 3},
      {"12:00:00", 1, Del, "12:00:00", 1},     {"12:00:00", 1, Backspace, "12:00:00", 1},
  };
  TADTimeEdit edit;
  RunRows(edit, rows, &TADTimeEdit::radians, ADTimeEdit::TimeTextToRad);
}

TEST(TimeEdits, Values) {
  TTimeZone zone;
  EXPECT_EQ(zone.Text(), QStringLiteral("+00:00"));
  EXPECT_EQ(zone.AsHours(), 0.0L);
  zone.SetText(QStringLiteral("+05:30"));
  EXPECT_NEAR(zone.AsHours(), 5.5L, Tol);
  EXPECT_NEAR(zone.AsMinutes(), 330.0L, 1e-12L);
  EXPECT_NEAR(zone.AsSeconds(), 19800.0L, 1e-10L);
  EXPECT_NEAR(zone.AsDayFraction(), 5.5L / 24.0L, Tol);
  EXPECT_EQ(zone.radians(), TimeZone::OffsetTextToRad("+05:30"));
  zone.SetText(QStringLiteral("-03:00"));
  EXPECT_NEAR(zone.AsHours(), -3.0L, Tol);
  zone.SetText(QStringLiteral("05:30"));
  EXPECT_EQ(zone.Text(), QStringLiteral("05_:0_")); // placed by position
  EXPECT_EQ(zone.AsHours(), 0.0L);

  TADTimeEdit time;
  EXPECT_EQ(time.Text(), QStringLiteral("12:00:00"));
  EXPECT_NEAR(time.AsHours(), 12.0L, Tol);
  EXPECT_NEAR(time.radians(), AngleFormats::Pi, Tol);
  time.SetText(QStringLiteral("06:00:00"));
  EXPECT_NEAR(time.AsDayFraction(), 0.25L, Tol);
}

TEST(TimeEdits, ReadOnlyStepsButTakesNoDigitsAndRestoresNothing) {
  for (TTimeAngleEdit *edit :
       {static_cast<TTimeAngleEdit *>(new TTimeZone), static_cast<TTimeAngleEdit *>(new TADTimeEdit)}) {
    std::unique_ptr<TTimeAngleEdit> owner(edit);
    SCOPED_TRACE(edit->metaObject()->className());
    edit->setReadOnly(true);
    const QString start = edit->Text();
    const long double hours = edit->AsHours();
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &focus);
    edit->SetSelStart(1);
    Press(edit, Up);
    const QString stepped = edit->Text();
    EXPECT_NE(stepped, start);
    EXPECT_EQ(edit->AsHours(), edit->radians() / (2.0L * AngleFormats::Pi) * 24.0L);
    Press(edit, Ch('1'));
    EXPECT_EQ(edit->Text(), stepped);
    Press(edit, Esc);
    EXPECT_EQ(edit->Text(), stepped);
    Press(edit, Down);
    EXPECT_EQ(edit->Text(), start);
    EXPECT_EQ(edit->AsHours(), hours);
  }
}

} // namespace
