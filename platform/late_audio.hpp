#pragma once

// Sound whose device opens after the game has started: the browser page draws its first frame
// before it opens the audio device (which takes as long as the rest of the start), and nothing
// can be heard before the player's first gesture anyway.

#include <map>
#include <memory>

#include "core/platform.hpp"

namespace platform {

class LateAudioBackend final : public core::AudioBackend {
  public:
    // Until `Open`, a looping voice (music, a hum) is kept to be started on the device then,
    // with the volume it has by then; a one-shot sound is let go, as a device the browser holds
    // back would let it go. The clip of a kept voice must live until it is stopped or opened.
    int Play(const core::SoundClip& clip, float volume, float pitch, bool loop) override;
    void SetVolume(int voice, float volume) override;
    void Stop(int voice) override;
    void SetPaused(bool paused) override;
    // Suspended until the device is open: the sound is still to come.
    State DeviceState() const override;

    // From now on everything goes to `device`, which starts the kept voices and takes the pause.
    void Open(std::unique_ptr<core::AudioBackend> device);
    bool opened() const { return device_ != nullptr; }

  private:
    struct Kept {
        const core::SoundClip* clip;
        float volume, pitch;
    };
    std::unique_ptr<core::AudioBackend> device_;
    std::map<int, Kept> kept_;   // before Open
    std::map<int, int> voices_;  // this backend's voice ids to the device's, after Open
    bool paused_ = false;
    int lastVoice_ = 0;
};

}  // namespace platform
