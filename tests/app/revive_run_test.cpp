// A run revived again and again from outside: the saved coin total gains the run's coins once and
// loses what each revive cost, and the results crown no best the revived run did not save.

#include <gtest/gtest.h>

#include <string>

#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "tests/app/game_process.hpp"

namespace {

using testing_support::LiveGame;
using testing_support::TempDir;

bool Offers(const nlohmann::json& dump, const std::string& control) {
    for (const auto& c : dump.at("controls"))
        if (c == control) return true;
    return false;
}

TEST(ReviveRunTest, ThreePaidRevivesCountTheRunsCoinsOnceAndChargeEachRevive) {
    constexpr int kStart = 1000, kPrice = 100, kRevives = 3;
    TempDir dir;
    {
        // Five stars collected: the run opens with a rare creature spotted, so every fall
        // offers a revive until it is caught.
        auto opened = core::SqliteStore::Open(dir.path);
        ASSERT_TRUE(opened.store) << opened.error;
        opened.store->SetInt(keys::kNarration, 5);
        opened.store->SetInt(keys::kPurpleStar, 5);
        opened.store->SetInt(keys::kCoinCount, kStart);
        opened.store->SetInt(keys::kReviveAmount, kPrice);
    }
    LiveGame game(
        {"--headless", "--script", "-", "--scene", "run", "--save-dir", dir.path, "--seed", "1"});
    game.Send("frames 40");
    game.Send("press ClosePurpleStarWindow");
    game.Send("press CloseSpottedWindow");
    game.Send("frames 60");

    int revives = 0;
    nlohmann::json d;
    for (int step = 0; step < 2000; ++step) {
        d = game.Dump();
        ASSERT_TRUE(d.is_object()) << "the game stopped answering";
        const auto& run = d.at("run");
        ASSERT_FALSE(run.at("rareCharacterCaught").get<bool>()) << "caught: no revive offered";
        if (Offers(d, "PayToRevive")) {
            if (revives == kRevives) break;
            game.Send("press PayToRevive");
            game.Send("frames 5");
            ++revives;
            continue;
        }
        game.Send(run.at("player").at("active").get<bool>() ? "tap\nframes 24" : "frames 10");
    }
    ASSERT_EQ(revives, kRevives) << "the run did not fall often enough";
    ASSERT_TRUE(Offers(d, "CancelRevive"));
    const int coins = d.at("run").at("coinCount");
    const int score = d.at("run").at("score");
    EXPECT_GT(coins, 0) << "no coins picked up: the count proves nothing";

    game.Send("press CancelRevive");
    game.Send("wait 30");
    nlohmann::json results = game.Dump();
    const auto& store = results.at("store");
    EXPECT_EQ(store.at(keys::kCoinCount).get<int>(), kStart + coins - kRevives * kPrice);
    EXPECT_TRUE(Offers(results, "Restart"));
    // The results count up to the saved total, and a revived run's score is no best.
    const auto& labels = results.at("labels");
    EXPECT_EQ(labels.at("endGameCoinsText"), std::to_string(kStart + coins - kRevives * kPrice));
    EXPECT_EQ(labels.at("endGameScoreText"), std::to_string(score));
    EXPECT_EQ(labels.at("endGameHighscoreText"),
              std::to_string(store.at(keys::kHighscore).get<int>()));
    EXPECT_LT(store.at(keys::kHighscore).get<int>(), score);
    EXPECT_FALSE(labels.contains("crownText")) << "a crown for a best that was not saved";
}

}  // namespace
