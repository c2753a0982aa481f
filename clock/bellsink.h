#pragma once
// Where the clock's bells sound. The clock owns one sink; tests put a
// recording sink in its place.
#include <QString>

#include <functional>
#include <memory>

namespace orvatide {

class BellSink {
public:
  virtual ~BellSink() = default;
  // Starts the named bell ("Bell0" .. "Bell4") and returns at once. A bell
  // still sounding is cut off by the new one. Unknown names play nothing.
  virtual void Play(const QString &name) = 0;
};

// Where a clock made without a sink of its own rings: the sink the
// installed factory makes, or a silent one while none is installed. The
// program installs one that makes a SoundEffectBellSink (soundeffectbells.h).
using BellSinkFactory = std::function<std::unique_ptr<BellSink>()>;
// Installs the factory for clocks made from now on; returns the previous one.
BellSinkFactory SetDefaultBellSinkFactory(BellSinkFactory factory);
std::unique_ptr<BellSink> MakeDefaultBellSink();

} // namespace orvatide
