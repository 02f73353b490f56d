// The sound of a device opened after the start: what was asked of it before is what plays once
// it opens.

#include "platform/late_audio.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Writes down what it is asked, one line a call.
class Recorder final : public core::AudioBackend {
  public:
    // Keeps a reference to the test's vector, because the recorder itself is handed over to the
    // backend under test. The vector has to outlive that use.
    explicit Recorder(std::vector<std::string>& calls) : calls_(calls) {}
    int Play(const core::SoundClip& clip, float volume, float, bool loop) override {
        // std::to_string writes six decimals, so the first three characters give one: 0.2 becomes
        // 0.200000 and then "0.2".
        calls_.push_back("play " + clip.name + " " + std::to_string(volume).substr(0, 3) +
                         (loop ? " loop" : ""));
        // Numbers start at 101, so the log shows whether a voice was translated to the device's
        // own number or passed on as it came.
        return 100 + ++voices_;
    }
    void SetVolume(int voice, float volume) override {
        calls_.push_back("volume " + std::to_string(voice) + " " +
                         std::to_string(volume).substr(0, 3));
    }
    void Stop(int voice) override { calls_.push_back("stop " + std::to_string(voice)); }
    void SetPaused(bool paused) override { calls_.push_back(paused ? "pause" : "resume"); }
    State DeviceState() const override { return State::Running; }

  private:
    std::vector<std::string>& calls_;
    int voices_ = 0;
};

core::SoundClip Clip(const std::string& name) {
    core::SoundClip clip;
    clip.name = name;
    clip.samples = {0.f, 0.5f};
    return clip;
}

TEST(LateAudioTest, KeptLoopsStartOnTheDeviceWithTheirLatestVolume) {
    const core::SoundClip music = Clip("music"), hum = Clip("hum"), hop = Clip("hop");
    platform::LateAudioBackend audio;
    EXPECT_EQ(audio.DeviceState(), core::AudioBackend::State::Suspended);
    const int musicVoice = audio.Play(music, 0.5f, 1, true);
    const int humVoice = audio.Play(hum, 0.5f, 1, true);
    const int hopVoice = audio.Play(hop, 1, 1, false);
    EXPECT_NE(musicVoice, 0);
    EXPECT_NE(hopVoice, 0) << "a one-shot still gets a voice, as a held-back device gives it";
    audio.SetVolume(musicVoice, 0.2f);
    audio.Stop(humVoice);
    audio.SetPaused(true);

    std::vector<std::string> calls;
    audio.Open(std::make_unique<Recorder>(calls));
    EXPECT_EQ(audio.DeviceState(), core::AudioBackend::State::Running);
    // The pause comes first, so the music does not sound before it. The music starts at 0.2, the
    // volume set last, and not at 0.5. The stopped hum and the one-shot hop leave no call.
    EXPECT_EQ(calls, (std::vector<std::string>{"pause", "play music 0.2 loop"}));

    // The voices given before reach the device's own.
    calls.clear();
    audio.SetVolume(musicVoice, 0.7f);
    audio.Stop(musicVoice);
    // The hop never started on the device, so stopping its voice adds no line to the log.
    audio.Stop(hopVoice);
    audio.SetPaused(false);
    const int later = audio.Play(hop, 1, 1, false);
    audio.Stop(later);
    // The device's second voice is 102. Stopping `later` reaches it, whatever number the backend
    // gave the caller.
    EXPECT_EQ(calls, (std::vector<std::string>{"volume 101 0.7", "stop 101", "resume",
                                               "play hop 1.0", "stop 102"}));
    EXPECT_NE(later, musicVoice);
}

}  // namespace
