/*
 * Supplies the sound test's player: a replacement if one is set, else a default Qt Multimedia
 * player built on first use. Playing first stops and discards any current sound, then checks the
 * name. Only then does it open the default output and make a new effect that loops the resource
 * until Stop destroys it.
 */
#include "app/soundplayer.h"

#include "media.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <memory>

namespace {

class TEffectPlayer final : public ISoundPlayer {
public:
  void PlayLooping(const QString &Name) override {
    Stop();
    if (!Known(Name)) return;
    // The audio system is touched only when the test is used.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return;
    orvatide::InitMediaResources();
    FEffect = std::make_unique<QSoundEffect>(device);
    FEffect->setSource(QUrl(QStringLiteral("qrc:/") + Name));
    FEffect->setLoopCount(QSoundEffect::Infinite);
    FEffect->play();
  }
  void Stop() override {
    if (FEffect) FEffect->stop();
    FEffect.reset();
  }

private:
  static bool Known(const QString &Name) {
    // Accepts exactly Bell0 to Bell4; any other name, empty included, stays stopped.
    for (int i = 0; i <= 4; ++i)
      if (Name == QStringLiteral("Bell%1").arg(i)) return true;
    return false;
  }
  std::unique_ptr<QSoundEffect> FEffect;
};

ISoundPlayer *Replacement = nullptr;

ISoundPlayer &DefaultPlayer() {
  // Made on first use and kept to the end of the program.
  static TEffectPlayer *player = new TEffectPlayer;
  return *player;
}

} // namespace

// With no replacement set, the default player is used.
ISoundPlayer &SoundPlayer() { return Replacement ? *Replacement : DefaultPlayer(); }

ISoundPlayer *SetSoundPlayer(ISoundPlayer *Player) {
  ISoundPlayer *previous = Replacement;
  Replacement = Player;
  return previous;
}
