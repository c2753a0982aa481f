#pragma once
// Where the clock's bells sound. The clock owns one sink; tests put a
// recording sink in its place.
#include <QObject>
#include <QString>

#include <array>
#include <memory>

class QSoundEffect;

namespace orvatide {

class BellSink {
public:
  virtual ~BellSink() = default;
  // Starts the named bell ("Bell0" .. "Bell4") and returns at once. A bell
  // still sounding is cut off by the new one. Unknown names play nothing.
  virtual void Play(const QString &name) = 0;
};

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
