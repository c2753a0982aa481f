// The clock control: its published properties, the writers that recompute
// or redraw exactly what depends on them, the timer switch and the alarm.
#include "clock_fixture.h"
#include "clockview.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace clocktest;
using DTPlanetaryClock::LocalDateTime;

namespace {

// Wednesday 2015-04-01 at 45 N, 30 E, civil time UT+2.
const LocalDateTime kMorning = At(2015, 4, 1, 9, 0, 0); // hour Jupiter, period Mars

// The first civil minute of the day (searched minute by minute from start)
// whose recalculation at 45 N, 30 E, UT+2 gives these rulers.
TEST(ClockProperties, PublishedUnderTheirNamesWithTheFormDefaults) {
  ClockRig rig(kMorning);
  TDTPlanetaryClock fresh; // as a form creates it
  const QMetaObject *mo = fresh.metaObject();
  struct Expect {
    const char *name;
    QMetaType::Type type;
    bool writable;
  };
  const Expect props[] = {
      {"Enabled", QMetaType::Bool, true},           {"Latitude", QMetaType::Double, true},
      {"Longitude", QMetaType::Double, true},       {"TimeZone", QMetaType::Double, true},
      {"SolarJulianDay", QMetaType::Double, false}, {"CivilJulianDay", QMetaType::Double, false},
      {"HourRuler", QMetaType::Int, false},         {"PlanetaryRuler", QMetaType::Int, false},
      {"MoonPhase", QMetaType::Double, false},      {"Sunrise", QMetaType::Double, false},
      {"Transit", QMetaType::Double, false},        {"Sunset", QMetaType::Double, false},
      {"SystemTimeZone", QMetaType::Bool, true},    {"SunPosition", QMetaType::QString, false},
      {"SaturnAlarm", QMetaType::Bool, true},       {"JupiterAlarm", QMetaType::Bool, true},
      {"MarsAlarm", QMetaType::Bool, true},         {"SunAlarm", QMetaType::Bool, true},
      {"VenusAlarm", QMetaType::Bool, true},        {"MercuryAlarm", QMetaType::Bool, true},
      {"MoonAlarm", QMetaType::Bool, true},
  };
  for (const Expect &e : props) {
    const int index = mo->indexOfProperty(e.name);
    ASSERT_GE(index, 0) << e.name;
    const QMetaProperty p = mo->property(index);
    EXPECT_EQ(p.metaType().id(), int(e.type)) << e.name;
    EXPECT_EQ(p.isWritable(), e.writable) << e.name;
  }
  EXPECT_FALSE(fresh.property("Enabled").toBool());
  EXPECT_TRUE(fresh.property("enabled").toBool()); // QWidget's own, untouched
  EXPECT_TRUE(fresh.property("SystemTimeZone").toBool());
  EXPECT_EQ(fresh.property("Latitude").toDouble(), 0.0);
  EXPECT_EQ(fresh.property("TimeZone").toDouble(), 0.0);
  EXPECT_FALSE(fresh.property("MoonAlarm").toBool());
  EXPECT_EQ(fresh.size(), QSize(128, 128));

  // The two enumerations, with the astronomy's language numbers.
  for (const char *name : {"Style", "Language"}) {
    const QMetaProperty p = mo->property(mo->indexOfProperty(name));
    EXPECT_TRUE(p.isEnumType()) << name;
  }
  const QMetaEnum style = QMetaEnum::fromType<TClockStyle>();
  EXPECT_EQ(style.keyToValue("stlSunriseRoman"), 3);
  const QMetaEnum language = QMetaEnum::fromType<TClockLanguage>();
  EXPECT_EQ(language.keyToValue("clLatin"), DTPlanetaryClock::clLatin);
  EXPECT_EQ(language.keyToValue("clSpanish"), DTPlanetaryClock::clSpanish);
  EXPECT_EQ(fresh.property("Style").toInt(), int(TDTCustomPlanetaryClock::stlMidNightRoman));
  EXPECT_EQ(fresh.property("Language").toInt(), int(TDTCustomPlanetaryClock::clEnglish));

  // Written by name, as the settings store does.
  CountingClock &c = *rig.clock;
  EXPECT_TRUE(c.setProperty("Style", int(TDTCustomPlanetaryClock::stlSunrise)));
  EXPECT_EQ(c.Style(), TDTCustomPlanetaryClock::stlSunrise);
  EXPECT_TRUE(c.setProperty("Language", QVariant::fromValue(TDTCustomPlanetaryClock::clGerman)));
  EXPECT_EQ(c.Language(), TDTCustomPlanetaryClock::clGerman);
  EXPECT_TRUE(c.setProperty("Latitude", 51.5));
  EXPECT_EQ(c.Latitude(), 51.5L);
  EXPECT_TRUE(c.setProperty("VenusAlarm", true));
  EXPECT_TRUE(c.VenusAlarm());
  EXPECT_EQ(c.property("HourRuler").toInt(), c.HourRuler());
  EXPECT_NEAR(c.property("CivilJulianDay").toDouble(), 2457113.875, 1e-6);
}

TEST(ClockWriters, WritingTheCurrentValueDoesNothing) {
  ClockRig rig(kMorning);
  CountingClock &c = *rig.clock;
  QSignalSpy spy(&c, &TDTCustomPlanetaryClock::OnChange);
  c.SetLatitude(c.Latitude());
  c.SetLongitude(c.Longitude());
  c.SetSystemTimeZone(c.SystemTimeZone());
  c.SetStyle(c.Style());
  c.SetLanguage(c.Language());
  c.SetEnabled(c.Enabled());
  EXPECT_EQ(c.faces + c.moons + c.hands + c.changes, 0);
  EXPECT_EQ(spy.count(), 0);
}

TEST(ClockWriters, PlaceAndZoneRecalculateAtOnceWithOneChangeEvent) {
  ClockRig rig(kMorning);
  CountingClock &c = *rig.clock;
  QSignalSpy spy(&c, &TDTCustomPlanetaryClock::OnChange);
  const Extended sunrise = c.Sunrise();
  c.SetLatitude(60.0);
  EXPECT_EQ(spy.count(), 1); // raised before the write returned
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<TDTCustomPlanetaryClock *>(), &c);
  EXPECT_EQ(c.hands, 1);
  EXPECT_NE(c.Sunrise(), sunrise);

  c.SetLongitude(31.0);
  EXPECT_EQ(spy.count(), 2);
  c.SetSystemTimeZone(true);
  EXPECT_EQ(spy.count(), 3);
  EXPECT_EQ(c.hands, 3);
}

TEST(ClockWriters, TimeZoneAndAlarmsWaitForTheNextTick) {
  ClockRig rig(kMorning);
  CountingClock &c = *rig.clock;
  const Extended civil = c.CivilJulianDay(), sunrise = c.Sunrise();
  c.SetTimeZone(5.0);
  c.SetMarsAlarm(true);
  EXPECT_EQ(c.faces + c.moons + c.hands + c.changes, 0);
  EXPECT_EQ(c.Sunrise(), sunrise);
  c.Tick();
  EXPECT_EQ(c.changes, 1);
  EXPECT_EQ(c.CivilJulianDay(), civil); // the same local clock reading
  EXPECT_NE(c.Sunrise(), sunrise);      // but another offset
}

TEST(ClockWriters, StyleAndLanguageRedrawOnlyTheFace) {
  ClockRig rig(kMorning);
  CountingClock &c = *rig.clock;
  QSignalSpy spy(&c, &TDTCustomPlanetaryClock::OnChange);
  c.SetStyle(TDTCustomPlanetaryClock::stlSunrise);
  EXPECT_EQ(c.faces, 0); // redrawn when next painted, once for all changes
  rig.Repaint();
  EXPECT_EQ(c.faces, 1);
  c.SetLanguage(TDTCustomPlanetaryClock::clFrench);
  rig.Repaint();
  EXPECT_EQ(c.faces, 2);
  EXPECT_EQ(c.moons + c.hands + c.changes, 0);
  EXPECT_EQ(spy.count(), 0);
  // The ruler names follow the language at the next recalculation.
  EXPECT_EQ(c.PlanetaryRulerName(), QStringLiteral("Mars"));
  EXPECT_EQ(c.HourRulerName(), QStringLiteral("Jupiter"));
  c.SetLanguage(TDTCustomPlanetaryClock::clLatin);
  c.Tick();
  EXPECT_EQ(c.HourRulerName(), QStringLiteral("Iupiter"));
}

TEST(ClockWriters, ATickRecalculatesOnceAndRedrawsTheFaceOnlyOnChange) {
  ClockRig rig(kMorning);
  CountingClock &c = *rig.clock;
  c.Tick(); // the same instant: nothing on the face changes
  (void)orvatide::ClockView(c).ComposedImage();
  EXPECT_EQ(c.changes, 1);
  EXPECT_EQ(c.hands, 1);
  EXPECT_EQ(c.faces, 0);
  EXPECT_EQ(c.moons, 0);
  // A new period: the period ruler's name and colour change, one rebuild.
  c.ResetCounts();
  rig.TickAt(FindRulers(6, 6, At(2015, 4, 1, 8, 0, 0))); // Jupiter's own period
  (void)orvatide::ClockView(c).ComposedImage();
  EXPECT_EQ(c.faces, 1);
  EXPECT_EQ(c.PlanetaryRuler(), 6);
  // A new temporal hour and a new date: still one.
  c.ResetCounts();
  rig.TickAt(At(2015, 4, 2, 9, 0, 0));
  (void)orvatide::ClockView(c).ComposedImage();
  EXPECT_EQ(c.faces, 1);
  EXPECT_EQ(c.Day(), 2);
}

TEST(ClockStart, TheFaceIsDrawnOnceAtTheSizeItIsShownAt) {
  // As the main window makes it: a new clock, its size, its place, then
  // the first paint.
  auto source = std::make_unique<DTPlanetaryClock::FixedTimeSource>(kMorning, 2.0L / 24.0L);
  CountingClock c(nullptr, std::move(source), std::make_unique<RecordingBells>(std::make_shared<BellLog>()));
  c.resize(300, 300);
  c.SetSystemTimeZone(false);
  c.SetTimeZone(2.0);
  c.SetLatitude(45.0);
  c.SetLongitude(30.0);
  c.SetStyle(TDTCustomPlanetaryClock::stlMidNight);
  c.SetLanguage(TDTCustomPlanetaryClock::clGerman);
  EXPECT_EQ(c.faces + c.moons, 0);
  EXPECT_EQ(c.HourRulerName(), QStringLiteral("Jupiter")); // the values are there at once
  (void)c.grab();
  EXPECT_EQ(c.faces, 1);
  EXPECT_EQ(c.moons, 1);
  EXPECT_EQ(orvatide::ClockView(c).FaceLayer().size(), QSize(300, 300));
}

TEST(ClockTimer, RunsExactlyWhileEnabled) {
  ClockRig rig(kMorning);
  CountingClock &c = *rig.clock;
  QTimer *timer = c.findChild<QTimer *>();
  ASSERT_NE(timer, nullptr);
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(timer->interval(), 1000);
  c.SetEnabled(true);
  EXPECT_TRUE(timer->isActive());
  EXPECT_TRUE(c.isEnabled());
  c.SetEnabled(false);
  EXPECT_FALSE(timer->isActive());
  EXPECT_TRUE(c.isEnabled()); // QWidget's input state is not the clock's switch
  c.setProperty("Enabled", true);
  EXPECT_TRUE(timer->isActive());
}

// Both sides, the height alone, the width alone: the next paint rebuilds
// every layer at the new size, as a clock made at that size draws them.
TEST(ClockResize, TheNextPaintRebuildsEveryLayerAtTheNewSize) {
  ClockRig rig(kMorning);
  CountingClock &c = *rig.clock;
  QSignalSpy spy(&c, &TDTCustomPlanetaryClock::OnChange);
  const struct {
    const char *name;
    QSize size;
  } resizes[] = {
      {"both sides", {200, 160}}, {"the height alone", {200, 120}}, {"the width alone", {160, 120}}};
  for (const auto &resize : resizes) {
    SCOPED_TRACE(resize.name);
    c.ResetCounts();
    spy.clear();
    c.resize(resize.size);
    EXPECT_EQ(c.faces + c.moons + c.hands, 0); // nothing until the paint
    rig.Repaint();
    EXPECT_GE(c.faces, 1);
    EXPECT_GE(c.moons, 1);
    EXPECT_EQ(c.hands, 1);
    EXPECT_EQ(spy.count(), 1);
    for (const QImage &layer : {orvatide::ClockView(c).FaceLayer(), orvatide::ClockView(c).MoonLayer(),
                                orvatide::ClockView(c).HandsLayer()})
      EXPECT_EQ(layer.size(), resize.size);
    ClockRig made(kMorning);
    made.clock->resize(resize.size);
    EXPECT_TRUE(orvatide::ClockView(c).ComposedImage() == orvatide::ClockView(*made.clock).ComposedImage())
        << "the picture differs from that of a clock made at this size";
    c.ResetCounts();
    rig.Repaint(); // a plain paint rebuilds nothing
    EXPECT_EQ(c.faces + c.moons + c.hands + c.changes, 0);
  }
}

// --- the alarm -------------------------------------------------------------

TEST(ClockAlarm, RingsForATickedNewPeriodRuler) {
  const LocalDateTime jupiterPeriod = FindRulers(6, 6, At(2015, 4, 1, 8, 0, 0));
  const LocalDateTime marsPeriod = FindRulers(6, 5, jupiterPeriod);
  ClockRig rig(jupiterPeriod);
  CountingClock &c = *rig.clock;

  struct Step {
    LocalDateTime at;
    bool mars, jupiter;
    QStringList expected;
  };
  const Step steps[] = {
      {jupiterPeriod, true, true, {}},         // no change of ruler, no bell
      {marsPeriod, false, true, {}},           // Mars not ticked
      {jupiterPeriod, false, true, {"Bell1"}}, // the hour's own ruler
      {marsPeriod, true, false, {"Bell0"}},    // another planet
      {marsPeriod, true, true, {}},            // still Mars
  };
  for (const Step &s : steps) {
    rig.bells->played.clear();
    c.SetMarsAlarm(s.mars);
    c.SetJupiterAlarm(s.jupiter);
    rig.TickAt(s.at);
    EXPECT_EQ(rig.bells->played, s.expected) << s.at.Hour << ":" << s.at.Minute;
  }
}

TEST(ClockAlarm, RingsWhenTheNewLanguageSpellsTheRulerDifferently) {
  const LocalDateTime moonPeriod = FindRulers(2, 2, At(2015, 4, 1, 12, 0, 0));
  ClockRig rig(moonPeriod);
  CountingClock &c = *rig.clock;
  c.SetMoonAlarm(true);
  c.SetLanguage(TDTCustomPlanetaryClock::clFrench); // rings at the next tick
  EXPECT_TRUE(rig.bells->played.isEmpty());
  c.Tick();
  EXPECT_EQ(rig.bells->played, QStringList{"Bell1"});
  EXPECT_EQ(c.PlanetaryRulerName(), QStringLiteral("Lune"));

  c.SetLanguage(TDTCustomPlanetaryClock::clLatin);
  c.Tick();
  rig.bells->played.clear();
  c.SetLanguage(TDTCustomPlanetaryClock::clSpanish); // "Luna" in both
  c.Tick();
  EXPECT_TRUE(rig.bells->played.isEmpty());
}

TEST(ClockAlarm, NeverRingsWhileTheSunNeitherRisesNorSets) {
  ClockRig rig(At(2015, 6, 21, 10, 0, 0), 80.0, 15.0, 1.0);
  CountingClock &c = *rig.clock;
  // The rulers of the last day with a sunrise and a sunset stay.
  const int hourRuler = c.HourRuler(), periodRuler = c.PlanetaryRuler();
  for (auto set : {&TDTCustomPlanetaryClock::SetSaturnAlarm, &TDTCustomPlanetaryClock::SetJupiterAlarm,
                   &TDTCustomPlanetaryClock::SetMarsAlarm, &TDTCustomPlanetaryClock::SetSunAlarm,
                   &TDTCustomPlanetaryClock::SetVenusAlarm, &TDTCustomPlanetaryClock::SetMercuryAlarm,
                   &TDTCustomPlanetaryClock::SetMoonAlarm})
    (c.*set)(true);
  for (int minute = 0; minute < 60; minute += 3) rig.TickAt(At(2015, 6, 21, 10, minute, 0));
  EXPECT_TRUE(rig.bells->played.isEmpty());
  EXPECT_EQ(c.HourRulerName(), QStringLiteral("Civil Time"));
  EXPECT_EQ(c.HourRulerColor(), 0u);
  EXPECT_EQ(c.HourRuler(), hourRuler);
  EXPECT_EQ(c.PlanetaryRuler(), periodRuler);
  EXPECT_EQ(c.SolarJulianDay(), c.CivilJulianDay());
  EXPECT_EQ(c.Sunrise(), 0.0L);
}

TEST(ClockAlarm, PlayBellForwardsToTheSink) {
  ClockRig rig(kMorning);
  rig.clock->PlayBell(QStringLiteral("Bell3"));
  EXPECT_EQ(rig.bells->played, QStringList{"Bell3"});
}

} // namespace
