#pragma once
// Apparent (temporal-hour) time and the planetary rulers: the clock's
// recalculation as a function, without any window.
#include <cstdint>
#include <ctime>
#include <string>
#include "extended.h"
#include "planets.h"

namespace DTPlanetaryClock {

// Quarters 1..4. An instant exactly at the start of a quarter (civil
// midnight; solar midnight, sunrise, transit or sunset) opens that quarter.
int DialQuarter(Extended t);
int EventQuarter(Extended SolarMidnight, Extended Rise, Extended Transit, Extended Set, Extended t);
int WeekDayOfDate(int Year, int Month, int Day);
int HourRulerIndex(int Year, int Month, int Day, int Hour);
int PeriodRulerIndex(int Year, int Month, int Day, int Hour, int Minute);
int WeekDayHourRulerIndex(int WeekDay, int Hour);
std::string AngleToTimeText(Extended x);
// Ten characters: 15Ar23'45". A longitude that rounds to 360 degrees wraps
// to 00Ar00'00".
std::string LongitudeToZodiacText(Extended Longitude);

// A local civil date and time as the computer's clock gives it.
struct LocalDateTime {
  int Year = 2000, Month = 1, Day = 1;
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

struct RecalcInput {
  LocalDateTime Now;         // civil date and time at the place
  Extended Latitude = 0.0L;  // degrees, north positive
  Extended Longitude = 0.0L; // degrees, east positive
  Extended Zone = 0.0L;      // offset of civil time from UT, days east positive
  int Language = clEnglish;  // face language (ClockLanguage)
  int HourRuler = 0;         // rulers of the previous recalculation
  int PlanetaryRuler = 0;
};

struct RecalcResult {
  Extended CivilJulianDay = 0.0L;
  std::string CivilTimeText;
  std::string SunPosition; // zodiac text of the Sun's longitude
  Extended Sunrise = 0.0L, Transit = 0.0L, Sunset = 0.0L;
  bool Valid = false; // the Sun rises and sets
  Extended SolarJulianDay = 0.0L;
  int HourRuler = 0, PlanetaryRuler = 0;
  std::string HourRulerName; // "Civil Time" when !Valid
  TColor HourRulerColor = 0;
  // Only meaningful when Valid; otherwise the period ruler keeps its name
  // and colour.
  std::string PlanetaryRulerName;
  TColor PlanetaryRulerColor = 0;
  int Month = 1, Day = 1, WeekDay = 1; // date for the face
  bool MoonPhaseValid = false;         // the two new Moons differ (and the
                                       // offset is finite and within a day)
  Extended MoonPhase = 0.0L;
  std::uint16_t Hour = 0, Minute = 0, Second = 0; // time the hands show
};

RecalcResult Recalculate(const RecalcInput &in);

// Where the clock reads the current local date and time and the system's
// offset from UT. Tests replace it to try any instant.
class ClockTimeSource {
public:
  virtual ~ClockTimeSource() = default;
  virtual LocalDateTime Now() const = 0;
  // The system's offset from UT at the instant of Now(), days east positive.
  virtual Extended SystemOffset() const = 0;
};

// The computer's clock and zone.
class SystemTimeSource final : public ClockTimeSource {
public:
  LocalDateTime Now() const override;
  // The offset at the instant of the last Now() (the current instant before
  // the first).
  Extended SystemOffset() const override;

private:
  mutable std::time_t last_ = 0;
  mutable bool hasLast_ = false;
};

// A fixed instant, for tests and tools.
class FixedTimeSource final : public ClockTimeSource {
public:
  FixedTimeSource() = default;
  FixedTimeSource(const LocalDateTime &now, Extended offset) : now_(now), offset_(offset) {}
  void Set(const LocalDateTime &now) { now_ = now; }
  void SetOffset(Extended offset) { offset_ = offset; }
  LocalDateTime Now() const override { return now_; }
  Extended SystemOffset() const override { return offset_; }

private:
  LocalDateTime now_;
  Extended offset_ = 0.0L;
};

} // namespace DTPlanetaryClock
