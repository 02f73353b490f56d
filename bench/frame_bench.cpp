// The cost of one run-scene frame early in a run and deep into one. Passed steps stay in the
// scene, so a frame at score 10,000 must cost about what one at score 100 does.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "app/game.hpp"
#include "core/progress_store.hpp"
#include "platform/sdl_render.hpp"
#include "platform/sdl_system.hpp"
#include "run/character_info.hpp"
#include "run/manager_game.hpp"
#include "run/player_controller.hpp"
#include "run/save_keys.hpp"

namespace {

const scenes::GameData& Data() {
    static scenes::GameData data = [] {
        scenes::GameData d;
        std::string error;
        if (!app::LoadGameData(scenes::DefaultTuningPath(), d, error)) {
            std::cerr << error << "\n";
            std::exit(1);
        }
        return d;
    }();
    return data;
}

// A run played up to a score by a driver that taps whenever the creature has landed and keeps
// it invincible, so no spike, boulder or hill edge ends the run. The measured frames run at the
// pace of a run's start: the pace rises with the score (46 times faster at 10,000), and a faster
// game does more per frame by design; what must not grow is the cost of the hill left behind.
class DrivenRun {
  public:
    explicit DrivenRun(int score) : game_(store_, audio_, 42, Data()) {
        // A player past the tutorial: its first run would wait for the spotted window.
        store_.SetInt(keys::kNarration, 5);
        game_.Start(app::kRunScene);
        manager_ = game_.engine().FindFirst<run::ManagerGame>();
        player_ = manager_->player.get();
        // The creature's speeds are fixed at its start-up, so protection starts after it.
        game_.Frame({});
        while (manager_->score < score) {
            Step(true);
            if (!player_->gameObject().activeSelf()) {
                std::cerr << "the driven run ended at score " << manager_->score << "\n";
                std::exit(1);
            }
        }
    }

    void Step(bool tapWhenLanded, bool startingPace = false) {
        if (startingPace) game_.engine().clock().timeScale = 1.2f;
        // Renewed before the 7.4 s of invincibility run out, so it never lapses mid-frame.
        double now = game_.engine().clock().time;
        if (now - protectedAt_ >= 7.0) {
            player_->Invincible(false);
            protectedAt_ = now;
        }
        core::PlatformInput input;
        float y = player_->gameObject().position().y;
        input.tapBegan = tapWhenLanded && std::abs(y - player_->playerY()) < 0.01f;
        input.tapPosition = {270, 480};
        game_.Frame(input);
    }

    core::Engine& engine() { return game_.engine(); }
    int score() const { return manager_->score; }

  private:
    core::MemoryStore store_;
    core::NullAudioBackend audio_;
    app::Game game_;
    run::ManagerGame* manager_;
    run::PlayerController* player_;
    double protectedAt_ = -100;
};

DrivenRun& RunAt(int score) {
    static std::map<int, std::unique_ptr<DrivenRun>> runs;
    auto& run = runs[score];
    if (!run) run = std::make_unique<DrivenRun>(score);
    return *run;
}

void BM_RunFrame(benchmark::State& state) {
    DrivenRun& run = RunAt(static_cast<int>(state.range(0)));
    int from = run.score();
    for (auto _ : state) run.Step(false, true);
    state.counters["objects"] = static_cast<double>(run.engine().objectCount());
    state.counters["updating"] = static_cast<double>(run.engine().updatingCount());
    state.counters["sequences"] = static_cast<double>(run.engine().sequenceCount());
    state.counters["bodies"] = static_cast<double>(run.engine().physicsBodyCount());
    state.counters["scoreFrom"] = from;
    state.counters["scoreTo"] = run.score();
}
// A fixed number of frames (ten seconds of play at 60 frames a second), so the score moves
// little while the driver's zaps keep the creature safe.
BENCHMARK(BM_RunFrame)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(600)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

void BM_RunFrameRendered(benchmark::State& state) {
    static std::string error;
    static auto system = platform::SdlSystem::Create(true, error);
    static auto screen = platform::SdlRenderBackend::CreateOffscreen(error);
    if (!screen) {
        state.SkipWithError(error.c_str());
        return;
    }
    DrivenRun& run = RunAt(static_cast<int>(state.range(0)));
    int from = run.score();
    for (auto _ : state) {
        run.Step(false, true);
        run.engine().Render(*screen);
    }
    state.counters["scoreFrom"] = from;
    state.counters["scoreTo"] = run.score();
}
BENCHMARK(BM_RunFrameRendered)
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

// The full garden: every creature owned and every turtle bought, each offering a coin, past the
// intro. Arg 0 is the update alone, 1 adds the software render at 540 x 960.
void BM_HomeFrame(benchmark::State& state) {
    static std::string error;
    static auto system = platform::SdlSystem::Create(true, error);
    static auto screen = platform::SdlRenderBackend::CreateOffscreen(error);
    bool rendered = state.range(0) != 0;
    if (rendered && !screen) {
        state.SkipWithError(error.c_str());
        return;
    }
    core::MemoryStore store;
    core::NullAudioBackend audio;
    store.SetInt(keys::kNarration, keys::narration::kDone);
    store.SetInt(keys::kAge, 20);
    for (int i = 0; i < Data().characters.Count(); ++i) store.SetInt(keys::Character(i), 7 * i);
    for (int i = 0; i < Data().turtles.Count(); ++i) store.SetInt(keys::Turtle(i), 1);
    app::Game game(store, audio, 42, Data());
    game.Start(app::kHomeScene);
    for (int i = 0; i < 240; ++i) game.Frame({});  // the intro and the splash are over
    for (auto _ : state) {
        game.Frame({});
        if (rendered) game.engine().Render(*screen);
    }
    state.counters["objects"] = static_cast<double>(game.engine().objectCount());
    state.counters["updating"] = static_cast<double>(game.engine().updatingCount());
    state.counters["coins"] =
        store.GetInt(keys::kCharacterToCollect) + store.GetInt(keys::kTurtleToCollect);
}
BENCHMARK(BM_HomeFrame)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
