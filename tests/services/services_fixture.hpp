#pragma once

// The real run scene with the two service managers added as the home scene adds them, over
// fake providers the test drives.

#include <gtest/gtest.h>

#include <memory>

#include "common/save_keys.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "run/manager_game.hpp"
#include "scenes/run_scene.hpp"
#include "scenes/services_parts.hpp"
#include "services/ad_manager.hpp"
#include "services/google_services_manager.hpp"
#include "tests/run/run_fixture.hpp"
#include "tests/services/fake_ad_provider.hpp"

namespace services::testing {

class ServicesRun : public ::testing::Test {
  protected:
    // Scene 0 adds the managers (as home does) and builds a run; scene 1 is the plain run.
    void Start() {
        if (!store.HasKey(keys::kNarration)) store.SetInt(keys::kNarration, 5);
        engine = std::make_unique<core::Engine>(store, audio, 7);
        scenes::ServiceProviders providers{&ads, &boards, {"game-id", "unit-id", "hs", "tb"}};
        engine->RegisterScene(0, "run", [providers](core::Engine& e) {
            scenes::AddServiceManagers(e, providers);
            scenes::BuildRunScene(e, run::fixture::SharedGameData());
        });
        engine->RegisterScene(1, "run", [](core::Engine& e) {
            scenes::BuildRunScene(e, run::fixture::SharedGameData());
        });
        engine->LoadSceneNow(0);
        run::fixture::Frames(*engine, 1);
    }
    run::ManagerGame& manager() { return *engine->FindFirst<run::ManagerGame>(); }
    AdManager& adManager() { return *AdManager::Instance(); }
    FakeAd& currentAd() { return *ads.ads.back(); }
    int coins() { return store.GetInt(keys::kCoinCount); }

    FakeAdProvider ads;
    FakeLeaderboards boards;
    core::MemoryStore store;
    core::NullAudioBackend audio;
    std::unique_ptr<core::Engine> engine;
};

}  // namespace services::testing
