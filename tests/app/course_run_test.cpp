// The course from outside: a client climbs through the real game, watching the flags leapfrog and
// the perfect lines appear, and times its jumps through three lines for a zap.

#include <gtest/gtest.h>

#include <cmath>

#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "tests/app/game_process.hpp"

namespace {

using testing_support::LiveGame;
using testing_support::TempDir;

TEST(CourseRunTest, FlagsLeapfrogLinesAppearAndAPerfectStreakZapsTenPoints) {
    TempDir dir;
    {
        // Fed at least once and past the tutorial: perfect lines are laid.
        auto opened = core::SqliteStore::Open(dir.path);
        ASSERT_TRUE(opened.store) << opened.error;
        opened.store->SetInt(keys::kNarration, 5);
    }
    LiveGame game(
        {"--headless", "--script", "-", "--scene", "run", "--save-dir", dir.path, "--seed", "6"});
    game.Send("frames 90");
    nlohmann::json prev = game.Dump();
    int flagMoves = 0;
    size_t mostLines = 0;
    nlohmann::json lastFlags;
    bool tapped = false;
    for (int step = 0; step < 6000; ++step) {
        nlohmann::json d = game.Dump();
        ASSERT_TRUE(d.is_object()) << "the game stopped answering";
        const auto& run = d.at("run");
        const auto& player = run.at("player");

        nlohmann::json flags = nlohmann::json::array();
        for (const auto& f : run.at("flags")) flags.push_back(f.at("groundIndex"));
        if (!lastFlags.is_null() && flags != lastFlags) ++flagMoves;
        lastFlags = flags;
        mostLines = std::max(mostLines, run.at("activePerfectLines").get<size_t>());

        if (run.at("perfectJumpCount") > prev.at("run").at("perfectJumpCount")) {
            // The third crossing: five steps at once and five more over 0.4 s.
            int before = prev.at("run").at("score").get<int>() + (tapped ? 1 : 0);
            game.Send("frames 60");
            nlohmann::json after = game.Dump();
            EXPECT_EQ(after.at("run").at("score").get<int>() - before, 10);
            EXPECT_TRUE(after.at("run").at("player").at("invincible").get<bool>());
            EXPECT_GE(flagMoves, 2) << "the flags never leapfrogged";
            EXPECT_GT(mostLines, 0u) << "no perfect line was ever laid";
            return;
        }
        if (!player.at("active").get<bool>()) {
            game.Send("wait 1.5");
            game.Send("press Restart");
            game.Send("frames 90");
            prev = game.Dump();
            lastFlags = nullptr;
            tapped = false;
            continue;
        }
        // Landed: jump through the next step's line when it is right above, or on when there is
        // none to aim at.
        float x = player.at("x"), y = player.at("y");
        bool landed = std::abs(y - prev.at("run").at("player").at("y").get<float>()) < 1e-4f;
        bool tap = false;
        if (landed) {
            tap = true;
            for (const auto& line : run.at("perfectLines")) {
                float ly = line.at("y");
                if (ly > y - 0.5f && ly < y + 1.3f)
                    tap = std::abs(line.at("x").get<float>() - x) < 0.18f;
            }
        }
        prev = d;
        tapped = tap;
        game.Send(tap ? "tap" : "frames 1");
    }
    FAIL() << "no perfect streak in 6000 frames";
}

}  // namespace
