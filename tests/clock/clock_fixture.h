/*
 * Shared helpers for the clock tests. ClockRig builds a stopped 300 by 300 CountingClock whose
 * time comes from a FixedTimeSource; it keeps a pointer to that source, so tests move time through
 * TickAt. CountingClock counts each draw and change hook before calling the base class. The rig's
 * constructor ends with a paint and ResetCounts, so the counts start at zero. FindRulers searches
 * minutes through Recalculate for given rulers, and Near and OnDial help probe pixels.
 */
#pragma once
// A clock with a fixed instant, a recording bell sink and counters of the
// layer rebuilds.
#include "astro/apparent.h"
#include "dtplanetaryclock.h"

#include <QColor>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace clocktest {

// Shared through shared_ptr, so the test can still read the played names after RecordingBells has
// been moved into the clock.
struct BellLog {
  QStringList played;
};

class RecordingBells final : public orvatide::BellSink {
public:
  explicit RecordingBells(std::shared_ptr<BellLog> log) : log_(std::move(log)) {}
  void Play(const QString &name) override { log_->played << name; }

private:
  std::shared_ptr<BellLog> log_;
};

// Each override counts first and then calls the base, so the drawing itself is unchanged; tests
// read the public counters and zero them with ResetCounts.
class CountingClock final : public TDTPlanetaryClock {
public:
  using TDTPlanetaryClock::TDTPlanetaryClock;
  int faces = 0, moons = 0, hands = 0, changes = 0;
  void ResetCounts() { faces = moons = hands = changes = 0; }

protected:
  void DrawFace() override {
    ++faces;
    TDTPlanetaryClock::DrawFace();
  }
  void DrawMoon() override {
    ++moons;
    TDTPlanetaryClock::DrawMoon();
  }
  void DrawHands() override {
    ++hands;
    TDTPlanetaryClock::DrawHands();
  }
  void DoChange() override {
    ++changes;
    TDTPlanetaryClock::DoChange();
  }
};

inline DTPlanetaryClock::LocalDateTime At(int y, int mo, int d, int h, int mi, int s) {
  DTPlanetaryClock::LocalDateTime t;
  t.Year = y;
  t.Month = mo;
  t.Day = d;
  t.Hour = h;
  t.Minute = mi;
  t.Second = s;
  return t;
}

// A 300 by 300 clock at a place with a fixed offset, stopped.
struct ClockRig {
  std::shared_ptr<BellLog> bells = std::make_shared<BellLog>();
  DTPlanetaryClock::FixedTimeSource *time = nullptr;
  std::unique_ptr<CountingClock> clock;

  ClockRig(const DTPlanetaryClock::LocalDateTime &now, double latitude = 45.0, double longitude = 30.0,
           double zoneHours = 2.0) {
    auto source = std::make_unique<DTPlanetaryClock::FixedTimeSource>(now, zoneHours / 24.0L);
    // A raw pointer into the source, which the clock owns after the move; it is valid only while
    // clock lives.
    time = source.get();
    clock =
        std::make_unique<CountingClock>(nullptr, std::move(source), std::make_unique<RecordingBells>(bells));
    clock->resize(300, 300);
    clock->SetTimeZone(zoneHours);
    clock->SetSystemTimeZone(false);
    clock->SetLatitude(latitude);
    clock->SetLongitude(longitude);
    // The paint comes before the reset, so the initial layer builds and any bells rung during
    // setup are not counted against the test.
    Repaint();
    clock->ResetCounts();
    bells->played.clear();
  }
  // Runs a paint (it rebuilds all layers after a size change).
  void Repaint() { (void)clock->grab(); }
  void TickAt(const DTPlanetaryClock::LocalDateTime &now) {
    time->Set(now);
    clock->Tick();
  }
};

// The first whole minute from start on (the same day) at which the clock at
// 45 N, 30 E, UT+2 has these rulers; 0 for the hour ruler takes any. The
// previous minute, when asked for, gets the minute before (or start).
inline DTPlanetaryClock::LocalDateTime FindRulers(int hourRuler, int periodRuler,
                                                  DTPlanetaryClock::LocalDateTime start, bool changed = false,
                                                  DTPlanetaryClock::LocalDateTime *previous = nullptr) {
  DTPlanetaryClock::LocalDateTime last = start;
  int lastRuler = -1;
  // k counts minutes from start, and the break at 1440 keeps the search within the day: a start of
  // 23:58 tries only 23:58 and 23:59.
  for (int k = 0; k < 24 * 60; ++k) {
    DTPlanetaryClock::LocalDateTime t = start;
    const int minutes = start.Hour * 60 + start.Minute + k;
    if (minutes >= 24 * 60) break;
    t.Hour = minutes / 60;
    t.Minute = minutes % 60;
    DTPlanetaryClock::RecalcInput in;
    in.Now = t;
    in.Latitude = 45.0L;
    in.Longitude = 30.0L;
    in.Zone = 2.0L / 24.0L;
    const DTPlanetaryClock::RecalcResult r = DTPlanetaryClock::Recalculate(in);
    const bool found = r.Valid && (hourRuler == 0 || r.HourRuler == hourRuler) &&
                       r.PlanetaryRuler == periodRuler &&
                       (!changed || (lastRuler >= 0 && lastRuler != periodRuler));
    if (found) {
      if (previous) *previous = last;
      return t;
    }
    last = t;
    // An invalid result sets lastRuler back to -1, so the next minute cannot count as a change.
    lastRuler = r.Valid ? r.PlanetaryRuler : -1;
  }
  ADD_FAILURE() << "no such instant";
  return start;
}

inline bool Near(QRgb pixel, const QColor &expected, int tolerance) {
  // Unpremultiplying compares the colour as drawn whatever its alpha; alpha 250 or more asks for a
  // nearly opaque pixel.
  const QColor c = QColor::fromRgba(qUnpremultiply(pixel));
  return std::abs(c.red() - expected.red()) <= tolerance &&
         std::abs(c.green() - expected.green()) <= tolerance &&
         std::abs(c.blue() - expected.blue()) <= tolerance && c.alpha() >= 250;
}

// Degrees run clockwise from twelve o'clock with y pointing down: 90 degrees at distance d gives
// (cx + d, cy).
inline QPoint OnDial(int cx, int cy, double degrees, double d) {
  const double t = degrees * 3.14159265358979323846 / 180.0;
  return QPoint(cx + static_cast<int>(std::nearbyint(d * std::sin(t))),
                cy - static_cast<int>(std::nearbyint(d * std::cos(t))));
}

} // namespace clocktest
