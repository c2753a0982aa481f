/*
 * The edit keeps an era date-time text and its Julian day in step. Change reads the text into a
 * Julian day and caches the calendar values of that day. Each single step splits a Julian day into
 * fields, changes one field, joins them back and clamps the result to minVal_ or maxVal_. The
 * plural steps repeat a single step through Repeat. StepAt picks the field and count from the
 * caret position, and Command rewrites the era letters.
 */
#include "datetimeedit.h"

#include <algorithm>
#include <cstdlib>

#include "datetimecalendar.h"

using namespace DateTimeEdit;

namespace {

// The calendar fields of one Julian day, in the order that JulianDayToDateTime and
// DateTimeToJulianDay take them: year, month, day, hour, minute, second.
struct Fields {
  std::int32_t Y = 0, M = 0, D = 0, h = 0, n = 0, s = 0;
};

// JulianDayToDateTime rounds to whole seconds, so Join(Split(J)) can differ from J by up to half a
// second.
Fields Split(long double J) {
  Fields f;
  JulianDayToDateTime(J, f.Y, f.M, f.D, f.h, f.n, f.s);
  return f;
}

long double Join(const Fields &f) { return DateTimeToJulianDay(f.Y, f.M, f.D, f.h, f.n, f.s); }

// The first day of the Gregorian calendar, whose day before is 1582-10-04.
bool IsFirstGregorianDay(const Fields &f) { return f.Y == 1582 && f.M == 10 && f.D == 15; }

// The day clamped to the length of its month; October 1582 counts 31 days
// here, since its days 22 to 31 exist (only 5 to 14 are missing).
void ClampDayToMonth(Fields &f) {
  const std::int32_t length = f.Y == 1582 && f.M == 10 ? 31 : CalcDaysInMonth(f.Y, f.M);
  // Example: NextMonth from 2001-01-31 leaves M = 2 with D = 31, which is clamped here to 28.
  f.D = MinInt(length, f.D);
}

// The day and time fields, in the order of the text.
enum Field { DayField, HourField, MinuteField, SecondField };

// Any field number past MinuteField selects the seconds. Lowered relies on DayField to SecondField
// being 0 to 3, because it indexes its table with them.
std::int32_t &Part(Fields &f, int field) {
  switch (field) {
    case DayField:
      return f.D;
    case HourField:
      return f.h;
    case MinuteField:
      return f.n;
    default:
      return f.s;
  }
}

// The field one up; what runs over carries into the next field when the
// fields are joined.
long double Bumped(long double J, int field) {
  Fields f = Split(J);
  // Example: NextSecond at 12:00:59 gives s = 60, and the join carries this to 12:01:00.
  Part(f, field) += 1;
  return Join(f);
}

// The field one down. The days 1582-10-05 to 1582-10-14 do not exist: a
// step back from 1582-10-15 with the fields after the day, down to the
// stepped one, all zero lands on 1582-10-04 with those fields at their
// last values (23, 59, 59).
long double Lowered(long double J, int field) {
  Fields f = Split(J);
  bool fromGap = IsFirstGregorianDay(f);
  // For DayField the loop runs zero times, so any time on 1582-10-15 counts. Example: PrevMinute
  // at 1582-10-15 00:00:30 has h = 0 and n = 0, so the result is 1582-10-04 23:59:30; the seconds
  // lie above the stepped field and keep their value.
  for (int lower = HourField; lower <= field; ++lower) fromGap = fromGap && Part(f, lower) == 0;
  if (fromGap) {
    static constexpr std::int32_t last[] = {4, 23, 59, 59};
    for (int lower = DayField; lower <= field; ++lower) Part(f, lower) = last[lower];
  } else {
    // A field that drops below zero borrows from the next one when joined, for example PrevSecond
    // at 12:00:00 gives 11:59:59.
    Part(f, field) -= 1;
  }
  return Join(f);
}

} // namespace

TDateTimeEdit::TDateTimeEdit(QWidget *parent) : TValueEdit({TextToJulianDay, JulianDayToText}, 21, parent) {
  SetEditMask(QStringLiteral("AA\\ 0000\\-00\\-00\\ 00:00:00"));
  SetText(QStringLiteral("AD 2000-01-01 12:00:00"));
  SetMinimumBounds(146, 23);
}

void TDateTimeEdit::Change() {
  // julianDay_ is read first because every cached value below is derived from it or from its
  // fields.
  julianDay_ = Read(Text());
  unixTimeStamp_ = JulianDayToUnixTime(julianDay_);
  const Fields f = Split(julianDay_);
  dayOfYear_ = CalcDayOfYear(f.Y, f.M, f.D);
  daysInYear_ = CalcDaysInYear(f.Y);
  daysInMonth_ = CalcDaysInMonth(f.Y, f.M);
  weekDay_ = CalcWeekDay(julianDay_);
  leap_ = IsLeapYear(f.Y);
  calendar_ = IsGregorianDate(f.Y, f.M, f.D) ? QStringLiteral("Gregorian") : QStringLiteral("Julian");
  year_ = f.Y;
  month_ = f.M;
  day_ = f.D;
  hour_ = f.h;
  minutes_ = f.n;
  seconds_ = f.s;
}

// ---------------------------------------------------------------- stepping

long double TDateTimeEdit::NextYear(long double J) const {
  Fields f = Split(J);
  f.Y += 1;
  // Example: NextYear from 2000-02-29 gives 2001-02-28.
  f.D = MinInt(CalcDaysInMonth(f.Y, f.M), f.D);
  // A step past the bound stops at maxVal_ instead of being refused.
  return MinReal(Join(f), maxVal_);
}

long double TDateTimeEdit::PrevYear(long double J) const {
  Fields f = Split(J);
  f.Y -= 1;
  f.D = MinInt(CalcDaysInMonth(f.Y, f.M), f.D);
  return MaxReal(Join(f), minVal_);
}

long double TDateTimeEdit::NextMonth(long double J) const {
  Fields f = Split(J);
  if (++f.M > 12) {
    f.M = 1;
    f.Y += 1;
  }
  ClampDayToMonth(f);
  return MinReal(Join(f), maxVal_);
}

long double TDateTimeEdit::PrevMonth(long double J) const {
  Fields f = Split(J);
  if (--f.M < 1) {
    f.M = 12;
    f.Y -= 1;
  }
  ClampDayToMonth(f);
  return MaxReal(Join(f), minVal_);
}

long double TDateTimeEdit::NextDay(long double J) const { return MinReal(Bumped(J, DayField), maxVal_); }
long double TDateTimeEdit::PrevDay(long double J) const { return MaxReal(Lowered(J, DayField), minVal_); }
long double TDateTimeEdit::NextHour(long double J) const { return MinReal(Bumped(J, HourField), maxVal_); }
long double TDateTimeEdit::PrevHour(long double J) const { return MaxReal(Lowered(J, HourField), minVal_); }
long double TDateTimeEdit::NextMinute(long double J) const {
  return MinReal(Bumped(J, MinuteField), maxVal_);
}
long double TDateTimeEdit::PrevMinute(long double J) const {
  return MaxReal(Lowered(J, MinuteField), minVal_);
}
long double TDateTimeEdit::NextSecond(long double J) const {
  return MinReal(Bumped(J, SecondField), maxVal_);
}
long double TDateTimeEdit::PrevSecond(long double J) const {
  return MaxReal(Lowered(J, SecondField), minVal_);
}

// Each single step clamps on its own, so once the value reaches a bound, the remaining steps keep
// it there.
long double TDateTimeEdit::Repeat(long double (TDateTimeEdit::*step)(long double) const, std::int32_t n,
                                  long double J) const {
  // The count is taken as a long long before llabs, so n = INT32_MIN does not overflow. With n =
  // 0, J is returned unchanged.
  const long long count = std::llabs(static_cast<long long>(n));
  for (long long i = 0; i < count; ++i) J = (this->*step)(J);
  return J;
}

long double TDateTimeEdit::NextYears(std::int32_t n, long double J) const {
  return Repeat(&TDateTimeEdit::NextYear, n, J);
}
long double TDateTimeEdit::PrevYears(std::int32_t n, long double J) const {
  return Repeat(&TDateTimeEdit::PrevYear, n, J);
}
long double TDateTimeEdit::NextMonths(std::int32_t n, long double J) const {
  return Repeat(&TDateTimeEdit::NextMonth, n, J);
}
long double TDateTimeEdit::PrevMonths(std::int32_t n, long double J) const {
  return Repeat(&TDateTimeEdit::PrevMonth, n, J);
}
long double TDateTimeEdit::NextDays(std::int32_t n, long double J) const {
  return Repeat(&TDateTimeEdit::NextDay, n, J);
}
long double TDateTimeEdit::PrevDays(std::int32_t n, long double J) const {
  return Repeat(&TDateTimeEdit::PrevDay, n, J);
}
long double TDateTimeEdit::NextHours(std::int32_t n, long double J) const {
  return Repeat(&TDateTimeEdit::NextHour, n, J);
}
long double TDateTimeEdit::PrevHours(std::int32_t n, long double J) const {
  return Repeat(&TDateTimeEdit::PrevHour, n, J);
}
long double TDateTimeEdit::NextMinutes(std::int32_t n, long double J) const {
  return Repeat(&TDateTimeEdit::NextMinute, n, J);
}
long double TDateTimeEdit::PrevMinutes(std::int32_t n, long double J) const {
  return Repeat(&TDateTimeEdit::PrevMinute, n, J);
}
long double TDateTimeEdit::NextSeconds(std::int32_t n, long double J) const {
  return Repeat(&TDateTimeEdit::NextSecond, n, J);
}
long double TDateTimeEdit::PrevSeconds(std::int32_t n, long double J) const {
  return Repeat(&TDateTimeEdit::PrevSecond, n, J);
}

// ---------------------------------------------------------------- keys

bool TDateTimeEdit::Command(QChar key) {
  // The caret is set to the year's first digit.
  if (key == u'A') {
    WriteText(QStringLiteral("AD") + Text().mid(2));
    SetSelStart(3);
    return true;
  }
  if (key == u'B') {
    // The thousands digit is forced to 0. Example: "AD 2000-01-01 12:00:00" becomes "BC 0000-01-01
    // 12:00:00", which the next line turns into "BC 0001…" because the year pattern of
    // TextToJulianDay has no year 0000.
    QString t = QStringLiteral("BC 0") + Text().mid(4);
    if (t.startsWith(QStringLiteral("BC 0000"))) t = QStringLiteral("BC 0001") + t.mid(7);
    WriteText(t);
    SetSelStart(4);
    return true;
  }
  return false;
}

void TDateTimeEdit::StepAt(int p, bool up) {
  struct Row {
    long double (TDateTimeEdit::*next)(std::int32_t, long double) const;
    long double (TDateTimeEdit::*prev)(std::int32_t, long double) const;
  };
  const Row years{&TDateTimeEdit::NextYears, &TDateTimeEdit::PrevYears};
  const Row months{&TDateTimeEdit::NextMonths, &TDateTimeEdit::PrevMonths};
  const Row days{&TDateTimeEdit::NextDays, &TDateTimeEdit::PrevDays};
  const Row hours{&TDateTimeEdit::NextHours, &TDateTimeEdit::PrevHours};
  const Row minutes{&TDateTimeEdit::NextMinutes, &TDateTimeEdit::PrevMinutes};
  const Row seconds{&TDateTimeEdit::NextSeconds, &TDateTimeEdit::PrevSeconds};
  const Row *row = nullptr;
  std::int32_t n = 1;
  // p is the zero-based caret index in the masked text. Each digit steps its own field by its
  // place value: p = 4 is the hundreds digit of the year, so the step is 100 years. Positions of
  // separators match no case and do nothing.
  switch (p) {
    case 3:
      row = &years;
      n = 1000;
      break;
    case 4:
      row = &years;
      n = 100;
      break;
    case 5:
      row = &years;
      n = 10;
      break;
    case 6:
      row = &years;
      break;
    case 8:
      row = &months;
      n = 10;
      break;
    case 9:
      row = &months;
      break;
    case 11:
      row = &days;
      n = 10;
      break;
    case 12:
      row = &days;
      break;
    case 14:
      row = &hours;
      n = 10;
      break;
    case 15:
      row = &hours;
      break;
    case 17:
      row = &minutes;
      n = 10;
      break;
    case 18:
      row = &minutes;
      break;
    case 20:
      row = &seconds;
      n = 10;
      break;
    case 21:
      row = &seconds;
      break;
    default:
      break;
  }
  if (row) {
    const QString text = Text();
    // The start value is read from the text itself rather than from julianDay_, so the step works
    // on what is shown.
    long double J = TextToJulianDay(text.toStdString());
    J = (this->*(up ? row->next : row->prev))(n, J);
    // Example: NextYear from "BC 0001" (year 0) gives "AD 0001". The first letters differ, so the
    // text is left unchanged.
    const QString t = FromAscii(JulianDayToText(J));
    // A step that would carry the date into the other era changes nothing.
    if (!t.isEmpty() && !text.isEmpty() && t[0] == text[0]) WriteText(t);
  }
}
