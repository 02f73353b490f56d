#pragma once

// A real game in memory whose finished runs are kept, and the verifier with the same data.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "app/script.hpp"
#include "core/platform.hpp"
#include "core/progress_store.hpp"
#include "replay/replay.hpp"

namespace testing_support {

inline constexpr const char* kTestBuild = "tumblet-test-build";

// The game's data, loaded once for every test.
inline const scenes::GameData& TestGameData() {
    static scenes::GameData data;
    static bool loaded = [] {
        std::string error;
        bool ok =
            app::LoadGameData(std::string(TUMBLET_SOURCE_DIR) + "/data/tuning.json", data, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    (void)loaded;
    return data;
}

struct RecordedRun {
    replay::Replay run;
    bool newBest;
};

struct RecordingGame {
    core::MemoryStore store;
    core::NullAudioBackend audio;
    std::unique_ptr<app::Game> game;
    std::vector<RecordedRun> runs;

    explicit RecordingGame(uint64_t seed = 7) {
        game = std::make_unique<app::Game>(store, audio, seed, TestGameData());
        game->SetReplayBuild(kTestBuild);
        game->onRunRecorded = [this](const replay::Replay& run, bool newBest) {
            runs.push_back({run, newBest});
        };
    }
    void Start(int scene) { game->Start(scene); }
    // Plays script lines; fails the test on a line the script refuses.
    void Play(const std::string& script) {
        std::istringstream in(script);
        std::ostringstream out, err;
        app::ScriptResult r = app::RunScript(in, out, err, *game, {});
        EXPECT_EQ(r.exitCode, 0) << err.str();
    }
    nlohmann::json DumpNow() { return game->Dump(); }
    // Taps every `gap` frames until the creature falls; false when it never did.
    bool ClimbUntilTheFall(int gap = 25) {
        for (int i = 0; i < 300; ++i) {
            Play("tap\nframes " + std::to_string(gap) + "\n");
            nlohmann::json d = game->Dump();
            if (!d.contains("run")) return false;
            if (!d["run"]["player"]["active"].get<bool>()) return true;
        }
        return false;
    }
    replay::Verdict Verify(const std::string& text) const {
        return replay::Verify(text, {}, TestGameData(), kTestBuild);
    }
};

}  // namespace testing_support
