#pragma once

// Shared helpers for the run tests: the real run scene through app::Game, game-time stepping,
// taps, button presses and what the sound backend heard.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "common/save_keys.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "core/render.hpp"
#include "course/ground_spawner.hpp"
#include "run/cam_follow.hpp"
#include "run/manager_game.hpp"
#include "run/player_controller.hpp"
#include "scenes/tuning.hpp"
#include "tests/core/recording_audio_backend.hpp"

namespace run::fixture {

// Waits land on the frame whose clock reaches them; the engine allows this much float slack.
inline constexpr double kWaitSlack = 1e-6;

// Runs frames until `seconds` of scaled game time have passed since the call.
inline int Advance(core::Engine& engine, double seconds, core::PlatformInput input = {}) {
    double until = engine.clock().time + seconds;
    int frames = 0;
    while (engine.clock().time + kWaitSlack < until) {
        engine.Frame(app::kFixedStep, input);
        ++frames;
    }
    return frames;
}

inline void Frames(core::Engine& engine, int n) {
    for (int i = 0; i < n; ++i) engine.Frame(app::kFixedStep, {});
}

inline void Tap(core::Engine& engine, core::Vec2 at = {}) {
    core::PlatformInput input;
    input.tapBegan = true;
    input.tapPosition = at;
    engine.Frame(app::kFixedStep, input);
}

// Presses a shown control the way a finger would; false when no such control is shown.
inline bool Press(core::Engine& engine, const std::string& name) {
    for (core::Button* b : engine.ShownButtons()) {
        if (b->name() != name) continue;
        Tap(engine, b->Center());
        return true;
    }
    return false;
}

inline bool Shown(core::Engine& engine, const std::string& buttonName) {
    for (core::Button* b : engine.ShownButtons())
        if (b->name() == buttonName) return true;
    return false;
}

inline int CountPlayed(const testing_support::RecordingAudioBackend& audio, const std::string& clip,
                       size_t from = 0) {
    int n = 0;
    for (size_t i = from; i < audio.played.size(); ++i)
        if (audio.played[i].name == clip) ++n;
    return n;
}

inline int CountLog(core::Engine& engine, const std::string& text,
                    core::Log::Level level = core::Log::Level::Warning) {
    int n = 0;
    for (const core::Log::Line& line : engine.log().Lines())
        if (line.text == text && line.level == level) ++n;
    return n;
}

inline constexpr const char* kNoManager = "No Ad Manager, Please start from home!";

// The game's data is made once: building every picture and sound per test would be slow.
inline const scenes::GameData& SharedGameData() {
    static const std::unique_ptr<scenes::GameData> data = [] {
        auto d = std::make_unique<scenes::GameData>();
        std::string error;
        if (!app::LoadGameData(scenes::DefaultTuningPath(), *d, error))
            ADD_FAILURE() << "game data did not load: " << error;
        return d;
    }();
    return *data;
}

// The real run scene, started as the game starts it.
class RealRun : public ::testing::Test {
  protected:
    // Builds the scene; the first frame runs every Start (the pace, the bonus countdown...).
    // Unless a test says otherwise the player is past the tutorial, so a run offers the purple
    // star rather than the tutorial's rare creature (which pauses the player).
    void StartRun(uint64_t seed = 7) {
        if (!store.HasKey(keys::kNarration)) store.SetInt(keys::kNarration, 5);
        game = std::make_unique<app::Game>(store, audio, seed, SharedGameData());
        game->Start(app::kRunScene);
        Frames(engine(), 1);
    }
    // Starts a run and waits until taps count.
    void StartPlaying(uint64_t seed = 7) {
        StartRun(seed);
        for (int i = 0; i < 600 && player().disableTap; ++i) Frames(engine(), 1);
        ASSERT_FALSE(player().disableTap) << "taps never opened";
    }

    core::Engine& engine() { return game->engine(); }
    ManagerGame& manager() { return *engine().FindFirst<ManagerGame>(); }
    PlayerController& player() { return *manager().player; }
    course::GroundSpawner& spawner() { return *player().groundSpawner; }
    CamFollow& cam() { return *manager().cam; }
    int Advance(double seconds) { return fixture::Advance(engine(), seconds); }
    void Tap() { fixture::Tap(engine()); }
    // Climbs to `score` the way a tireless player would: a tap whenever the creature has landed,
    // its invincibility renewed before it lapses so no hazard ends the run. False if it ended.
    bool ClimbTo(int score) {
        double protectedAt = -100;
        while (manager().score < score) {
            if (engine().clock().time - protectedAt >= 7.0) {
                player().Invincible(false);
                protectedAt = engine().clock().time;
            }
            core::PlatformInput input;
            input.tapBegan =
                std::abs(player().gameObject().position().y - player().playerY()) < 0.01f;
            engine().Frame(app::kFixedStep, input);
            if (!player().gameObject().activeSelf()) return false;
        }
        return true;
    }
    // A game-time step of this run's current pace.
    double Step() const { return app::kFixedStep * game->engine().clock().timeScale; }

    core::MemoryStore store;
    testing_support::RecordingAudioBackend audio;
    std::unique_ptr<app::Game> game;
};

}  // namespace run::fixture
