/*
 * Holds one process-wide bell-sink factory, swapped by SetDefaultBellSinkFactory, and makes new
 * sinks from it on request.
 */
#include "bellsink.h"

namespace orvatide {

namespace {

class SilentBellSink final : public BellSink {
public:
  void Play(const QString &) override {}
};

BellSinkFactory &DefaultFactory() {
  static BellSinkFactory factory; // GUI thread only
  return factory;
}

} // namespace

BellSinkFactory SetDefaultBellSinkFactory(BellSinkFactory factory) {
  BellSinkFactory previous = std::move(DefaultFactory());
  DefaultFactory() = std::move(factory);
  return previous;
}

std::unique_ptr<BellSink> MakeDefaultBellSink() {
  // An empty factory, or one that yields a null sink, falls through to a silent sink that ignores
  // every bell.
  if (const BellSinkFactory &factory = DefaultFactory())
    if (std::unique_ptr<BellSink> sink = factory()) return sink;
  return std::make_unique<SilentBellSink>();
}

} // namespace orvatide
