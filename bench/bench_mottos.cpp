// Merging a downloaded motto file: 50,000 lines, most of them new, into lists
// that already hold 10,000 entries, read from a file as the download button
// does. Target (Release): well under a second.
#include "app/mottos.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const char *const Planets[] = {"Sun", "Moon", "Mercury", "Venus", "Mars", "Jupiter", "Saturn"};

QByteArray MottoLines(int count, int offset, bool upper = false) {
  QByteArray text;
  for (int i = 0; i < count; ++i) {
    const int n = i + offset;
    QByteArray motto = "Motto number " + QByteArray::number(n) + " of the planet";
    if (upper) motto = motto.toUpper();
    text += "\"" + QByteArray(Planets[n % 7]) + "\",\"" + motto + "\",\"Author " +
            QByteArray::number(n % 977) + "\"\r\n";
  }
  return text;
}

void BM_MergeFiftyThousandLines(benchmark::State &state) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/Quillane.mot";
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
      state.SkipWithError("cannot write the motto file");
      return;
    }
    // A tenth repeat held entries (in other letter case), the rest are new.
    QByteArray lines = MottoLines(5000, 0, true) + MottoLines(45000, 20000);
    out.write(lines);
  }
  TMottoLists held;
  held.LoadBytes(MottoLines(10000, 0));
  int added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TMottoLists lists = held;
    state.ResumeTiming();
    added = lists.Merge(file);
    benchmark::DoNotOptimize(added);
  }
  state.counters["added"] = added;
}
BENCHMARK(BM_MergeFiftyThousandLines)->Unit(benchmark::kMillisecond);

} // namespace
