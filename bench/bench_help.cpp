// Opening the worst help.rtf files within the size limit (4 MiB) as the
// setup window does: read into the document of a rich-text memo. Measured:
// time and the peak memory the opening made resident.
//   ParagraphMarks: nothing but \par (refused: more paragraphs than a help
//     text holds, so the built-in help stays);
//   LargestAccepted: as many paragraphs and format changes as the reader
//     accepts, the rest of the 4 MiB plain text;
//   OneLongParagraph: 4 MiB of words in one paragraph;
//   LineBreaks: 4 MiB of \line in one paragraph.
// Target (Release): each well under a second and 64 MB.
#include "app/rtfreader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include "benchapp.h"
#include "peakmemory.h"

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype Limit = 4 * 1024 * 1024;

QByteArray Filled(QByteArray text, const QByteArray &unit) {
  while (text.size() + unit.size() + 1 <= Limit) text += unit;
  return text + "}";
}

QByteArray ParagraphMarks() { return Filled("{\\rtf1 ", "\\par"); }

QByteArray LargestAccepted() {
  const int maxParagraphs = TRtfLimits().MaxParagraphs, maxRuns = TRtfLimits().MaxRuns;
  QByteArray text = "{\\rtf1 ";
  // The runs spread over the paragraphs, each run a character, bold and not
  // in turn; the last paragraph is one run of words up to the size limit.
  const int paragraphs = maxParagraphs - 1, runs = maxRuns - 1;
  for (int p = 0; p < paragraphs; ++p) {
    const int count = runs / paragraphs + (p < runs % paragraphs ? 1 : 0);
    for (int r = 0; r < count; ++r) text += (r % 2 ? "\\b0 x" : "\\b x");
    text += "\\b0\\par ";
  }
  return Filled(text, "words ");
}

QByteArray OneLongParagraph() { return Filled("{\\rtf1 ", "words "); }

QByteArray LineBreaks() { return Filled("{\\rtf1 ", "\\line"); }

void BM_OpenHelp(benchmark::State &state, QByteArray (*make)()) {
  BenchApp();
  QTemporaryDir dir;
  const QString file = dir.filePath("help.rtf");
  {
    QFile out(file);
    const QByteArray bytes = make();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
      state.SkipWithError("cannot write help.rtf");
      return;
    }
  }
  double peak = 0;
  TRtfStatus status = TRtfStatus::Ok;
  for (auto _ : state) {
    state.PauseTiming();
    TPeakMemory memory;
    state.ResumeTiming();
    {
      QTextEdit memo;
      memo.setReadOnly(true);
      status = LoadRtfFile(file, *memo.document());
      benchmark::DoNotOptimize(memo.document()->blockCount());
    }
    peak = std::max(peak, memory.PeakMegabytes());
  }
  state.counters["peak_MB"] = peak;
  state.counters["accepted"] = status == TRtfStatus::Ok;
}
BENCHMARK_CAPTURE(BM_OpenHelp, ParagraphMarks, ParagraphMarks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenHelp, LargestAccepted, LargestAccepted)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenHelp, OneLongParagraph, OneLongParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenHelp, LineBreaks, LineBreaks)->Unit(benchmark::kMillisecond);

} // namespace
