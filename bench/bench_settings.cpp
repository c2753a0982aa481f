// Restoring settings from a very large settings file: 48 MB, a million keys
// that the program does not know (kept, as every line is), spread over the
// clock's section, the setup window's section and one of their own, with
// the program's keys after them (/1000000; /0: the program's keys alone,
// for comparison). Measured: making the main window (its
// clock's settings: ten registrations, each a restore) and making the setup
// window (its controls: seven registrations), each with the peak memory the
// restores made resident. Target (Release): each well under a second.
#include "app/mainform.h"
#include "app/persistentform.h"
#include "app/setupform.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "benchapp.h"
#include "peakmemory.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The settings file's bytes: 48 bytes a line.
QByteArray LargeSettings(int UnrelatedKeys) {
  QByteArray text;
  text.reserve(qsizetype(UnrelatedKeys) * 48 + 4096);
  const char *sections[] = {"[MainForm]\r\n", "[SetupForm]\r\n", "[Elsewhere]\r\n"};
  for (int s = 0; s < 3; ++s) {
    text += sections[s];
    for (int i = s; i < UnrelatedKeys; i += 3) {
      QByteArray line = "Unrelated.Key" + QByteArray::number(i).rightJustified(7, '0') + "=value of the key";
      text += line.leftJustified(46, '.') + "\r\n";
    }
    if (s == 0)
      text +=
          "Clock.Latitude=48.8566\r\nClock.Longitude=2.3522\r\nClock.TimeZone=1\r\n"
          "Clock.SunAlarm=True\r\n";
    if (s == 1)
      text +=
          "Location.Text=Paris\r\nLatitude.Text=48N51'24\"\r\nLongitude.Text=002E21'08\"\r\n"
          "ClockStyle.ItemIndex=1\r\nFaceLanguage.ItemIndex=3\r\nStartupCheck.Checked=False\r\n";
  }
  return text;
}

// A data folder of its own holding the large settings file.
class TLargeSettings {
public:
  explicit TLargeSettings(int UnrelatedKeys) {
    qputenv("XDG_DATA_HOME", QFile::encodeName(FData.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FData.path() + "/config"));
    const QString file = SettingsFolderFile(ApplicationTitle() + ".dat");
    QDir().mkpath(SettingsFolder());
    QFile out(file);
    Ok = out.open(QIODevice::WriteOnly) && out.write(LargeSettings(UnrelatedKeys)) > 0;
  }
  bool Ok = false;

private:
  QTemporaryDir FData;
};

void BM_LargeSettingsMainWindow(benchmark::State &state) {
  BenchApp();
  TLargeSettings settings(int(state.range(0)));
  if (!settings.Ok) {
    state.SkipWithError("cannot write the settings file");
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TPeakMemory memory;
    state.ResumeTiming();
    auto main = std::make_unique<TMainForm>();
    peak = std::max(peak, memory.PeakMegabytes());
    benchmark::DoNotOptimize(main->Clock);
    state.PauseTiming();
    main.reset();
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_LargeSettingsMainWindow)->Arg(0)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LargeSettingsSetupWindow(benchmark::State &state) {
  BenchApp();
  TLargeSettings settings(int(state.range(0)));
  if (!settings.Ok) {
    state.SkipWithError("cannot write the settings file");
    return;
  }
  TMainForm main;
  QCoreApplication::processEvents(); // the main window's restores are over
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TPeakMemory memory;
    state.ResumeTiming();
    auto setup = std::make_unique<TSetupForm>(&main);
    peak = std::max(peak, memory.PeakMegabytes());
    state.PauseTiming();
    setup.reset();
    state.ResumeTiming();
  }
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_LargeSettingsSetupWindow)->Arg(0)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
