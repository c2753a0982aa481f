#pragma once
// A clock with a fixed instant, a recording bell sink and counters of the
// layer rebuilds.
#include "astro/apparent.h"
#include "dtplanetaryclock.h"

#include <QColor>
#include <QImage>
#include <QStringList>

#include <cmath>
#include <memory>

namespace clocktest {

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
    time = source.get();
    clock = std::make_unique<CountingClock>(nullptr, std::move(source), std::make_unique<RecordingBells>(bells));
    clock->resize(300, 300);
    clock->SetTimeZone(zoneHours);
    clock->SetSystemTimeZone(false);
    clock->SetLatitude(latitude);
    clock->SetLongitude(longitude);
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

inline bool Near(QRgb pixel, const QColor &expected, int tolerance) {
  const QColor c = QColor::fromRgba(qUnpremultiply(pixel));
  return std::abs(c.red() - expected.red()) <= tolerance && std::abs(c.green() - expected.green()) <= tolerance &&
         std::abs(c.blue() - expected.blue()) <= tolerance && c.alpha() >= 250;
}

inline QPoint OnDial(int cx, int cy, double degrees, double d) {
  const double t = degrees * 3.14159265358979323846 / 180.0;
  return QPoint(cx + static_cast<int>(std::nearbyint(d * std::sin(t))),
                cy - static_cast<int>(std::nearbyint(d * std::cos(t))));
}

} // namespace clocktest
