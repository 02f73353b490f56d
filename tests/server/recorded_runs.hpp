#pragma once

// Real runs of the game, played headless by a seeded tapper and recorded as the game records
// them, for the tests that send the server what a player's game would.

#include <cstdint>
#include <random>
#include <string>

#include "app/game.hpp"
#include "core/audio.hpp"
#include "core/progress_store.hpp"
#include "replay/replay.hpp"
#include "scenes/tuning.hpp"

namespace server_test {

inline const scenes::GameData& ShippedGameData() {
    static scenes::GameData data;
    static const bool loaded = [] {
        std::string error;
        return app::LoadGameData(scenes::DefaultTuningPath(), data, error);
    }();
    (void)loaded;
    return data;
}

// One run from its start to its fall, with this build's id: the first of `seed`, `seed` + 1000,
// ... whose tapper falls within two minutes (a quick steady hand can climb for ever).
inline std::string RecordRun(std::uint64_t seed) {
    for (int attempt = 0; attempt < 50; ++attempt, seed += 1000) {
        core::MemoryStore store;
        core::NullAudioBackend audio;
        app::Game game(store, audio, seed, ShippedGameData());
        std::string replay;
        game.onRunRecorded = [&](const replay::Replay& run, bool) { replay = replay::Write(run); };
        game.Start(app::kRunScene);
        std::mt19937_64 random(seed);
        std::int64_t next = 30;
        for (std::int64_t frame = 0; frame < 60 * 60 * 2 && replay.empty(); ++frame) {
            core::PlatformInput input;
            if (frame == next) {
                input.tapBegan = true;
                input.tapPosition = {core::kScreenWidth / 2, core::kScreenHeight * 0.6f};
                next += 20 + static_cast<std::int64_t>(random() % 25);
            }
            game.Frame(input);
        }
        if (!replay.empty()) return replay;
    }
    return "";
}

}  // namespace server_test
