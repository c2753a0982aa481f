// What the running clock costs the user each second: a clock shown in a
// round, frameless window like the main window's, on Qt's offscreen
// platform, ticked and then left to the event loop, which repaints what
// changed and flushes it to the window. Counts the context switches of all
// the program's threads per tick as well.
//
// BM_ShownClockTick/0 shapes the window as the program does (the window
// alone); /1 shapes it with a widget mask, which also clips every paint to
// the shape's rectangles (the way it was once done), for comparison.
// BM_ShownClockStart: a new window with its clock until its first paint.
// Targets (Release): a shown tick under 150 us with no context switch; the
// start under 30 ms.
#include "app/mainform.h"
#include "dtplanetaryclock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QWidget>
#include <QWindow>

#include "benchapp.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Context switches of every thread of this process so far.
long long ContextSwitches() {
  long long total = 0;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile status(tasks.filePath(task + QStringLiteral("/status")));
    if (!status.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray &line : status.readAll().split('\n'))
      if (line.contains("ctxt_switches")) total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
  }
  return total;
}

// The main window's make-up: 300 by 300, frameless, on top, out of the
// task bar, 80 of 255 opaque, the clock filling it, the planet's shape.
struct ShownClock {
  DTPlanetaryClock::FixedTimeSource *time = nullptr;
  std::unique_ptr<QWidget> window;
  TDTPlanetaryClock *clock = nullptr;
  DTPlanetaryClock::LocalDateTime now;

  explicit ShownClock(bool widgetMask) {
    BenchApp();
    now.Year = 2015;
    now.Month = 4;
    now.Day = 1;
    now.Hour = 9;
    window =
        std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setFixedSize(300, 300);
    window->setWindowOpacity(80.0 / 255.0);
    auto source = std::make_unique<DTPlanetaryClock::FixedTimeSource>(now, 2.0L / 24.0L);
    time = source.get();
    clock = new TDTPlanetaryClock(window.get(), std::move(source), nullptr);
    clock->setGeometry(0, 0, 300, 300);
    clock->SetSystemTimeZone(false);
    clock->SetTimeZone(2.0);
    clock->SetLatitude(45.0);
    clock->SetLongitude(30.0);
    window->show();
    if (widgetMask)
      window->setMask(TMainForm::PlanetRegion());
    else
      window->windowHandle()->setMask(TMainForm::PlanetRegion());
    QApplication::processEvents();
  }
  void NextSecond() {
    const int s = (now.Hour * 3600 + now.Minute * 60 + now.Second + 1) % 86400;
    now.Hour = s / 3600;
    now.Minute = (s / 60) % 60;
    now.Second = s % 60;
    time->Set(now);
  }
};

void BM_ShownClockTick(benchmark::State &state) {
  ShownClock shown(state.range(0) != 0);
  // Settle: the first ticks start the painter's helpers, if any.
  for (int i = 0; i < 5; ++i) {
    shown.NextSecond();
    shown.clock->Tick();
    QApplication::processEvents();
  }
  const long long before = ContextSwitches();
  for (auto _ : state) {
    shown.NextSecond();
    shown.clock->Tick();
    QApplication::processEvents(); // the repaint and the flush
  }
  state.counters["ctxsw/tick"] =
      benchmark::Counter(double(ContextSwitches() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShownClockTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A tick as the running program pays for it: after a second of sleep the
// caches hold other programs' lines, not the clock's. Before each tick a
// buffer larger than the caches is walked, so the tick's code and data come
// from memory.
void BM_ShownClockTickCold(benchmark::State &state) {
  ShownClock shown(false);
  for (int i = 0; i < 5; ++i) {
    shown.NextSecond();
    shown.clock->Tick();
    QApplication::processEvents();
  }
  static std::vector<unsigned char> sweep(std::size_t(96) << 20, 1);
  unsigned sum = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (std::size_t i = 0; i < sweep.size(); i += 64) sum += sweep[i]++;
    shown.NextSecond();
    state.ResumeTiming();
    shown.clock->Tick();
    QApplication::processEvents();
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ShownClockTickCold)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(3);

void BM_ShownClockStart(benchmark::State &state) {
  BenchApp();
  for (auto _ : state) {
    ShownClock shown(false);
    benchmark::DoNotOptimize(shown.clock);
  }
}
BENCHMARK(BM_ShownClockStart)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
