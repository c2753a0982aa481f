// Speed and allocations of the astronomy that runs on every clock tick:
// the day's rise, transit and set, and one full recalculation.
#include "clock/astro/apparent.h"
#include "clock/astro/moon.h"
#include "clock/astro/sun.h"
#include "clock/astro/timebase.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counting allocator. The definitions are weak so that another part of the
// benchmark program may count allocations its own way; each benchmark first
// checks that the counter sees an allocation before it reports a figure.
namespace {
std::atomic<long long> g_allocations{0};
}

__attribute__((weak)) void *operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void *p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((weak)) void *operator new[](std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void *p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((weak)) void operator delete(void *p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void *p) noexcept { std::free(p); }
__attribute__((weak)) void operator delete(void *p, std::size_t) noexcept { std::free(p); }
__attribute__((weak)) void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace DTPlanetaryClock;

constexpr Extended Pi = 3.1415926535897932384626L;

bool CounterWorks() {
  const long long before = g_allocations.load();
  int *probe = new int(1);
  benchmark::DoNotOptimize(probe);
  delete probe;
  return g_allocations.load() > before;
}

// Reports the allocations per call of the timed loop.
template <class F>
void TimedWithAllocations(benchmark::State &state, F &&body) {
  if (!CounterWorks()) {
    state.SkipWithError("allocation counter not in use in this program");
    return;
  }
  const long long before = g_allocations.load();
  for (auto _ : state) body();
  const long long allocations = g_allocations.load() - before;
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_SunRiseTransitSet(benchmark::State &state) {
  const Extended jd = JulianDay(2015, 4, 1, 10, 0, 0);
  TimedWithAllocations(state, [&] {
    Extended rise, transit, set;
    bool valid;
    SunRiseTransitSet(jd, 30.0L * Pi / 180.0L, 45.0L * Pi / 180.0L, 2.0L / 24.0L, rise, transit, set, valid);
    benchmark::DoNotOptimize(rise);
    benchmark::DoNotOptimize(transit);
    benchmark::DoNotOptimize(set);
    benchmark::DoNotOptimize(valid);
  });
}
BENCHMARK(BM_SunRiseTransitSet);

void BM_SunRiseTransitSetNearPolarCircle(benchmark::State &state) {
  const Extended jd = JulianDay(2015, 6, 10, 10, 0, 0);
  TimedWithAllocations(state, [&] {
    Extended rise, transit, set;
    bool valid;
    SunRiseTransitSet(jd, 25.0L * Pi / 180.0L, 65.9L * Pi / 180.0L, 3.0L / 24.0L, rise, transit, set, valid);
    benchmark::DoNotOptimize(rise);
    benchmark::DoNotOptimize(valid);
  });
}
BENCHMARK(BM_SunRiseTransitSetNearPolarCircle);

void BM_MoonPhaseAt(benchmark::State &state) {
  const Extended jd = JulianDay(2015, 4, 1, 10, 0, 0);
  TimedWithAllocations(state, [&] {
    LunarPhase p = MoonPhaseAt(jd, 2015, 4, 1);
    benchmark::DoNotOptimize(p);
  });
}
BENCHMARK(BM_MoonPhaseAt);

// One full recalculation, as the clock runs it every second (without
// drawing). The result's texts fit the strings' own buffers.
void BM_Recalculate(benchmark::State &state) {
  RecalcInput in;
  in.Now = {2015, 4, 1, 15, 0, 0, 250};
  in.Latitude = 45.0L;
  in.Longitude = 30.0L;
  in.Zone = 2.0L / 24.0L;
  in.Language = clEnglish;
  int second = 0;
  TimedWithAllocations(state, [&] {
    in.Now.Second = second;
    second = (second + 1) % 60;
    RecalcResult r = Recalculate(in);
    benchmark::DoNotOptimize(r);
  });
}
BENCHMARK(BM_Recalculate);

} // namespace
