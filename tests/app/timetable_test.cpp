// The timetable of temporal hours and planetary periods, and the texts of
// the information page, without any window.
#include "app/timetable.h"
#include "app/infotexts.h"

#include "angleformats.h"
#include "clock/astro/angles.h"
#include "clock/astro/apparent.h"
#include "clock/astro/timebase.h"
#include "numberformat.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <string>

namespace {

using DTPlanetaryClock::TwoPi;

enum Planet { Sun = 1, Moon, Mercury, Venus, Mars, Jupiter, Saturn };

// The planet after p in the Chaldean order Saturn, Jupiter, Mars, Sun,
// Venus, Mercury, Moon (then Saturn again).
int NextChaldean(int p) {
  switch (p) {
    case Saturn:
      return Jupiter;
    case Jupiter:
      return Mars;
    case Mars:
      return Sun;
    case Sun:
      return Venus;
    case Venus:
      return Mercury;
    case Mercury:
      return Moon;
    case Moon:
      return Saturn;
  }
  return 0;
}

struct PlaceDate {
  const char *name;
  Extended latitude, longitude, zoneHours;
  int year, month, day;
};

// East and west, north and south, summer and winter, and an offset that
// puts the Sun's events on the previous UT date.
const PlaceDate Places[] = {
    {"London", 51.5L, -0.12L, 1.0L, 2015, 5, 26},     {"Rome", 41.9L, 12.5L, 1.0L, 2015, 12, 21},
    {"Sydney", -33.87L, 151.21L, 10.0L, 2015, 6, 21}, {"NewYork", 40.71L, -74.0L, -4.0L, 2015, 5, 26},
    {"Quito", -0.18L, -78.47L, -5.0L, 2016, 2, 29},
};

Timetable::Hours HoursAt(const PlaceDate &p) {
  return Timetable::ComputeHours(p.year, p.month, p.day, p.latitude, p.longitude, p.zoneHours / 24.0L);
}

// Same angle on the 24-hour circle.
void ExpectSameTime(Extended a, Extended b, Extended tolerance) {
  const Extended d = std::remainder(a - b, TwoPi);
  EXPECT_LE(std::fabs(d), tolerance) << static_cast<double>(a) << " vs " << static_cast<double>(b);
}

TEST(Timetable, QuartersStartAtTheSunsEventsInSixEqualHours) {
  for (const PlaceDate &place : Places) {
    SCOPED_TRACE(place.name);
    const Timetable::Hours h = HoursAt(place);
    ASSERT_TRUE(h.Valid);
    EXPECT_EQ(h.SolarMidnight, DTPlanetaryClock::NormalizeAngle(h.Transit + DTPlanetaryClock::Pi));
    const Extended quarterStarts[4] = {h.SolarMidnight, h.Sunrise, h.Transit, h.Sunset};
    Extended wholeDay = 0.0L;
    for (int q = 0; q < 4; ++q) {
      const Timetable::HourRow &first = h.Rows[static_cast<std::size_t>(q * 6)];
      // Rows 1, 7, 13 and 19 begin exactly at the event.
      EXPECT_EQ(first.Start, quarterStarts[q]) << "quarter " << q;
      EXPECT_EQ(first.StartText, Timetable::CivilStartText(quarterStarts[q]));
      const Extended hourLength = first.Step * 15.0L;
      EXPECT_GT(hourLength, 0.0L);
      for (int k = 0; k < 6; ++k) {
        const Timetable::HourRow &row = h.Rows[static_cast<std::size_t>(q * 6 + k)];
        EXPECT_EQ(row.Step, first.Step) << "row " << q * 6 + k + 1;
        EXPECT_NEAR(static_cast<double>(row.Start - first.Start), static_cast<double>(k * hourLength), 1e-15);
        EXPECT_EQ(row.StartText, Timetable::CivilStartText(row.Start));
      }
      // The sixth hour ends where the next quarter begins.
      ExpectSameTime(h.Rows[static_cast<std::size_t>(q * 6 + 5)].Start + hourLength,
                     quarterStarts[(q + 1) % 4], 1e-15L);
      wholeDay += 6.0L * hourLength;
    }
    EXPECT_NEAR(static_cast<double>(wholeDay), static_cast<double>(TwoPi), 1e-15);
  }
}

TEST(Timetable, SunriseHourIsRuledByTheDaysPlanetThenTheChaldeanOrder) {
  // 24 May 2015 was a Sunday.
  const int dayPlanet[7] = {Sun, Moon, Mars, Mercury, Jupiter, Venus, Saturn};
  for (int weekday = 1; weekday <= 7; ++weekday) {
    SCOPED_TRACE(weekday);
    const Timetable::Hours h = Timetable::ComputeHours(2015, 5, 23 + weekday, 45.0L, 30.0L, 3.0L / 24.0L);
    ASSERT_TRUE(h.Valid);
    EXPECT_EQ(h.WeekDay, weekday);
    EXPECT_EQ(h.Rows[6].Ruler, dayPlanet[weekday - 1]);
    for (int row = 1; row < Timetable::HourCount; ++row)
      EXPECT_EQ(h.Rows[static_cast<std::size_t>(row)].Ruler,
                NextChaldean(h.Rows[static_cast<std::size_t>(row - 1)].Ruler))
          << "row " << row + 1;
  }
}

TEST(Timetable, PeriodsFollowTheHoursRulerInFifteenEqualSteps) {
  const Timetable::Hours h = HoursAt(Places[0]);
  ASSERT_TRUE(h.Valid);
  for (int hour = 0; hour < Timetable::HourCount; ++hour) {
    SCOPED_TRACE(hour);
    const Timetable::HourRow &row = h.Rows[static_cast<std::size_t>(hour)];
    const Timetable::Periods periods = Timetable::ComputePeriods(2015, 5, 26, hour, row.Start, row.Step);
    EXPECT_EQ(periods[0].StartText, row.StartText);
    for (int p : {0, 7, 14})
      EXPECT_EQ(periods[static_cast<std::size_t>(p)].Ruler, row.Ruler) << "period " << p + 1;
    for (int p = 1; p < Timetable::PeriodCount; ++p) {
      EXPECT_EQ(periods[static_cast<std::size_t>(p)].Ruler,
                NextChaldean(periods[static_cast<std::size_t>(p - 1)].Ruler));
      EXPECT_EQ(periods[static_cast<std::size_t>(p)].StartText,
                Timetable::CivilStartText(row.Start + static_cast<Extended>(p) * row.Step));
    }
  }
  // Before the first complete fill the hours start at zero.
  for (const Timetable::PeriodRow &p : Timetable::ComputePeriods(2015, 5, 26, 0, 0.0L, 0.0L))
    EXPECT_EQ(p.StartText, "0h00m00s");
}

// Where civil time is UT at Greenwich, the timetable's hours are the
// clock's own: in the middle of each daytime hour and period the clock
// names the timetable's rulers, and its events are the timetable's.
TEST(Timetable, AgreesWithTheClockAtGreenwich) {
  const Timetable::Hours h = Timetable::ComputeHours(2015, 5, 26, 51.48L, 0.0L, 0.0L);
  ASSERT_TRUE(h.Valid);
  auto clockAt = [](Extended angle) {
    DTPlanetaryClock::RecalcInput in;
    const long long ms = std::llrint(angle * 86400000.0L / TwoPi);
    in.Now = {2015,
              5,
              26,
              static_cast<int>(ms / 3600000),
              static_cast<int>(ms / 60000 % 60),
              static_cast<int>(ms / 1000 % 60),
              static_cast<int>(ms % 1000)};
    in.Latitude = 51.48L;
    in.Longitude = 0.0L;
    in.Zone = 0.0L;
    return DTPlanetaryClock::Recalculate(in);
  };
  const DTPlanetaryClock::RecalcResult noon = clockAt(h.Transit);
  EXPECT_EQ(noon.Sunrise, h.Sunrise);
  EXPECT_EQ(noon.Transit, h.Transit);
  EXPECT_EQ(noon.Sunset, h.Sunset);
  for (int hour = 6; hour < 18; ++hour) {
    SCOPED_TRACE(hour);
    const Timetable::HourRow &row = h.Rows[static_cast<std::size_t>(hour)];
    const Timetable::Periods periods = Timetable::ComputePeriods(2015, 5, 26, hour, row.Start, row.Step);
    for (int p = 0; p < Timetable::PeriodCount; ++p) {
      const DTPlanetaryClock::RecalcResult r =
          clockAt(row.Start + (static_cast<Extended>(p) + 0.5L) * row.Step);
      ASSERT_TRUE(r.Valid);
      EXPECT_EQ(r.HourRuler, row.Ruler);
      EXPECT_EQ(r.PlanetaryRuler, periods[static_cast<std::size_t>(p)].Ruler) << "period " << p + 1;
    }
  }
}

TEST(Timetable, EveningHoursPastMidnightShowFromZeroHours) {
  // Rome in summer time: solar midnight is after one o'clock.
  const Timetable::Hours h = Timetable::ComputeHours(2015, 6, 21, 41.9L, 12.5L, 2.0L / 24.0L);
  ASSERT_TRUE(h.Valid);
  int pastMidnight = 0;
  for (const Timetable::HourRow &row : h.Rows) {
    EXPECT_NE(row.StartText.substr(0, 3), "24h");
    if (row.Start >= TwoPi) {
      ++pastMidnight;
      EXPECT_EQ(row.StartText, AngleFormats::RadToHourMinSec(row.Start - TwoPi));
      EXPECT_TRUE(row.StartText.rfind("0h", 0) == 0 || row.StartText.rfind("1h", 0) == 0) << row.StartText;
    }
  }
  EXPECT_GE(pastMidnight, 1);
  EXPECT_TRUE(h.Rows[23].Start >= TwoPi);
}

// Seconds of an hours-minutes-seconds text within the day; -1 when the
// text is not one.
long SecondsOfDay(const std::string &text) {
  int h = -1, m = -1, s = -1;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%dh%2dm%2ds%c", &h, &m, &s, &tail) != 3) return -1;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
  return h * 3600L + m * 60L + s;
}

TEST(Timetable, CivilStartsAreReducedIntoTheDay) {
  const Extended second = TwoPi / 86400.0L;
  const struct {
    Extended start;
    const char *text;
  } cases[] = {
      {0.0L, "0h00m00s"},
      {-0.0L, "0h00m00s"},
      {-1.0L * second, "23h59m59s"},
      {-(4.0L * 3600.0L + 30.0L * 60.0L + 28.0L) * second, "19h29m32s"},
      {86399.6L * second, "0h00m00s"}, // never 24h00m00s
      {-0.4L * second, "0h00m00s"},
      {86399.4L * second, "23h59m59s"},
      {(86400.0L + 3723.0L) * second, "1h02m03s"},
      {(2.0L * 86400.0L - 0.3L) * second, "0h00m00s"},
      {-(86400.0L + 60.0L) * second, "23h59m00s"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Timetable::CivilStartText(c.start), c.text) << static_cast<double>(c.start / second) << " s";
}

// Far east of the offset in use (Tokyo with the offset 0 that the setup
// window uses after every start), the night's hours begin before the
// date's midnight: they show the time of day, and the hidden start keeps
// the angle as computed.
TEST(Timetable, StartsBeforeMidnightShowTheTimeOfDay) {
  const Timetable::Hours h = Timetable::ComputeHours(2015, 5, 26, 35.7L, 139.7L, 0.0L);
  ASSERT_TRUE(h.Valid);
  int beforeMidnight = 0;
  for (int hour = 0; hour < Timetable::HourCount; ++hour) {
    SCOPED_TRACE(hour + 1);
    const Timetable::HourRow &row = h.Rows[static_cast<std::size_t>(hour)];
    EXPECT_GE(SecondsOfDay(row.StartText), 0) << row.StartText;
    if (row.Start < 0.0L) {
      ++beforeMidnight;
      EXPECT_EQ(row.StartText, AngleFormats::RadToHourMinSec(row.Start + TwoPi));
    }
    const Timetable::Periods periods = Timetable::ComputePeriods(2015, 5, 26, hour, row.Start, row.Step);
    EXPECT_EQ(periods[0].StartText, row.StartText);
    for (const Timetable::PeriodRow &p : periods) EXPECT_GE(SecondsOfDay(p.StartText), 0) << p.StartText;
  }
  EXPECT_GE(beforeMidnight, 1);
  EXPECT_LT(h.Sunrise, 0.0L);
  EXPECT_EQ(h.Rows[6].Start, h.Sunrise);
}

// East of Greenwich the Sun's events are those of the UT date of the
// date's local midnight, the day before. The starts of rows 1, 7, 13 and
// 19 agree to 5 s with an independent ephemeris.
TEST(Timetable, EastOfGreenwichUsesTheUTDateOfLocalMidnight) {
  const struct {
    const char *name;
    Extended latitude, longitude, zoneHours;
    int year, month, day;
    const char *starts[4]; // rows 1, 7, 13, 19
  } cases[] = {
      {"Helsinki", 60.0L, 24.9L, 2.0L, 2024, 2, 29, {"0h33m00s", "7h23m37s", "12h33m00s", "17h43m33s"}},
      {"London", 51.5L, -0.13L, 1.0L, 2025, 3, 30, {"1h05m11s", "6h42m20s", "13h05m11s", "19h29m04s"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Timetable::Hours h =
        Timetable::ComputeHours(c.year, c.month, c.day, c.latitude, c.longitude, c.zoneHours / 24.0L);
    ASSERT_TRUE(h.Valid);
    for (int q = 0; q < 4; ++q) {
      const std::string &shown = h.Rows[static_cast<std::size_t>(q * 6)].StartText;
      SCOPED_TRACE(std::string("row ") + std::to_string(q * 6 + 1) + ": " + shown + " vs " + c.starts[q]);
      const long got = SecondsOfDay(shown), want = SecondsOfDay(c.starts[q]);
      ASSERT_GE(got, 0);
      long difference = std::labs(got - want);
      difference = std::min(difference, 86400L - difference);
      EXPECT_LE(difference, 5L);
    }
  }
}

TEST(Timetable, PolarDateHasNoHours) {
  // Midnight sun at Tromsø; 21 June 2015 was a Sunday.
  const Timetable::Hours h = Timetable::ComputeHours(2015, 6, 21, 69.65L, 18.96L, 2.0L / 24.0L);
  EXPECT_FALSE(h.Valid);
  EXPECT_EQ(h.WeekDay, 1);
  EXPECT_EQ(h.Year, 2015);
  EXPECT_EQ(h.Month, 6);
  EXPECT_EQ(h.Day, 21);
}

TEST(Timetable, OffsetIsTheSystemsOrTheClocksZone) {
  EXPECT_EQ(Timetable::OffsetDays(true, 0.125L, 5.0L), 0.125L);
  EXPECT_EQ(Timetable::OffsetDays(false, 0.125L, 6.0L), 0.25L);
  EXPECT_EQ(Timetable::OffsetDays(false, 0.125L, -5.5L), -5.5L / 24.0L);
}

// ---------------------------------------------------------------------------
// The information page's texts

TEST(InfoTexts, LuckyNumbersOfEachRuler) {
  const struct {
    int planet;
    const char *text;
  } cases[] = {{Sun, "1, 4"},  {Moon, "2, 7"}, {Mercury, "5"}, {Venus, "6"}, {Mars, "9"},
               {Jupiter, "3"}, {Saturn, "8"},  {0, ""},        {8, ""},      {-1, ""}};
  for (const auto &c : cases)
    EXPECT_EQ(InfoTexts::LuckyText(c.planet), QString::fromLatin1(c.text)) << c.planet;
}

TEST(InfoTexts, MoonAgeAndPhaseWithTheLocalesSeparator) {
  const struct {
    Extended phase;
    const char *age, *illuminated; // with a full stop
  } cases[] = {
      {0.0L, "0.00 days", "0.00"},   {0.5L, "14.77 days", "1.00"}, {0.25L, "7.38 days", "0.50"},
      {0.75L, "22.15 days", "0.50"}, {0.1L, "2.95 days", "0.10"},  {1e-9L, "0.00 days", "0.00"},
      {-1e-9L, "0.00 days", "0.00"},
  };
  for (const char *localeName : {"en_US", "de_DE", "fr_FR"}) {
    const QLocale locale(QString::fromLatin1(localeName));
    const QString separator = locale.decimalPoint();
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(localeName) + " " + std::to_string(static_cast<double>(c.phase)));
      EXPECT_EQ(InfoTexts::MoonAgeText(c.phase, locale), QString::fromLatin1(c.age).replace(".", separator));
      EXPECT_EQ(InfoTexts::PhaseText(c.phase, locale),
                QString::fromLatin1(c.illuminated).replace(".", separator));
    }
  }
  EXPECT_EQ(InfoTexts::MoonAgeText(0.5L, QLocale(QStringLiteral("de_DE"))), QStringLiteral("14,77 days"));
  EXPECT_EQ(InfoTexts::PhaseText(0.5L, QLocale(QStringLiteral("de_DE"))), QStringLiteral("1,00"));
}

TEST(InfoTexts, FieldsOfOneReading) {
  TClockReading clock;
  clock.SolarJulianDay = 2451545.0L; // 2000-01-01 12:00:00
  clock.CivilJulianDay = 2457168.5L; // 2015-05-26 00:00:00
  clock.Sunrise = TwoPi / 4.0L;
  clock.Transit = DTPlanetaryClock::Pi;
  clock.Sunset = TwoPi * 0.75L + TwoPi / 86400.0L;
  clock.MoonPhase = 0.5L;
  clock.Language = DTPlanetaryClock::clGerman;
  clock.HourRuler = Sun;
  clock.PlanetaryRuler = Moon;
  const TInfoTexts t = InfoTexts::Make(clock, QLocale(QStringLiteral("en_US")));
  EXPECT_EQ(t.SolarDateTime, "AD 2000-01-01 12:00:00");
  EXPECT_EQ(t.CivilDateTime, "AD 2015-05-26 00:00:00");
  EXPECT_EQ(t.SunriseTime, "06:00:00");
  EXPECT_EQ(t.TransitTime, "12:00:00");
  EXPECT_EQ(t.SunsetTime, "18:00:01");
  EXPECT_EQ(t.HourRuler, "Sonne");
  EXPECT_EQ(t.PeriodRuler, "Mond");
  EXPECT_EQ(t.MoonAge, "14.77 days");
  EXPECT_EQ(t.PhaseVal, "1.00");
  EXPECT_EQ(t.Lucky, "2, 7");

  // No ruler yet: the ruler and lucky-number fields are empty.
  clock.HourRuler = clock.PlanetaryRuler = 0;
  const TInfoTexts none = InfoTexts::Make(clock);
  EXPECT_TRUE(none.HourRuler.isEmpty());
  EXPECT_TRUE(none.PeriodRuler.isEmpty());
  EXPECT_TRUE(none.Lucky.isEmpty());
}

// The user's locale as the environment sets it: the separator of the texts
// is the one the C library's locale and the settings' numbers use. The test
// also runs under de_DE (see CMakeLists.txt).
TEST(InfoTextsUserLocale, SeparatorOfTheEnvironment) {
  try {
    (void)std::locale("");
  } catch (const std::exception &) {
    GTEST_SKIP() << "the environment's locale is not installed";
  }
  const QString separator(QChar::fromLatin1(NumberFormat::DecimalSeparator()));
  EXPECT_EQ(QLocale().decimalPoint(), separator);
  EXPECT_EQ(InfoTexts::MoonAgeText(0.5L), "14" + separator + "77 days");
  EXPECT_EQ(InfoTexts::PhaseText(0.25L), "0" + separator + "50");
  if (qgetenv("LC_ALL").startsWith("de_DE")) {
    EXPECT_EQ(InfoTexts::MoonAgeText(0.5L), QStringLiteral("14,77 days"));
  }
}

} // namespace
