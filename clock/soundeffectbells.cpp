#include "soundeffectbells.h"

#include "media.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace orvatide {

SoundEffectBellSink::SoundEffectBellSink(QObject *parent) : QObject(parent) {}

SoundEffectBellSink::~SoundEffectBellSink() = default; // the effects are children

bool SoundEffectBellSink::ensureReady() {
  if (state_ != State::Unknown) return state_ == State::Ready;
  // Looked up on the first bell only, so a clock that never rings never
  // touches the audio system.
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    state_ = State::Silent;
    return false;
  }
  InitMediaResources();
  for (int i = 0; i < int(effects_.size()); ++i) {
    auto *effect = new QSoundEffect(device, this);
    effect->setSource(QUrl(QStringLiteral("qrc:/Bell%1").arg(i)));
    effect->setVolume(1.0f);
    effects_[i] = effect;
  }
  state_ = State::Ready;
  return true;
}

void SoundEffectBellSink::Play(const QString &name) {
  int index = -1;
  for (int i = 0; i < int(effects_.size()); ++i)
    if (name == QStringLiteral("Bell%1").arg(i)) index = i;
  if (index < 0 || !ensureReady()) return;
  for (QSoundEffect *effect : effects_)
    if (effect->isPlaying()) effect->stop();
  effects_[index]->play();
}

} // namespace orvatide
