// A run revived again and again: the saved coin total gains the run's coins once and loses what
// each revive cost, and the results crown no best the revived run did not save.

#include <gtest/gtest.h>

#include <string>

#include "common/save_keys.hpp"
#include "core/physics.hpp"
#include "encounters/rare_character.hpp"
#include "tests/run/run_fixture.hpp"

namespace {

using run::fixture::Frames;
using run::fixture::Press;

bool Offers(const nlohmann::json& dump, const std::string& control) {
    for (const auto& c : dump.at("controls"))
        if (c == control) return true;
    return false;
}

class ReviveRunTest : public run::fixture::RealRun {
  protected:
    // The revive is offered only while the spotted creature is uncaught: this scenario keeps it
    // so rather than hoping the climb never meets it.
    void KeepTheCreatureUncaught() {
        if (encounters::RareCharacter* c = manager().rareCharacterObj.get())
            if (auto* area = c->gameObject().GetInChildren<core::Collider>())
                area->SetEnabled(false);
    }
};

TEST_F(ReviveRunTest, ThreePaidRevivesCountTheRunsCoinsOnceAndChargeEachRevive) {
    constexpr int kStart = 1000, kPrice = 100, kRevives = 3;
    // Five stars collected: the run opens with a rare creature spotted, so every fall offers a
    // revive until it is caught.
    store.SetInt(keys::kNarration, 5);
    store.SetInt(keys::kPurpleStar, 5);
    store.SetInt(keys::kCoinCount, kStart);
    store.SetInt(keys::kReviveAmount, kPrice);
    StartRun(1);
    Frames(engine(), 40);
    Press(engine(), "ClosePurpleStarWindow");
    Press(engine(), "CloseSpottedWindow");
    Frames(engine(), 60);

    int revives = 0;
    nlohmann::json d;
    for (int step = 0; step < 2000; ++step) {
        KeepTheCreatureUncaught();
        d = game->Dump();
        const auto& run = d.at("run");
        ASSERT_FALSE(run.at("rareCharacterCaught").get<bool>()) << "caught: no revive offered";
        if (Offers(d, "PayToRevive")) {
            if (revives == kRevives) break;
            ASSERT_TRUE(Press(engine(), "PayToRevive"));
            Frames(engine(), 5);
            ++revives;
            continue;
        }
        if (run.at("player").at("active").get<bool>()) {
            Tap();
            Frames(engine(), 24);
        } else {
            Frames(engine(), 10);
        }
    }
    ASSERT_EQ(revives, kRevives) << "the run did not fall often enough";
    ASSERT_TRUE(Offers(d, "CancelRevive"));
    const int coins = d.at("run").at("coinCount");
    const int score = d.at("run").at("score");
    EXPECT_GT(coins, 0) << "no coins picked up: the count proves nothing";

    ASSERT_TRUE(Press(engine(), "CancelRevive"));
    Frames(engine(), 30 * 60);
    nlohmann::json results = game->Dump();
    const auto& saved = results.at("store");
    EXPECT_EQ(saved.at(keys::kCoinCount).get<int>(), kStart + coins - kRevives * kPrice);
    EXPECT_TRUE(Offers(results, "Restart"));
    // The results count up to the saved total, and a revived run's score is no best.
    const auto& labels = results.at("labels");
    EXPECT_EQ(labels.at("endGameCoinsText"), std::to_string(kStart + coins - kRevives * kPrice));
    EXPECT_EQ(labels.at("endGameScoreText"), std::to_string(score));
    EXPECT_EQ(labels.at("endGameHighscoreText"),
              std::to_string(saved.at(keys::kHighscore).get<int>()));
    EXPECT_LT(saved.at(keys::kHighscore).get<int>(), score);
    EXPECT_FALSE(labels.contains("crownText")) << "a crown for a best that was not saved";
}

}  // namespace
