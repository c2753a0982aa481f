#pragma once
// The era date-time edit: an era date-time text "AD 2000-01-01 12:00:00"
// kept in step with its Julian day and the calendar values of that day.
//
// When the edit is not read-only, Up and Down (or "+" and "-") step the
// field under the caret within MinVal and MaxVal (a step that would change
// the era changes nothing), A and B switch the era, and a digit is taken
// only when the text stays a canonical date-time within the bounds. Delete,
// Backspace and Escape do nothing. A read-only edit ignores every key but
// the caret and copy keys, and leaves Escape to its window.
#include <cstdint>

#include <QString>

#include "maskededit.h"

class TDateTimeEdit : public TValueEdit {
  Q_OBJECT
  Q_PROPERTY(double JulianDay READ JulianDay STORED false)
  Q_PROPERTY(double UnixTimeStamp READ UnixTimeStamp STORED false)
  Q_PROPERTY(int DayOfYear READ DayOfYear STORED false)
  Q_PROPERTY(int DaysInYear READ DaysInYear STORED false)
  Q_PROPERTY(int DaysInMonth READ DaysInMonth STORED false)
  Q_PROPERTY(int WeekDay READ WeekDay STORED false)
  Q_PROPERTY(bool Leap READ Leap STORED false)
  Q_PROPERTY(QString Calendar READ Calendar STORED false)
  Q_PROPERTY(int Year READ Year STORED false)
  Q_PROPERTY(int Month READ Month STORED false)
  Q_PROPERTY(int Day READ Day STORED false)
  Q_PROPERTY(int Hour READ Hour STORED false)
  Q_PROPERTY(int Minutes READ Minutes STORED false)
  Q_PROPERTY(int Seconds READ Seconds STORED false)

public:
  explicit TDateTimeEdit(QWidget *parent = nullptr);

  // BC 0999-01-01 00:00:00, and 0.35 ms after AD 2999-12-31 23:59:59.
  static constexpr long double DefaultMinVal = 1356538.5L;
  static constexpr long double DefaultMaxVal = 2816787.49998843L;

  long double JulianDay() const { return julianDay_; }
  // Seconds from 1970-01-01 00:00:00 to the text's date-time taken as UTC.
  long double UnixTimeStamp() const { return unixTimeStamp_; }
  std::int32_t DayOfYear() const { return dayOfYear_; }
  std::int32_t DaysInYear() const { return daysInYear_; }
  std::int32_t DaysInMonth() const { return daysInMonth_; }
  // 1 Sunday … 7 Saturday.
  std::int32_t WeekDay() const { return weekDay_; }
  bool Leap() const { return leap_; }
  // "Gregorian" or "Julian".
  QString Calendar() const { return calendar_; }
  // Astronomical year (BC 0001 is 0).
  std::int32_t Year() const { return year_; }
  std::int32_t Month() const { return month_; }
  std::int32_t Day() const { return day_; }
  std::int32_t Hour() const { return hour_; }
  std::int32_t Minutes() const { return minutes_; }
  std::int32_t Seconds() const { return seconds_; }

  // The Julian days that stepping and typed digits may produce.
  long double MinVal() const { return minVal_; }
  long double MaxVal() const { return maxVal_; }
  void SetMinVal(long double value) { minVal_ = value; }
  void SetMaxVal(long double value) { maxVal_ = value; }

  // One step of a field, the day clamped to the new month where the field
  // is the year or the month, the days 1582-10-05 to 1582-10-14 skipped,
  // and the result kept within MinVal and MaxVal.
  long double NextYear(long double J) const;
  long double PrevYear(long double J) const;
  long double NextMonth(long double J) const;
  long double PrevMonth(long double J) const;
  long double NextDay(long double J) const;
  long double PrevDay(long double J) const;
  long double NextHour(long double J) const;
  long double PrevHour(long double J) const;
  long double NextMinute(long double J) const;
  long double PrevMinute(long double J) const;
  long double NextSecond(long double J) const;
  long double PrevSecond(long double J) const;
  // |n| single steps in a row (the sign of n is ignored).
  long double NextYears(std::int32_t n, long double J) const;
  long double PrevYears(std::int32_t n, long double J) const;
  long double NextMonths(std::int32_t n, long double J) const;
  long double PrevMonths(std::int32_t n, long double J) const;
  long double NextDays(std::int32_t n, long double J) const;
  long double PrevDays(std::int32_t n, long double J) const;
  long double NextHours(std::int32_t n, long double J) const;
  long double PrevHours(std::int32_t n, long double J) const;
  long double NextMinutes(std::int32_t n, long double J) const;
  long double PrevMinutes(std::int32_t n, long double J) const;
  long double NextSeconds(std::int32_t n, long double J) const;
  long double PrevSeconds(std::int32_t n, long double J) const;

protected:
  void Change() override;
  void StepAt(int p, bool up) override;
  // Stepping, typing and Escape only while the edit is not read-only.
  bool KeysActive() const override { return !isReadOnly(); }
  bool EscapeRestores() const override { return false; }
  // A and B switch the era.
  bool Command(QChar key) override;
  bool InRange(long double J) const override { return minVal_ <= J && J <= maxVal_; }

private:
  long double Repeat(long double (TDateTimeEdit::*step)(long double) const, std::int32_t n,
                     long double J) const;

  long double julianDay_ = 0, unixTimeStamp_ = 0;
  std::int32_t dayOfYear_ = 0, daysInYear_ = 0, daysInMonth_ = 0, weekDay_ = 0;
  bool leap_ = false;
  QString calendar_;
  std::int32_t year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minutes_ = 0, seconds_ = 0;
  long double minVal_ = DefaultMinVal, maxVal_ = DefaultMaxVal;
};
