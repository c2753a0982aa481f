#pragma once
// The setup window's sound test: one of the bells ("Bell0" .. "Bell4" of the
// program's resources) played over and over until stopped. Replaceable, so
// that tests can record what would sound.
#include <QString>

class ISoundPlayer {
public:
  virtual ~ISoundPlayer() = default;
  // Starts the named sound, looping, and returns at once; a sound still
  // playing stops first. An unknown or empty name only stops.
  virtual void PlayLooping(const QString &Name) = 0;
  // Stops the sound being played, if any.
  virtual void Stop() = 0;
};

// The player in use: Qt Multimedia's unless replaced (silent without an
// audio output).
ISoundPlayer &SoundPlayer();
// Replaces the player (nullptr: the default again); returns the previous
// replacement. The caller keeps ownership.
ISoundPlayer *SetSoundPlayer(ISoundPlayer *Player);
