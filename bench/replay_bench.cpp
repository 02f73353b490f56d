// How fast a replay verifies: a recorded run played again headless, as the score server and
// `tumblet --verify` play it. The target is 500 times faster than the run was played (a
// one-minute run in 120 ms): `simulatedToWall` is seconds of play per second of verifying.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "app/game.hpp"
#include "app/script.hpp"
#include "bench/game_data.hpp"
#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "replay/replay.hpp"

namespace {

constexpr const char* kBuild = "tumblet-bench";

// A run past the tutorial, climbed by uneven taps; each fall is paid for with coins until the
// run has gone on for about a minute, then the results.
replay::Replay RecordRun() {
    core::MemoryStore store;
    core::NullAudioBackend audio;
    store.SetInt(keys::kNarration, 5);
    store.SetInt(keys::kPurpleStar, 5);  // a rare creature: each fall offers the revive
    store.SetInt(keys::kCoinCount, 100000);
    app::Game game(store, audio, 17, bench::ShippedGameData());
    game.SetReplayBuild(kBuild);
    replay::Replay recorded;
    bool done = false;
    game.onRunRecorded = [&](const replay::Replay& run, bool) {
        recorded = run;
        done = true;
    };
    game.Start(app::kRunScene);
    std::string climb;
    int k = 0;
    for (int i = 0; i < 160; ++i) {
        k = (k * 7 + 3) % 18;
        climb += "tap\nframes " + std::to_string(12 + k) + "\n";
        if (i % 10 == 9) climb += "wait 1.5\n";
    }
    std::istringstream in(
        "frames 40\npress ClosePurpleStarWindow\nframes 5\npress CloseSpottedWindow\n" + climb);
    std::ostringstream out, err;
    app::ScriptHooks hooks;
    app::RunScript(in, out, err, game, hooks);
    // Each fall: revive with coins while the run is short of a minute, else take the results.
    for (int round = 0; round < 40 && !done; ++round) {
        const bool longEnough = game.engine().clock().frameCount > 3600;
        std::istringstream more(longEnough ? "press CancelRevive\nwait 3\n"
                                           : "press PayToRevive\nframes 90\n" + climb);
        app::RunScript(more, out, err, game, hooks);
    }
    return recorded;
}

void BM_VerifyReplay(benchmark::State& state) {
    static const replay::Replay run = RecordRun();
    static const std::string text = replay::Write(run);
    for (auto _ : state) {
        replay::Verdict v = replay::Verify(text, {}, bench::ShippedGameData(), kBuild);
        if (v.outcome != replay::Outcome::kVerified) {
            state.SkipWithError(("the replay did not verify: " + v.reason).c_str());
            break;
        }
    }
    const double seconds = static_cast<double>(run.result.frames) / 60;
    state.counters["runSeconds"] = seconds;
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["simulatedToWall"] = benchmark::Counter(
        seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyReplay)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
