#pragma once

// Records the game's runs as replays: the seed each run is given, what it reads at its start,
// every input it takes and every event of the advertisements, and what it comes to.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/ads.hpp"
#include "core/engine.hpp"
#include "replay/replay.hpp"
#include "replay/run_probe.hpp"

namespace replay {

class Recorder {
  public:
    // `ads` is the provider the game would hand its advertisement manager; hand it
    // `adProvider()` instead, which forwards to it and notes the events. May be null.
    Recorder(core::Engine& engine, core::RewardedAdProvider* ads, std::string build);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    core::RewardedAdProvider* adProvider();
    // The build id the next runs carry.
    void SetBuild(std::string build) { build_ = std::move(build); }

    // First thing in every build of the run scene, before anything of it exists: takes the
    // run's start values, the place of the session's generator among them.
    void BeginRun(bool paused);
    // Before each frame while a run is recorded: notes its input. A tap is kept to whole
    // logical pixels (far finer than a finger) so the replay holds it exactly in a few bytes.
    void BeforeFrame(core::PlatformInput& input);
    // After each frame: true when a run ended with it (`quit`: the game is closing); the replay
    // is then in `finished()`, until the next run.
    bool AfterFrame(bool quit = false);
    bool recording() const { return recording_; }
    // The run took a frame at another step than the fixed one: it could not be replayed.
    void Abandon() { recording_ = false; }
    const Replay& finished() const { return replay_; }
    // The saved best before the finished run began: it set a new one when it is higher now.
    int bestBefore() const { return bestBefore_; }

  private:
    class Ads;

    void NoteAdEvent(int serial, AdEvent event, std::string text = {}, double amount = 0);

    core::Engine& engine_;
    std::unique_ptr<Ads> ads_;
    std::string build_;
    bool recording_ = false;
    Replay replay_;
    RunProbe probe_;
    std::uint64_t startFrame_ = 0;
    int adBase_ = 0;  // the serial of the advertisement held at the run's start
    int bestBefore_ = 0;
};

}  // namespace replay
