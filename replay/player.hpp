#pragma once

// Plays a replay again: an engine of its own with the run scene built from the replay's seed
// and start values (in memory: the player's save is never touched), fed the replay's inputs
// frame by frame. Verify runs it headless; the window and the leaderboard's Watch draw it.

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/engine.hpp"
#include "core/leaderboard.hpp"
#include "core/progress_store.hpp"
#include "replay/ad_playback.hpp"
#include "replay/replay.hpp"
#include "replay/run_probe.hpp"
#include "scenes/game_data.hpp"
#include "scenes/pause_panel.hpp"

namespace services {
class AdManager;
class GoogleServicesManager;
}  // namespace services

namespace replay {

// The game's fixed step: a recorded run took every frame at it.
inline constexpr float kStep = 1.0f / 60;

class Player {
  public:
    // `data` and `audio` must outlive the player. While it lives, the two service managers of
    // the process are its own; the ones it found are put back when it goes. The managers' single
    // instances are the process's, so players take turns: a second waits for the first to go.
    // `drawn` false for a replay that is only checked: its engine never renders
    // (core::Engine::SkipDrawing).
    Player(const Replay& replay, const scenes::GameData& data, core::AudioBackend& audio,
           bool drawn = true);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Plays the next frame of the run; false once it is over (or has played all the frames its
    // result claims), and then does nothing.
    bool Step();
    // A frame with no input once the run is over, so its end goes on moving while watched.
    void Coast();
    bool finished() const { return finished_; }
    // The run reached its end (its results, its caught window, the scene left, the game quit);
    // false when it stopped only because it had played the frames its result claims.
    bool over() const { return over_; }
    // What the run has come to so far.
    const Result& result() const { return probe_.result(); }
    std::int64_t frame() const { return played_; }
    core::Engine& engine() { return *engine_; }

  private:
    // Signed in or not as the run was; scores go nowhere.
    class Leaderboards final : public core::LeaderboardProvider {
      public:
        explicit Leaderboards(bool signedIn) : signedIn_(signedIn) {}
        bool SignIn() override { return signedIn_; }
        bool IsSignedIn() const override { return signedIn_; }
        void ReportScore(int64_t, const std::string&,
                         std::function<void(bool, const std::string&)> done) override {
            if (done) done(true, "");
        }
        void ShowLeaderboardUI() override {}

      private:
        bool signedIn_;
    };

    void Pause();
    void Resume();

    std::unique_lock<std::mutex> turn_;
    std::vector<Input> inputs_;
    std::int64_t frames_;
    std::size_t next_ = 0;
    std::int64_t played_ = 0;
    bool finished_ = false;
    bool over_ = false;
    bool quit_ = false;
    core::MemoryStore store_;
    Leaderboards leaderboards_;
    core::Ref<services::AdManager> outerAds_;
    core::Ref<services::GoogleServicesManager> outerGames_;
    std::unique_ptr<core::Engine> engine_;
    std::unique_ptr<AdPlayback> ads_;
    scenes::PausePanel panel_;
    bool builtRun_ = false;
    RunProbe probe_;
};

}  // namespace replay
