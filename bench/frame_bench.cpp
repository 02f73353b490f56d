// The cost of one run-scene frame early in a run and deep into one (a frame at score 200,000 must
// cost about what one at score 100 does), drawn and not; the heap a climbed step keeps; the zap;
// the start of the process. The render's bare twin is in render_twin_bench.cpp, the window's
// CPU and start in window_bench.cpp.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>

#include "app/game.hpp"
#include "bench/game_data.hpp"
#include "common/character_info.hpp"
#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "platform/sdl_render.hpp"
#include "platform/sdl_system.hpp"
#include "run/manager_game.hpp"
#include "run/player_controller.hpp"

extern char** environ;

namespace {

// A run played up to a score by a driver that taps whenever the creature has landed and keeps
// it invincible, so no spike, boulder or hill edge ends the run. The measured frames run at the
// pace of a run's start: the pace rises with the score (46 times faster at 10,000), and a faster
// game does more per frame by design; what must not grow is the cost of the hill left behind.
class DrivenRun {
  public:
    explicit DrivenRun(int score) : game_(store_, audio_, 42, bench::ShippedGameData()) {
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
        // Renewed before the 7.4 s of invincibility run out, so it never lapses mid-frame.
        double now = game_.engine().clock().time;
        if (now - protectedAt_ >= 7.0) {
            player_->Invincible(false);
            protectedAt_ = now;
        }
        // After the renewal, whose zap scores and so sets the pace: from 92,400 points the pace
        // makes a frame longer than 7 s, and a pace set before it renewed the invincibility
        // every frame, laying seven steps a frame (the cost that jumped past 50,000).
        if (startingPace) game_.engine().clock().timeScale = 1.2f;
        core::PlatformInput input;
        float y = player_->gameObject().position().y;
        input.tapBegan = tapWhenLanded && std::abs(y - player_->playerY()) < 0.01f;
        input.tapPosition = {270, 480};
        game_.Frame(input);
    }

    core::Engine& engine() { return game_.engine(); }
    int score() const { return manager_->score; }
    int step() const { return player_->currentGroundIndex(); }
    // The invincibility's zap: five steps up at once, the flags re-placed on the landing ground.
    void Zap() { player_->Invincible(false); }
    // Between the limits of its step.
    bool OnStep() const {
        return std::abs(player_->gameObject().position().x) <=
               bench::ShippedGameData().tuning.stepHalfWidth + 0.24f;
    }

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
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Iterations(600)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

// One offscreen software screen for every rendered benchmark.
platform::SdlRenderBackend* Screen(std::string& error) {
    static auto system = platform::SdlSystem::Create(true, error);
    static auto screen = platform::SdlRenderBackend::CreateOffscreen(error);
    return screen.get();
}

void BM_RunFrameRendered(benchmark::State& state) {
    std::string error;
    platform::SdlRenderBackend* screen = Screen(error);
    if (!screen) {
        state.SkipWithError(error.c_str());
        return;
    }
    DrivenRun& run = RunAt(static_cast<int>(state.range(0)));
    int from = run.score();
    run.engine().Render(*screen);
    const size_t made = screen->RasterisedSpriteCount();
    for (auto _ : state) {
        run.Step(false, true);
        run.engine().Render(*screen);
    }
    state.counters["texturesMade"] =
        benchmark::Counter(static_cast<double>(screen->RasterisedSpriteCount() - made),
                           benchmark::Counter::kAvgIterations);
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
    std::string error;
    platform::SdlRenderBackend* screen = Screen(error);
    bool rendered = state.range(0) != 0;
    if (rendered && !screen) {
        state.SkipWithError(error.c_str());
        return;
    }
    core::MemoryStore store;
    core::NullAudioBackend audio;
    bench::FillGarden(store);
    app::Game game(store, audio, 42, bench::ShippedGameData());
    game.Start(app::kHomeScene);
    for (int i = 0; i < 240; ++i) game.Frame({});  // the intro and the splash are over
    const size_t made = screen ? screen->RasterisedSpriteCount() : 0;
    for (auto _ : state) {
        game.Frame({});
        if (rendered) game.engine().Render(*screen);
    }
    if (rendered)
        state.counters["texturesMade"] =
            benchmark::Counter(static_cast<double>(screen->RasterisedSpriteCount() - made),
                               benchmark::Counter::kAvgIterations);
    state.counters["objects"] = static_cast<double>(game.engine().objectCount());
    state.counters["updating"] = static_cast<double>(game.engine().updatingCount());
    state.counters["coins"] =
        store.GetInt(keys::kCharacterToCollect) + store.GetInt(keys::kTurtleToCollect);
}
BENCHMARK(BM_HomeFrame)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMicrosecond);
// The 10,000 state once more, at the game's own pace there (46 times a run's start): the
// creature walks its step and turns at its limits without a tap. `onStep` is 1 while it stays
// between them.
void BM_RunFrameOwnPace(benchmark::State& state) {
    DrivenRun& run = RunAt(static_cast<int>(state.range(0)));
    int from = run.score();
    bool onStep = true;
    for (auto _ : state) {
        run.Step(false);
        onStep = onStep && run.OnStep();
    }
    state.counters["timeScale"] = run.engine().clock().timeScale;
    state.counters["onStep"] = onStep;
    state.counters["scoreFrom"] = from;
    state.counters["scoreTo"] = run.score();
}
BENCHMARK(BM_RunFrameOwnPace)->Arg(10000)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_RunFrameRenderedOwnPace(benchmark::State& state) {
    std::string error;
    platform::SdlRenderBackend* screen = Screen(error);
    if (!screen) {
        state.SkipWithError(error.c_str());
        return;
    }
    DrivenRun& run = RunAt(static_cast<int>(state.range(0)));
    bool onStep = true;
    for (auto _ : state) {
        run.Step(false);
        run.engine().Render(*screen);
        onStep = onStep && run.OnStep();
    }
    state.counters["onStep"] = onStep;
}
BENCHMARK(BM_RunFrameRenderedOwnPace)->Arg(10000)->Iterations(600)->Unit(benchmark::kMicrosecond);

// One zap deep into a run: it looks for its landing ground among the flags' grounds, a search
// that must not grow with the hill. A frame between zaps lets the landing settle.
void BM_Zap(benchmark::State& state) {
    DrivenRun& run = RunAt(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        run.Zap();
        state.PauseTiming();
        run.Step(false, true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Zap)->Arg(100)->Arg(20000)->Iterations(200)->Unit(benchmark::kMicrosecond);

// Heap held per climbed step: what a long run keeps of the hill it has left behind. The run is
// its own, so nothing else moves the heap between the two readings.
void BM_HeapPerStep(benchmark::State& state) {
    constexpr int kSteps = 2000;
    double perStep = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<DrivenRun>(100);
        state.ResumeTiming();
        size_t before = mallinfo2().uordblks;
        int from = run->step();
        while (run->step() < from + kSteps) run->Step(true);
        size_t after = mallinfo2().uordblks;
        perStep = (static_cast<double>(after) - static_cast<double>(before)) /
                  static_cast<double>(run->step() - from);
        state.counters["objects"] = static_cast<double>(run->engine().objectCount());
    }
    state.counters["bytesPerStep"] = perStep;
}
BENCHMARK(BM_HeapPerStep)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- start-up ----

// Starts a program and waits for it; false if it could not start or failed.
bool RunProcess(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Process start to the first frame, both drawing nothing: the headless game plays one frame
// (headless draws only for a screenshot) and exits; the bare program starts the same libraries,
// opens the font and makes the offscreen screen. The drawn first frame is BM_FirstFrame, the
// window's start BM_WindowStart.
void BM_StartUp(benchmark::State& state) {
    const bool bare = state.range(0) == 0;
    namespace fs = std::filesystem;
    // The save goes to memory where the machine has it: a disk's flushes of the first committed
    // write would be timed instead of the start.
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path dir = base / ("tumblet_start_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string script = (dir / "one_frame.txt").string();
    std::ofstream(script) << "frames 1\n";
    std::vector<std::string> args =
        bare ? std::vector<std::string>{TUMBLET_BARE_START}
             : std::vector<std::string>{TUMBLET_BINARY, "--headless", "--script",
                                        script,         "--save-dir", (dir / "save").string()};
    for (auto _ : state) {
        if (!RunProcess(args)) {
            state.SkipWithError("the program did not start or failed");
            break;
        }
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_StartUp)
    ->ArgName("game")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
