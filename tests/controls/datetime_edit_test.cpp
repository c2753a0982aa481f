// The era date-time edit: stepping with its bounds, era and 1582 rules,
// the era keys, the typed digit check and the calendar values.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFocusEvent>

#include "datetimecalendar.h"
#include "datetimeedit.h"
#include "keys.h"

namespace {

const char *const Noon2000 = "AD 2000-01-01 12:00:00";

TEST(DateTimeEdit, StepKeys) {
  const KeyRow rows[] = {
      // Bounds: the step lands exactly on them, time of day included.
      {"AD 2999-06-15 10:00:00", 6, Ch('+'), "AD 2999-12-31 23:59:59", 6},
      {Noon2000, 3, Ch('+'), "AD 2999-12-31 23:59:59", 3},
      {Noon2000, 3, Ch('-'), "AD 1000-01-01 12:00:00", 3},
      {"BC 0999-01-05 00:00:00", 11, Ch('-'), "BC 0999-01-01 00:00:00", 11},
      {"BC 0999-01-01 00:00:00", 21, Ch('-'), "BC 0999-01-01 00:00:00", 21},
      {"BC 0999-01-01 00:00:00", 6, Down, "BC 0999-01-01 00:00:00", 6},
      {"AD 2999-12-31 23:59:59", 21, Up, "AD 2999-12-31 23:59:59", 21},
      {"AD 2999-12-31 23:59:59", 3, Ch('+'), "AD 2999-12-31 23:59:59", 3},
      // A step into the other era changes nothing.
      {"AD 0001-05-05 00:00:00", 6, Ch('-'), "AD 0001-05-05 00:00:00", 6},
      {"AD 0050-03-03 00:00:00", 4, Ch('-'), "AD 0050-03-03 00:00:00", 4},
      {"BC 0001-12-31 23:59:59", 21, Ch('+'), "BC 0001-12-31 23:59:59", 21},
      {"BC 0001-12-31 23:59:58", 21, Ch('+'), "BC 0001-12-31 23:59:59", 21},
      // The ten missing days of October 1582.
      {"AD 1582-10-04 12:00:00", 12, Ch('+'), "AD 1582-10-15 12:00:00", 12},
      {"AD 1582-10-15 12:00:00", 12, Ch('-'), "AD 1582-10-04 12:00:00", 12},
      {"AD 1582-10-15 00:30:00", 15, Ch('-'), "AD 1582-10-04 23:30:00", 15},
      {"AD 1582-10-15 00:00:00", 18, Ch('-'), "AD 1582-10-04 23:59:00", 18},
      {"AD 1582-10-15 00:00:00", 21, Ch('-'), "AD 1582-10-04 23:59:59", 21},
      {"AD 1582-10-04 23:59:59", 21, Ch('+'), "AD 1582-10-15 00:00:00", 21},
      {"AD 1582-10-16 00:00:00", 11, Ch('-'), "AD 1582-09-26 00:00:00", 11},
      // Tens over the gap: the single steps cross it where their own field
      // and the fields below it reach zero, not before.
      {"AD 1582-10-15 05:00:00", 14, Ch('-'), "AD 1582-10-04 19:00:00", 14},
      {"AD 1582-10-15 00:05:00", 17, Ch('-'), "AD 1582-10-04 23:55:00", 17},
      {"AD 1582-10-15 00:00:20", 20, Ch('-'), "AD 1582-10-15 00:00:10", 20},
      {"AD 1582-10-15 00:00:05", 20, Ch('-'), "AD 1582-10-04 23:59:55", 20},
      {"AD 1582-10-15 00:30:20", 15, Ch('-'), "AD 1582-10-04 23:30:20", 15},
      {"AD 1582-10-15 01:00:00", 18, Ch('-'), "AD 1582-10-15 00:59:00", 18},
      {"AD 1582-10-15 18:00:00", 11, Ch('-'), "AD 1582-09-25 18:00:00", 11},
      // Months and years clamp the day.
      {"AD 2000-01-31 08:00:00", 9, Ch('+'), "AD 2000-02-29 08:00:00", 9},
      {"AD 2000-02-29 08:00:00", 9, Ch('+'), "AD 2000-03-29 08:00:00", 9},
      {"AD 2000-01-31 08:00:00", 8, Ch('+'), "AD 2000-11-29 08:00:00", 8},
      {"AD 2000-01-15 08:00:00", 9, Ch('-'), "AD 1999-12-15 08:00:00", 9},
      {"AD 1582-09-30 08:00:00", 9, Ch('+'), "AD 1582-10-30 08:00:00", 9},
      {"AD 1582-09-10 08:00:00", 9, Ch('+'), "AD 1582-10-20 08:00:00", 9},
      {"AD 1582-11-10 08:00:00", 9, Ch('-'), "AD 1582-10-20 08:00:00", 9},
      {"AD 1581-10-25 08:00:00", 6, Ch('+'), "AD 1582-10-21 08:00:00", 6},
      {"AD 1583-10-25 08:00:00", 6, Ch('-'), "AD 1582-10-21 08:00:00", 6},
      {"AD 2000-02-29 08:00:00", 6, Ch('+'), "AD 2001-02-28 08:00:00", 6},
      // Century years: 1900 is no leap year, 2000 is one.
      {"AD 1900-01-31 08:00:00", 9, Ch('+'), "AD 1900-02-28 08:00:00", 9},
      {"AD 1900-02-28 08:00:00", 12, Ch('+'), "AD 1900-03-01 08:00:00", 12},
      {"AD 2000-02-28 08:00:00", 12, Ch('+'), "AD 2000-02-29 08:00:00", 12},
      {"AD 1904-02-29 08:00:00", 4, Ch('+'), "AD 2004-02-28 08:00:00", 4}, // clamped in 1905
      {"AD 1999-02-28 08:00:00", 6, Ch('+'), "AD 2000-02-28 08:00:00", 6},
      {"AD 1896-02-29 08:00:00", 5, Ch('+'), "AD 1906-02-28 08:00:00", 5},
      // Tens are ten single steps.
      {Noon2000, 20, Ch('+'), "AD 2000-01-01 12:00:10", 20},
      {Noon2000, 14, Ch('-'), "AD 2000-01-01 02:00:00", 14},
      {Noon2000, 11, Ch('-'), "AD 1999-12-22 12:00:00", 11},
      {Noon2000, 17, Up, "AD 2000-01-01 12:10:00", 17},
      {Noon2000, 5, Down, "AD 1990-01-01 12:00:00", 5},
      {Noon2000, 4, Up, "AD 2100-01-01 12:00:00", 4},
      // Separators and the era have no step; behind the end is the seconds.
      {Noon2000, 7, Ch('+'), Noon2000, 7},
      {Noon2000, 0, Up, Noon2000, 0},
      {Noon2000, 22, Ch('+'), "AD 2000-01-01 12:00:01", 21},
      {Noon2000, 21, Up, "AD 2000-01-01 12:00:01", 21},
      {Noon2000, 21, Down, "AD 2000-01-01 11:59:59", 21},
      {Noon2000, 15, Del, Noon2000, 15},
      {Noon2000, 15, Backspace, Noon2000, 15},
      {Noon2000, 15, Esc, Noon2000, 15},
      // A text of mask blanks stays as it is.
      {"__ ____-__-__ __:__:__", 21, Ch('+'), "__ ____-__-__ __:__:__", 21},
  };
  TDateTimeEdit edit;
  RunRows(edit, rows, &TDateTimeEdit::JulianDay, DateTimeEdit::TextToJulianDay);
}

TEST(DateTimeEdit, EraAndDigitKeys) {
  const KeyRow rows[] = {
      {Noon2000, 0, Ch('B'), "BC 0001-01-01 12:00:00", 4},
      {"AD 2015-03-01 12:00:00", 12, Ch('b'), "BC 0015-03-01 12:00:00", 4},
      {"BC 0015-03-01 12:00:00", 12, Ch('a'), "AD 0015-03-01 12:00:00", 3},
      {Noon2000, 3, Ch('1'), "AD 1000-01-01 12:00:00", 4},
      {Noon2000, 3, Ch('0'), Noon2000, 3},
      {Noon2000, 3, Ch('3'), Noon2000, 3},
      {Noon2000, 7, Ch('1'), Noon2000, 7},
      {Noon2000, 22, Ch('1'), Noon2000, 22},
      {Noon2000, 9, Ch('9'), "AD 2000-09-01 12:00:00", 11},
      {Noon2000, 14, Ch('2'), "AD 2000-01-01 22:00:00", 15},
      {Noon2000, 14, Ch('3'), Noon2000, 14},
      {Noon2000, 0, Ch('X'), Noon2000, 0},
      {"AD 2000-02-01 12:00:00", 11, Ch('3'), "AD 2000-02-01 12:00:00", 11},
      {"AD 1582-10-04 12:00:00", 11, Ch('1'), "AD 1582-10-04 12:00:00", 11},
      {"AD 1582-10-04 12:00:00", 11, Ch('2'), "AD 1582-10-24 12:00:00", 12},
      {"BC 0999-06-01 12:00:00", 3, Ch('1'), "BC 0999-06-01 12:00:00", 3},
      {Noon2000, 12, Ch('A'), Noon2000, 3}, // AD already: no change
      {"BC 0015-03-01 12:00:00", 6, Ch('B'), "BC 0015-03-01 12:00:00", 4},
      // Digits reach the bounds exactly, and not a second beyond.
      {"BC 0999-01-01 00:00:10", 20, Ch('0'), "BC 0999-01-01 00:00:00", 21},
      {"BC 0999-01-11 00:00:00", 11, Ch('0'), "BC 0999-01-01 00:00:00", 12},
      {"BC 1000-12-31 23:59:58", 21, Ch('9'), "BC 1000-12-31 23:59:58", 21},
      {"AD 2999-12-31 23:59:50", 21, Ch('9'), "AD 2999-12-31 23:59:59", 22},
      {"AD 2999-12-21 23:59:59", 11, Ch('3'), "AD 2999-12-31 23:59:59", 12},
      // Century years: 29 February only in 2000.
      {"AD 1900-02-19 12:00:00", 11, Ch('2'), "AD 1900-02-19 12:00:00", 11},
      {"AD 2000-02-19 12:00:00", 11, Ch('2'), "AD 2000-02-29 12:00:00", 12},
  };
  TDateTimeEdit edit;
  RunRows(edit, rows, &TDateTimeEdit::JulianDay, DateTimeEdit::TextToJulianDay);
}

TEST(DateTimeEdit, ReadOnlyIgnoresEveryKey) {
  TDateTimeEdit edit;
  edit.setReadOnly(true);
  QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(&edit, &focus);
  edit.SetText(QStringLiteral("AD 2015-03-01 12:00:00"));
  for (Key key : {Up, Down, Ch('+'), Ch('-'), Ch('A'), Ch('B'), Ch('1'), Del, Backspace, Esc}) {
    SCOPED_TRACE(testing::PrintToString(key));
    edit.SetSelStart(6);
    Press(&edit, key);
    EXPECT_EQ(edit.Text(), QStringLiteral("AD 2015-03-01 12:00:00"));
  }
}

TEST(DateTimeEdit, Values) {
  TDateTimeEdit edit;
  EXPECT_EQ(edit.JulianDay(), 2451545.0L); // from the initial text on
  EXPECT_EQ(edit.UnixTimeStamp(), 946728000.0L);
  EXPECT_EQ(edit.DayOfYear(), 1);
  EXPECT_EQ(edit.DaysInYear(), 366);
  EXPECT_EQ(edit.DaysInMonth(), 31);
  EXPECT_EQ(edit.WeekDay(), 7);
  EXPECT_TRUE(edit.Leap());
  EXPECT_EQ(edit.Calendar(), QStringLiteral("Gregorian"));
  EXPECT_EQ(edit.Year(), 2000);
  EXPECT_EQ(edit.Month(), 1);
  EXPECT_EQ(edit.Day(), 1);
  EXPECT_EQ(edit.Hour(), 12);
  EXPECT_EQ(edit.Minutes(), 0);
  EXPECT_EQ(edit.Seconds(), 0);

  edit.SetText(QStringLiteral("AD 1970-01-01 00:00:00"));
  EXPECT_EQ(edit.UnixTimeStamp(), 0.0L);

  // Century years after 1582 are leap years only when divisible by 400.
  edit.SetText(QStringLiteral("AD 1900-02-10 00:00:00"));
  EXPECT_FALSE(edit.Leap());
  EXPECT_EQ(edit.DaysInYear(), 365);
  EXPECT_EQ(edit.DaysInMonth(), 28);
  edit.SetText(QStringLiteral("AD 2000-02-10 00:00:00"));
  EXPECT_TRUE(edit.Leap());
  EXPECT_EQ(edit.DaysInYear(), 366);
  EXPECT_EQ(edit.DaysInMonth(), 29);
  edit.SetText(QStringLiteral("AD 1900-12-31 00:00:00"));
  EXPECT_EQ(edit.DayOfYear(), 365);

  edit.SetText(QStringLiteral("AD 1582-10-04 18:00:00"));
  EXPECT_EQ(edit.Calendar(), QStringLiteral("Julian"));
  EXPECT_EQ(edit.DaysInMonth(), 21);
  EXPECT_EQ(edit.DaysInYear(), 355);
  EXPECT_EQ(edit.DayOfYear(), 277);
  EXPECT_EQ(edit.WeekDay(), 5);
  EXPECT_FALSE(edit.Leap());
  EXPECT_EQ(edit.Hour(), 18);

  // A day its month does not have: the values follow the Julian day.
  edit.SetText(QStringLiteral("AD 2001-02-30 00:00:00"));
  EXPECT_EQ(edit.Month(), 3);
  EXPECT_EQ(edit.Day(), 2);

  // A text that does not parse: AD 3999-11-30 00:00:00.
  edit.SetText(QString());
  EXPECT_EQ(edit.JulianDay(), DateTimeEdit::DateTimeToJulianDay(4000, 0, 0, 0, 0, 0));
  EXPECT_EQ(edit.Year(), 3999);
  EXPECT_EQ(edit.Month(), 11);
  EXPECT_EQ(edit.Day(), 30);
  EXPECT_EQ(edit.Hour(), 0);
  EXPECT_EQ(edit.Calendar(), QStringLiteral("Gregorian"));
}

TEST(DateTimeEdit, SteppingMethods) {
  TDateTimeEdit edit;
  const long double jan31 = DateTimeEdit::DateTimeToJulianDay(2001, 1, 31, 8, 0, 0);
  // n counts by its magnitude; 0 changes nothing; a clamped day stays
  // clamped.
  EXPECT_EQ(edit.NextMonths(-2, jan31), edit.NextMonths(2, jan31));
  EXPECT_EQ(edit.NextMonths(2, jan31), DateTimeEdit::DateTimeToJulianDay(2001, 3, 28, 8, 0, 0));
  EXPECT_EQ(edit.PrevYears(0, jan31), jan31);
  EXPECT_EQ(edit.NextDays(std::numeric_limits<std::int32_t>::min() + 2147483640, jan31),
            edit.NextDays(8, jan31));
  // Once on a bound, every further step stays there.
  EXPECT_EQ(edit.PrevDays(5000, jan31 - 2000000.0L), edit.MinVal());
  EXPECT_EQ(edit.NextSeconds(3, edit.MaxVal()), edit.MaxVal());
  EXPECT_EQ(edit.NextYears(2, DateTimeEdit::DateTimeToJulianDay(2999, 1, 1, 0, 0, 0)), edit.MaxVal());

  // The bounds are the program's to set; typed digits follow them too.
  edit.SetMaxVal(DateTimeEdit::DateTimeToJulianDay(2000, 12, 31, 0, 0, 0));
  EXPECT_EQ(edit.NextYear(DateTimeEdit::DateTimeToJulianDay(2000, 6, 1, 0, 0, 0)), edit.MaxVal());
  edit.SetText(QString::fromLatin1(Noon2000));
  edit.SetSelStart(6);
  Press(&edit, Ch('1'));
  EXPECT_EQ(edit.Text(), QString::fromLatin1(Noon2000));
  edit.SetSelStart(9);
  Press(&edit, Ch('2'));
  EXPECT_EQ(edit.Text(), QStringLiteral("AD 2000-02-01 12:00:00"));
  EXPECT_EQ(edit.MinVal(), TDateTimeEdit::DefaultMinVal);
}

// With bounds on whole seconds, a typed digit may land exactly on either
// bound but not one second beyond it.
TEST(DateTimeEdit, DigitsWithinBoundsSetByTheProgram) {
  TDateTimeEdit edit;
  edit.SetMinVal(DateTimeEdit::DateTimeToJulianDay(2000, 1, 1, 0, 0, 0));
  edit.SetMaxVal(DateTimeEdit::DateTimeToJulianDay(2000, 12, 31, 0, 0, 0));
  const KeyRow rows[] = {
      {"AD 2000-01-02 00:00:00", 12, Ch('1'), "AD 2000-01-01 00:00:00", 14},
      {"AD 1999-12-31 23:59:58", 21, Ch('9'), "AD 1999-12-31 23:59:58", 21},
      {"AD 2000-01-01 00:00:10", 20, Ch('0'), "AD 2000-01-01 00:00:00", 21},
      {"AD 2000-12-30 00:00:00", 12, Ch('1'), "AD 2000-12-31 00:00:00", 14},
      {"AD 2000-12-30 00:00:01", 12, Ch('1'), "AD 2000-12-30 00:00:01", 12},
      {"AD 2000-12-31 00:00:00", 21, Ch('1'), "AD 2000-12-31 00:00:00", 21},
      {"AD 2000-12-30 00:00:00", 21, Up, "AD 2000-12-30 00:00:01", 21},
      {"AD 2000-12-31 00:00:00", 21, Up, "AD 2000-12-31 00:00:00", 21},
      {"AD 2000-01-01 00:00:00", 21, Down, "AD 2000-01-01 00:00:00", 21},
  };
  RunRows(edit, rows, &TDateTimeEdit::JulianDay, DateTimeEdit::TextToJulianDay);
}

} // namespace
