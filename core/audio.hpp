#pragma once

// A sound player on an object; it falls silent when its object is switched off.

#include "core/object.hpp"
#include "core/platform.hpp"

namespace core {

// What a sound player plays and how, fixed when it is made.
struct AudioSourceDef {
    Sound clip{};
    float volume = 1;
    bool loop = false;
    bool playOnAwake = false;
    // The soundtrack follows the music switch; every other source the sound switch.
    bool music = false;
};

class AudioSource final : public Component {
  public:
    using Def = AudioSourceDef;

    explicit AudioSource(const AudioSourceDef& def = {})
        : clip_(def.clip),
          loop_(def.loop),
          playOnAwake_(def.playOnAwake),
          music_(def.music),
          volume_(def.volume) {}

    float pitch = 1;

    void Play();
    void Stop();
    // Plays another clip over this one, at `volumeScale` of this source's volume.
    void PlayOneShot(const Sound& sound, float volumeScale = 1);
    const Sound& clip() const { return clip_; }
    bool loop() const { return loop_; }
    bool music() const { return music_; }
    float volume() const { return volume_; }
    void SetVolume(float volume);
    // The engine's sound or music switch changed: a playing voice takes the new level.
    void ApplySwitches();
    bool playing() const { return voice_ != 0; }

  protected:
    void OnLiveChanged(bool live) override;

  private:
    const Sound clip_;
    const bool loop_;
    const bool playOnAwake_;
    const bool music_;
    float volume_;
    int voice_ = 0;
};

}  // namespace core
