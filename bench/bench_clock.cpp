// The clock's running costs at 300 by 300 pixels: one tick (recalculation,
// Moon, hands and composition) and one rebuild of the face.
// Targets (Release): a tick under 2 ms, a face under 15 ms.
#include "clockview.h"
#include "dtplanetaryclock.h"

#include <QApplication>

#include "benchapp.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class BenchClock final : public TDTPlanetaryClock {
public:
  using TDTPlanetaryClock::TDTPlanetaryClock;
  void RebuildFace() { DrawFace(); }
};

// A running clock at 45 N, 30 E, UT+2, whose fixed instant the benchmark
// moves on by one second per tick.
struct Rig {
  DTPlanetaryClock::FixedTimeSource *time = nullptr;
  std::unique_ptr<BenchClock> clock;
  DTPlanetaryClock::LocalDateTime now;
  Rig() {
    BenchApp();
    now.Year = 2015;
    now.Month = 4;
    now.Day = 1;
    now.Hour = 9;
    auto source = std::make_unique<DTPlanetaryClock::FixedTimeSource>(now, 2.0L / 24.0L);
    time = source.get();
    clock = std::make_unique<BenchClock>(nullptr, std::move(source), nullptr);
    clock->resize(300, 300);
    clock->SetSystemTimeZone(false);
    clock->SetTimeZone(2.0);
    clock->SetLatitude(45.0);
    clock->SetLongitude(30.0);
    (void)clock->grab();
  }
  void NextSecond() {
    int s = (now.Hour * 3600 + now.Minute * 60 + now.Second + 1) % 86400;
    now.Hour = s / 3600;
    now.Minute = (s / 60) % 60;
    now.Second = s % 60;
    time->Set(now);
  }
};

void BM_ClockTick300(benchmark::State &state) {
  Rig rig;
  for (auto _ : state) {
    rig.NextSecond();
    rig.clock->Tick();
    QImage composed = orvatide::ClockView(*rig.clock).ComposedImage();
    benchmark::DoNotOptimize(composed.constBits());
  }
}
BENCHMARK(BM_ClockTick300)->Unit(benchmark::kMicrosecond);

void BM_ClockFace300(benchmark::State &state) {
  Rig rig;
  for (auto _ : state) {
    rig.clock->RebuildFace();
    benchmark::DoNotOptimize(orvatide::ClockView(*rig.clock).FaceLayer().constBits());
  }
}
BENCHMARK(BM_ClockFace300)->Unit(benchmark::kMicrosecond);

} // namespace
