// The score server's two targets: a one-minute run verified within 5 ms (200 a second on one
// core), and a board read within 10 ms with a million runs stored.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "app/game.hpp"
#include "core/audio.hpp"
#include "core/progress_store.hpp"
#include "replay/replay.hpp"
#include "scenes/tuning.hpp"
#include "server/api.hpp"
#include "server/replay_verifier.hpp"
#include "tools/load/prefill.hpp"

namespace {

const scenes::GameData& Data() {
    static scenes::GameData data;
    static const bool loaded = [] {
        std::string error;
        return app::LoadGameData(scenes::DefaultTuningPath(), data, error);
    }();
    (void)loaded;
    return data;
}

// A steady tapper's run of ten seconds at least; the figure is scaled to a minute of play.
const std::string& OneMinuteRun() {
    static const std::string run = [] {
        for (std::uint64_t seed = 1; seed < 400; ++seed) {
            core::MemoryStore store;
            core::NullAudioBackend audio;
            app::Game game(store, audio, seed, Data());
            std::string replay;
            std::int64_t frames = 0;
            game.onRunRecorded = [&](const replay::Replay& r, bool) {
                replay = replay::Write(r);
                frames = r.result.frames;
            };
            game.Start(app::kRunScene);
            std::mt19937_64 random(seed);
            std::int64_t next = 30;
            for (std::int64_t f = 0; f < 60 * 60 * 3 && replay.empty(); ++f) {
                core::PlatformInput input;
                if (f == next) {
                    input.tapBegan = true;
                    input.tapPosition = {core::kScreenWidth / 2, core::kScreenHeight * 0.6f};
                    next += 20 + static_cast<std::int64_t>(random() % 25);
                }
                game.Frame(input);
            }
            if (frames >= 600) return replay;
        }
        return std::string();
    }();
    return run;
}

void BM_VerifyRun(benchmark::State& state) {
    const std::string& run = OneMinuteRun();
    if (run.empty()) {
        state.SkipWithError("no run lasted ten seconds");
        return;
    }
    auto verifier = server::MakeReplayVerifier();
    replay::Replay parsed;
    std::string error;
    replay::Parse(run, parsed, error);
    for (auto _ : state) {
        auto v = verifier->Verify(run, {});
        if (v.outcome != server::VerifyOutcome::kVerified) state.SkipWithError(v.reason.c_str());
    }
    state.counters["frames"] = static_cast<double>(parsed.result.frames);
    // One-minute runs a second on this core, at this run's cost a frame.
    state.counters["minute runs/s"] =
        benchmark::Counter(static_cast<double>(parsed.result.frames) / 3600,
                           benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VerifyRun)->Unit(benchmark::kMillisecond);

// The boards through the API (the query, the JSON) on SQLite holding a million runs.
class BoardFixture : public benchmark::Fixture {
  public:
    void SetUp(const benchmark::State&) override {
        if (api_) return;
        dir_ = (std::filesystem::temp_directory_path() / "tumblet-board-bench-XXXXXX").string();
        if (mkdtemp(dir_.data()) == nullptr) return;
        const std::string url = "sqlite:" + dir_ + "/scores.db";
        load::Prefill(url, 1000000);
        stores_ = std::make_unique<server::StorePool>(url, 2);
        api_ = std::make_unique<server::Api>(*stores_, *verifier_, server::ApiOptions{});
    }
    ~BoardFixture() override {
        api_.reset();
        stores_.reset();
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

  protected:
    void Read(benchmark::State& state, const std::string& path) {
        server::Request r{"GET", path, {{"limit", "10"}}, "", "", "127.0.0.1"};
        for (auto _ : state) {
            if (api_->Handle(r).status != 200) state.SkipWithError("the read failed");
        }
    }
    std::string dir_;
    std::unique_ptr<server::Verifier> verifier_ = server::MakeReplayVerifier();
    std::unique_ptr<server::StorePool> stores_;
    std::unique_ptr<server::Api> api_;
};

BENCHMARK_F(BoardFixture, BM_BoardTop)(benchmark::State& state) {
    Read(state, "/api/v1/boards/score");
}
BENCHMARK_F(BoardFixture, BM_BoardAroundMiddle)(benchmark::State& state) {
    Read(state, "/api/v1/boards/score/around/" + load::PrefillPlayerId(50000));
}
BENCHMARK_F(BoardFixture, BM_CreatureBoardTop)(benchmark::State& state) {
    Read(state, "/api/v1/boards/creatures");
}
// A hundred thousand players share twelve counts, so a rank there is mostly among equals.
BENCHMARK_F(BoardFixture, BM_CreatureBoardAroundMiddle)(benchmark::State& state) {
    Read(state, "/api/v1/boards/creatures/around/" + load::PrefillPlayerId(50000));
}
// The same read while another thread ranks runs one after another, each in its own committed
// transaction as the verified runs are: the read must not wait for the writer.
BENCHMARK_F(BoardFixture, BM_BoardAroundMiddleWhileRanking)(benchmark::State& state) {
    std::atomic<bool> stop{false};
    std::atomic<long> ranked{0};
    std::thread writer([&] {
        static long next = 0;
        while (!stop) {
            const long i = next++;
            auto store = stores_->Acquire();
            const std::string player = load::PrefillPlayerId(i % 100000);
            std::optional<server::Job> job = store->SubmitClaimed(
                player, "bench-" + std::to_string(i), "{}", 2000000000 + i, "bench", 60);
            if (!job) continue;
            store->FinishVerified(job->id, "bench", "be" + std::to_string(i),
                                  {static_cast<int>(i % 6000), static_cast<int>(i % 20), 60},
                                  2000000000 + i);
            ++ranked;
        }
    });
    const auto began = std::chrono::steady_clock::now();
    Read(state, "/api/v1/boards/score/around/" + load::PrefillPlayerId(50000));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
    stop = true;
    writer.join();
    state.counters["runs ranked/s"] = static_cast<double>(ranked) / took.count();
}

}  // namespace
