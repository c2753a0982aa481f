// orvatide_sky: the clock's values for the current instant at 45 N, 30 E in
// the computer's own zone, as text.
#include "apparent.h"
#include "moon.h"
#include "timebase.h"

#include <cmath>
#include <cstdio>

using namespace DTPlanetaryClock;

namespace {

const char *WeekDayName(int w) {
  static const char *const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  return (w >= 1 && w <= 7) ? names[w - 1] : "?";
}

} // namespace

// Builds one RecalcInput from the system clock's instant and zone offset, a fixed place and
// English names, then prints the fields of Recalculate's result.
int main() {
  const SystemTimeSource clock;
  RecalcInput in;
  in.Now = clock.Now();
  in.Zone = clock.SystemOffset();
  in.Latitude = 45.0L;
  in.Longitude = 30.0L;
  in.Language = clEnglish;
  const RecalcResult r = Recalculate(in);

  // Zone is in days, so times 1440 gives minutes: 0.125 becomes 180 and prints "+03:00". The sign
  // is printed alone and both parts use the magnitude, so -90 prints "-01:30".
  const long long offsetMinutes = std::llrint(in.Zone * 1440.0L);
  std::printf("Place          45N 30E, offset %c%02lld:%02lld\n", offsetMinutes < 0 ? '-' : '+',
              std::llabs(offsetMinutes) / 60, std::llabs(offsetMinutes) % 60);
  std::printf("Civil time     %04d-%02d-%02d %s (JD %.5Lf)\n", in.Now.Year, in.Now.Month, in.Now.Day,
              r.CivilTimeText.c_str(), r.CivilJulianDay);
  if (r.Valid) {
    std::printf("Sunrise        %s\n", AngleToTimeText(r.Sunrise).c_str());
    std::printf("Transit        %s\n", AngleToTimeText(r.Transit).c_str());
    std::printf("Sunset         %s\n", AngleToTimeText(r.Sunset).c_str());
    std::printf("Apparent time  %02u:%02u:%02u, %s %02d-%02d (JD %.5Lf)\n", r.Hour, r.Minute, r.Second,
                WeekDayName(r.WeekDay), r.Month, r.Day, r.SolarJulianDay);
    std::printf("Hour ruler     %s\n", r.HourRulerName.c_str());
    std::printf("Period ruler   %s\n", r.PlanetaryRulerName.c_str());
  } else {
    // Without a rise and set, the ruler text and the hour fields are still printed.
    std::printf("The Sun does not rise and set today: %s %02u:%02u:%02u\n", r.HourRulerName.c_str(), r.Hour,
                r.Minute, r.Second);
  }
  std::printf("Sun            %s\n", r.SunPosition.c_str());
  if (r.MoonPhaseValid) {
    // Lit fraction from the phase: 0 gives 0 (new), 0.5 gives (1 - cos pi)/2 = 1 (full).
    const Extended illuminated = (1.0L - std::cos(TwoPi * r.MoonPhase)) / 2.0L;
    // The age is the phase times the mean lunation in days: phase 0.5 gives about 14.77.
    std::printf("Moon           phase %.4Lf (age %.2Lf days, %.0Lf%% lit)\n", r.MoonPhase,
                r.MoonPhase * 29.530588853L, illuminated * 100.0L);
  }
  return 0;
}
