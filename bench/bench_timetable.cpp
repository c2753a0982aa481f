// The setup window's refresh, once a second while it is open: the
// information page's texts, the timetable of the chosen date and the two
// grids updated in place. Target (Release): well under 2 ms.
#include "app/infotexts.h"
#include "app/mainform.h"
#include "app/setupform.h"
#include "app/timetable.h"
#include "app/timetablegrids.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTemporaryDir>

#include "benchapp.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_TimetableHours(benchmark::State &state) {
  for (auto _ : state) {
    Timetable::Hours h = Timetable::ComputeHours(2015, 5, 26, 45.0L, 30.0L, 3.0L / 24.0L);
    benchmark::DoNotOptimize(h);
  }
}
BENCHMARK(BM_TimetableHours)->Unit(benchmark::kMicrosecond);

void BM_InfoTexts(benchmark::State &state) {
  TClockReading clock;
  clock.SolarJulianDay = 2457169.0L;
  clock.CivilJulianDay = 2457169.01L;
  clock.Sunrise = 1.3L;
  clock.Transit = 3.1L;
  clock.Sunset = 4.9L;
  clock.MoonPhase = 0.3L;
  clock.HourRuler = 1;
  clock.PlanetaryRuler = 2;
  for (auto _ : state) {
    TInfoTexts t = InfoTexts::Make(clock);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_InfoTexts)->Unit(benchmark::kMicrosecond);

// The timetable shown in the two grids: after the first refresh only the
// texts that change are written.
void BM_TimetableGridsRefresh(benchmark::State &state) {
  BenchApp();
  QWidget window;
  auto *label = new QLabel(&window);
  auto *pp = new QTableWidget(15, 2, &window);
  auto *am = new QTableWidget(24, 5, &window);
  for (int row = 0; row < 24; ++row) am->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Hour")));
  TTimetableGrids *grids = TTimetableGrids::Of(am, pp, label);
  int day = 0;
  for (auto _ : state) {
    // A new date every time: every text changes.
    const Timetable::Hours h = Timetable::ComputeHours(2015, 5, 1 + day, 45.0L, 30.0L, 3.0L / 24.0L);
    day = (day + 1) % 28;
    grids->ShowHours(h);
    grids->ShowPeriods(h.Year, h.Month, h.Day);
  }
}
BENCHMARK(BM_TimetableGridsRefresh)->Unit(benchmark::kMicrosecond);

// One whole refresh of the visible setup window as the clock's change
// starts it: the information fields, the "About" rulers and motto, the
// system time and the timetable with the selected hour's periods. The clock
// moves on by one second before each refresh (not timed).
void BM_SetupWindowClockChange(benchmark::State &state) {
  BenchApp();
  // The windows read and write their settings in folders of their own.
  QTemporaryDir folders;
  qputenv("XDG_DATA_HOME", QFile::encodeName(folders.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(folders.path()));
  DTPlanetaryClock::LocalDateTime now{2015, 4, 1, 9, 0, 0, 0};
  auto source = std::make_unique<DTPlanetaryClock::FixedTimeSource>(now, 2.0L / 24.0L);
  DTPlanetaryClock::FixedTimeSource *time = source.get();
  TMainForm main;
  main.Clock->SetEnabled(false);
  main.Clock->SetTimeSource(std::move(source));
  main.Clock->SetLatitude(45.0L);
  main.Clock->SetLongitude(30.0L);
  TSetupForm form(&main);
  form.UpdateCheck->setChecked(false);
  form.ApplyBtn->setEnabled(false);
  form.show();
  form.AM->setCurrentCell(12, 1);
  int second = 9 * 3600;
  for (auto _ : state) {
    state.PauseTiming();
    second = (second + 1) % 86400;
    now.Hour = second / 3600;
    now.Minute = second / 60 % 60;
    now.Second = second % 60;
    time->Set(now);
    {
      const QSignalBlocker quiet(main.Clock);
      main.Clock->Tick();
    }
    state.ResumeTiming();
    form.ClockChange();
  }
  form.hide();
}
BENCHMARK(BM_SetupWindowClockChange)->Unit(benchmark::kMicrosecond);

} // namespace
