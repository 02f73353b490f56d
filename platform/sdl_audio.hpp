#pragma once

#include <memory>
#include <string>

#include "core/platform.hpp"

namespace platform {

// Plays the game's synthesised clips through SDL2_mixer: 44100 Hz stereo 16-bit, 32 voices.
class SdlAudioBackend final : public core::AudioBackend {
  public:
    static constexpr int kChannels = 32;

    static std::unique_ptr<SdlAudioBackend> Create(std::string& error);
    ~SdlAudioBackend() override;

    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    // Returns 0 when the clip is empty or every voice is busy. Ids of voices that have ended
    // stay harmless: SetVolume and Stop on them do nothing.
    int Play(const core::SoundClip& clip, float volume, float pitch, bool loop) override;
    void SetVolume(int voice, float volume) override;
    void Stop(int voice) override;
    void SetPaused(bool paused) override;
    // Running once the device is open; in the browser, as its audio context says.
    State DeviceState() const override;

    bool IsPlaying(int voice) const;
    size_t CachedChunkCount() const;

  private:
    struct Impl;
    explicit SdlAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
