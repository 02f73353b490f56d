#pragma once

// An audio backend that keeps a record of every sound it was asked to play, for tests that
// check what is heard. The game's own null backend keeps nothing, so a long session stays flat.

#include <string>
#include <vector>

#include "core/platform.hpp"

namespace testing_support {

class RecordingAudioBackend final : public core::AudioBackend {
  public:
    struct Played {
        std::string name;
        float volume, pitch;
        bool loop;
    };
    int Play(const core::SoundClip& clip, float volume, float pitch, bool loop) override {
        played.push_back({clip.name, volume, pitch, loop});
        return ++lastVoice;
    }
    void SetVolume(int, float) override {}
    void Stop(int) override {}
    std::vector<Played> played;
    int lastVoice = 0;
};

}  // namespace testing_support
