#pragma once
// The clock's bells through Qt Multimedia, in a library of their own: the
// clock itself needs no audio, and tests ring into a recording sink.
#include "bellsink.h"

#include <QObject>

#include <array>

class QSoundEffect;

namespace orvatide {

// Plays the bells of the resource system through Qt Multimedia. Without an
// audio output device it stays silent, and costs nothing.
class SoundEffectBellSink final : public QObject, public BellSink {
  Q_OBJECT
public:
  explicit SoundEffectBellSink(QObject *parent = nullptr);
  ~SoundEffectBellSink() override;
  void Play(const QString &name) override;

private:
  bool ensureReady();
  enum class State { Unknown, Ready, Silent };
  State state_ = State::Unknown;
  std::array<QSoundEffect *, 5> effects_{};
};

} // namespace orvatide
