#pragma once

// A sound player on an object; it falls silent when its object is switched off.

#include "core/object.hpp"
#include "core/platform.hpp"

namespace core {

class AudioSource final : public Component {
  public:
    explicit AudioSource(Sound clip = nullptr, float volume = 1, bool loop = false,
                         bool playOnAwake = false)
        : clip(std::move(clip)), loop(loop), playOnAwake(playOnAwake), volume_(volume) {}

    Sound clip;
    float pitch = 1;
    bool loop;
    bool playOnAwake;
    // The soundtrack follows the music switch; every other source the sound switch.
    bool music = false;

    void Play();
    void Stop();
    // Plays another clip over this one, at `volumeScale` of this source's volume.
    void PlayOneShot(const Sound& sound, float volumeScale = 1);
    float volume() const { return volume_; }
    void SetVolume(float volume);
    // The engine's sound or music switch changed: a playing voice takes the new level.
    void ApplySwitches();
    bool playing() const { return voice_ != 0; }

  protected:
    void OnLiveChanged(bool live) override;

  private:
    float volume_;
    int voice_ = 0;
};

}  // namespace core
