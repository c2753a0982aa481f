// The clock's vocabulary against its tables, the alarm flag of each planet,
// and the hour hand between whole hours.
#include "astro/planets.h"
#include "clock_fixture.h"
#include "clockpixels.h"
#include "clockview.h"
#include "facelayer.h"
#include "handslayer.h"
#include "moonlayer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

using namespace clocktest;
using DTPlanetaryClock::LocalDateTime;

namespace {

const QColor kGold(255, 215, 0);
const QColor kMarkBlue(2, 94, 131);

// One row per planet number 1..7.
struct PlanetRow {
  int planet;
  std::array<const char *, 5> names; // Latin, English, French, German, Spanish
  DTPlanetaryClock::TColor color;    // $00BBGGRR
  const char *lucky;
  void (TDTCustomPlanetaryClock::*setAlarm)(bool);
};

const PlanetRow kPlanets[] = {
    {1, {"Sol", "Sun", "Soleil", "Sonne", "Sol"}, 0x0000D7FF, "14", &TDTCustomPlanetaryClock::SetSunAlarm},
    {2, {"Luna", "Moon", "Lune", "Mond", "Luna"}, 0x00FFF8F8, "27", &TDTCustomPlanetaryClock::SetMoonAlarm},
    {3,
     {"Mercurius", "Mercury", "Mercure", "Merkur", "Mercurio"},
     0x00FFBF00,
     "5",
     &TDTCustomPlanetaryClock::SetMercuryAlarm},
    {4,
     {"Venus", "Venus", "Venus", "Venus", "Venus"},
     0x007FFF00,
     "6",
     &TDTCustomPlanetaryClock::SetVenusAlarm},
    {5, {"Mars", "Mars", "Mars", "Mars", "Marte"}, 0x000000FF, "9", &TDTCustomPlanetaryClock::SetMarsAlarm},
    {6,
     {"Iupiter", "Jupiter", "Jupiter", "Jupiter", "Jupiter"},
     0x00BB00BB,
     "3",
     &TDTCustomPlanetaryClock::SetJupiterAlarm},
    {7,
     {"Saturnus", "Saturn", "Saturne", "Saturn", "Saturno"},
     0x003F85CD,
     "8",
     &TDTCustomPlanetaryClock::SetSaturnAlarm},
};

void SetAllAlarms(TDTCustomPlanetaryClock &clock, bool on) {
  for (const PlanetRow &row : kPlanets) (clock.*row.setAlarm)(on);
}

TEST(ClockVocabulary, PlanetNamesColoursAndLuckyNumbers) {
  for (const PlanetRow &row : kPlanets) {
    for (int language = 0; language < 5; ++language)
      EXPECT_EQ(DTPlanetaryClock::PlanetName(language, row.planet), row.names[std::size_t(language)])
          << "planet " << row.planet << " language " << language;
    EXPECT_EQ(DTPlanetaryClock::PlanetColor(row.planet), row.color) << row.planet;
    EXPECT_EQ(DTPlanetaryClock::LuckyDigits(row.planet), row.lucky) << row.planet;
    for (int digit = 0; digit <= 9; ++digit)
      EXPECT_EQ(DTPlanetaryClock::IsLuckyNumber(row.planet, digit),
                std::string(row.lucky).find(char('0' + digit)) != std::string::npos)
          << row.planet << " " << digit;
  }
}

TEST(ClockVocabulary, FaceMonthAndWeekdayNames) {
  const char *const months[5][12] = {
      {"Ian", "Feb", "Mar", "Apr", "Mai", "Iun", "Iul", "Aug", "Sep", "Oct", "Nov", "Dec"},
      {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
      {"Jan", "Fev", "Mar", "Avr", "Mai", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
      {"Jan", "Feb", "Mar", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"},
      {"Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Set", "Oct", "Nov", "Dic"},
  };
  const char *const weekDays[5][7] = {
      {"Sol", "Lun", "Mar", "Mer", "Iov", "Ven", "Sat"}, {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
      {"Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"}, {"Son", "Mon", "Die", "Mit", "Don", "Fre", "Sam"},
      {"Dom", "Lun", "Mar", "Mie", "Jue", "Vie", "Sab"},
  };
  for (int language = 0; language < 5; ++language) {
    for (int month = 1; month <= 12; ++month)
      EXPECT_EQ(orvatide::MonthName(language, month), QString::fromLatin1(months[language][month - 1]))
          << language << " " << month;
    for (int day = 1; day <= 7; ++day)
      EXPECT_EQ(orvatide::WeekDayName(language, day), QString::fromLatin1(weekDays[language][day - 1]))
          << language << " " << day;
  }
}

// Each of the seven period rulers, as the clock shows it: its name and
// colour, and its lucky numbers as the gold marks of the dial.
TEST(ClockVocabulary, EachPeriodRulerShowsItsNameColourAndGoldMarks) {
  for (const PlanetRow &row : kPlanets) {
    const LocalDateTime at = FindRulers(0, row.planet, At(2015, 4, 1, 6, 0, 0));
    ClockRig rig(at);
    TDTPlanetaryClock &c = *rig.clock;
    ASSERT_EQ(c.PlanetaryRuler(), row.planet);
    EXPECT_EQ(c.PlanetaryRulerColor(), row.color) << row.planet;
    for (int language = 0; language < 5; ++language) {
      c.SetLanguage(static_cast<TClockLanguage>(language));
      rig.TickAt(at); // the names follow at the next recalculation
      EXPECT_EQ(c.PlanetaryRulerName(), QString::fromUtf8(row.names[std::size_t(language)]))
          << row.planet << " " << language;
    }
    const QImage &face = orvatide::ClockView(c).FaceLayer();
    for (int i = 1; i <= 12; ++i) {
      const bool gold = i <= 9 && std::string(row.lucky).find(char('0' + i)) != std::string::npos;
      EXPECT_TRUE(Near(face.pixel(OnDial(150, 150, 30.0 * i, 0.8 * 150)), gold ? kGold : kMarkBlue, 6))
          << "period ruler " << row.planet << " mark " << i << (gold ? " gold" : " blue");
    }
  }
}

// The alarm, planet by planet: entering a period of the planet rings when
// the planet's own flag is ticked, and never on the other six flags.
TEST(ClockVocabulary, EachPlanetsAlarmFlagRingsForItsOwnPeriodsOnly) {
  for (const PlanetRow &row : kPlanets) {
    LocalDateTime before;
    const LocalDateTime start = FindRulers(0, row.planet, At(2015, 4, 1, 6, 0, 0), true, &before);
    DTPlanetaryClock::RecalcInput in;
    in.Now = start;
    in.Latitude = 45.0L;
    in.Longitude = 30.0L;
    in.Zone = 2.0L / 24.0L;
    const QString bell = DTPlanetaryClock::Recalculate(in).HourRuler == row.planet ? "Bell1" : "Bell0";

    ClockRig rig(before);
    TDTPlanetaryClock &c = *rig.clock;
    ASSERT_NE(c.PlanetaryRuler(), row.planet);
    (c.*row.setAlarm)(true);
    rig.TickAt(start);
    EXPECT_EQ(rig.bells->played, QStringList{bell}) << "own flag of planet " << row.planet;

    SetAllAlarms(c, false);
    rig.TickAt(before);
    rig.bells->played.clear();
    SetAllAlarms(c, true);
    (c.*row.setAlarm)(false);
    rig.TickAt(start);
    EXPECT_TRUE(rig.bells->played.isEmpty()) << "other flags than that of planet " << row.planet;
  }
}

// At an odd minute the hour hand stands half a degree past the whole
// minutes' position: on a control of 2000 pixels (hand 35 pixels wide, 500
// long) that moves its edges by about 4 pixels near the tip.
TEST(ClockVocabulary, TheHourHandMovesHalfADegreeEachMinute) {
  // 80 N in midsummer: the hands show civil time, 03:31:00.
  ClockRig rig(At(2015, 6, 21, 3, 31, 0), 80.0, 15.0, 1.0);
  rig.clock->resize(2000, 2000);
  rig.Repaint();
  const QImage &hands = orvatide::ClockView(*rig.clock).HandsLayer();
  ASSERT_EQ(hands.size(), QSize(2000, 2000));
  const double cx = 1000, cy = 1000, r = 1000, halfWidth = 0.035 * r / 2;
  const double kDeg = 3.14159265358979323846 / 180.0;
  auto end = [&](double degrees) {
    const double t = degrees * kDeg;
    return QPointF(cx + std::nearbyint(0.5 * r * std::sin(t)), cy - std::nearbyint(0.5 * r * std::cos(t)));
  };
  const QPointF shown = end(30.0 * 3 + 31 / 2.0); // 105.5 degrees
  const QPointF whole = end(30.0 * 3 + 31 / 2);   // 105 degrees: the minutes halved as integers
  auto distance = [&](QPointF p, QPointF e) {     // from the line through the centre and e
    const double dx = e.x() - cx, dy = e.y() - cy;
    return std::fabs((p.x() - cx) * dy - (p.y() - cy) * dx) / std::hypot(dx, dy);
  };
  // Pixels along the hand, within it by at least 1.5 pixels at the right
  // angle and outside it by as much at the wrong one, and the other way
  // round.
  int inside = 0, outside = 0;
  for (int step = 0; step <= 60; ++step) {
    const double d = 350.0 + 2.0 * step;
    const double t = 105.5 * kDeg;
    for (double side = -22.0; side <= 22.0; side += 1.0) {
      const QPoint pixel(int(std::floor(cx + d * std::sin(t) + side * std::cos(t))),
                         int(std::floor(cy - d * std::cos(t) + side * std::sin(t))));
      const QPointF centre(pixel.x() + 0.5, pixel.y() + 0.5);
      const double right = distance(centre, shown), wrong = distance(centre, whole);
      if (right <= halfWidth - 1.5 && wrong >= halfWidth + 1.5) {
        EXPECT_EQ(qAlpha(hands.pixel(pixel)), 255) << pixel.x() << "," << pixel.y();
        ++inside;
      } else if (right >= halfWidth + 1.5 && wrong <= halfWidth - 1.5) {
        EXPECT_EQ(qAlpha(hands.pixel(pixel)), 0) << pixel.x() << "," << pixel.y();
        ++outside;
      }
    }
  }
  EXPECT_GT(inside, 20);
  EXPECT_GT(outside, 20);
}

} // namespace
