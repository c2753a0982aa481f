// Reading the map services' replies as the lookup does (ReadGeoCodeReply:
// the scan, the tree and the walk over it), for a realistic reply of twenty
// places and for the worst bodies of every shape up to the size limit of a
// reply (MaxReplyBytes), those of tests/support/replyshapes.h. Measured:
// time, and the peak memory the reading made resident. Counters: accepted
// (1) or refused (0), the body's size, and the elements and nodes the scan
// read.
// Target (Release): each well under a second and a small multiple of the
// body's size in memory.
#include "online/geoservices.h"

#include "peakmemory.h"
#include "replyshapes.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_ReadGeoCodeReply(benchmark::State &state, QByteArray (*make)()) {
  const QByteArray Body = make();
  double Peak = 0;
  bool Accepted = false;
  for (auto _ : state) {
    state.PauseTiming();
    TPeakMemory Memory;
    state.ResumeTiming();
    try {
      benchmark::DoNotOptimize(ReadGeoCodeReply(Body).Results.size());
      Accepted = true;
    } catch (const EGeoServiceError &) {
      Accepted = false;
    }
    Peak = std::max(Peak, Memory.PeakMegabytes());
  }
  state.counters["peak_MB"] = Peak;
  state.counters["accepted"] = Accepted;
  state.counters["size_KB"] = double(Body.size()) / 1024.0;
  const TReplyScan Scan = ScanReply(Body);
  state.counters["elements"] = double(Scan.Elements);
  state.counters["nodes"] = double(Scan.Nodes);
}

[[maybe_unused]] const bool Registered = [] {
  for (const TReplyShape &Shape : ReplyShapes())
    benchmark::RegisterBenchmark((std::string("BM_ReadGeoCodeReply/") + Shape.Name).c_str(),
                                 BM_ReadGeoCodeReply, Shape.Make)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

} // namespace
