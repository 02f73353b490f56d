#pragma once

// Shared helpers for the home tests: the real home scene through app::Game, and the saved
// moment of a feeding so many seconds before the game's clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "common/save_keys.hpp"
#include "core/physics.hpp"
#include "home/character_movement.hpp"
#include "home/feed_manager.hpp"
#include "home/garden_layout.hpp"
#include "home/home_manager.hpp"
#include "home/turtle_movement.hpp"
#include "onboarding/narration.hpp"
#include "tests/run/run_fixture.hpp"

namespace home::fixture {

using run::fixture::Advance;
using run::fixture::Frames;
using run::fixture::Press;
using run::fixture::Shown;

class RealHome : public ::testing::Test {
  protected:
    // Builds the home scene as a launch of the game does; the first frame runs every Start.
    void StartHome(uint64_t seed = 7) {
        game = std::make_unique<app::Game>(store, audio, seed, run::fixture::SharedGameData());
        // Every game of a test starts at the same local time, so saved moments are exact.
        game->engine().clock().SetLocalBase(now);
        game->Start(app::kHomeScene);
        Frames(engine(), 1);
    }
    // The launch after this one: a new game on the same save.
    void Restart(uint64_t seed = 8) {
        game.reset();
        StartHome(seed);
    }

    core::Engine& engine() { return game->engine(); }
    HomeManager& manager() { return *engine().FindFirst<HomeManager>(); }
    FeedManager& feeder() { return *engine().FindRoot("feedManager")->Get<FeedManager>(); }
    onboarding::Narration& narration() { return *manager().narration; }
    int Advance(double seconds) { return fixture::Advance(engine(), seconds); }
    void Tap(core::Vec2 at) { run::fixture::Tap(engine(), at); }
    void TapWorld(core::Vec3 at) { Tap(engine().WorldToScreen(at)); }

    // A save past the tutorial with these creatures owned at this experience.
    void Own(const std::vector<int>& creatures, int experience = 0) {
        store.SetInt(keys::kNarration, keys::narration::kDone);
        for (int i : creatures) store.SetInt(keys::Character(i), experience);
    }
    // "FedTime" this many seconds before the clock of the game about to start.
    void FedSecondsAgo(double seconds) {
        store.SetString(keys::kFedTime,
                        std::to_string(now - static_cast<uint64_t>(
                                                 seconds * core::GameClock::kTicksPerSecond)));
    }
    // Every creature with a coin indicator hung on it, by catalogue index.
    std::vector<int> CreaturesWithCoins() {
        std::vector<int> with;
        for (const auto& c : manager().characters)
            if (c && c->toCollect) with.push_back(c->index);
        return with;
    }
    std::vector<int> TurtlesWithCoins() {
        std::vector<int> with;
        for (size_t i = 0; i < manager().turtles.size(); ++i)
            if (manager().turtles[i] && manager().turtles[i]->toCollect)
                with.push_back(static_cast<int>(i));
        return with;
    }
    core::GameObject& CoinOn(const core::Ref<core::GameObject>& indicator) {
        core::GameObject* coin = CoinOf(*indicator);
        EXPECT_NE(coin, nullptr);
        return *coin;
    }

    const uint64_t now = core::GameClock::SystemLocalTicks();
    core::MemoryStore store;
    testing_support::RecordingAudioBackend audio;
    std::unique_ptr<app::Game> game;
};

}  // namespace home::fixture
