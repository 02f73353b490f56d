/*
 * Plays a real run up to the fall and checks what GameOver saves, what the results show and how
 * the player leaves them. Saved values go into the store before StartPlaying, because the manager
 * copies some of them, such as the revive price, as it starts. Coins or score are then set on the
 * manager directly and GameOver is called. The store changes at once while the coin label follows
 * on a timer, so the clock has to be advanced before the label can be compared with the saved
 * total.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/save_keys.hpp"
#include "course/tags.hpp"
#include "run/manager_game.hpp"
#include "tests/run/run_fixture.hpp"

namespace run {
namespace {

using fixture::kNoManager;
using fixture::RealRun;

class RunGameOverTest : public RealRun {
  protected:
    void Collect(int coins) {
        for (int i = 0; i < coins; ++i) manager().increaseCoinCount();
    }
    std::string CoinsLabel() { return manager().endGameCoinsText->text; }
    bool ResultsShown() {
        return manager().gameOverScene->activeInHierarchy() &&
               manager().homeButton->activeInHierarchy();
    }
    int Warnings() { return fixture::CountLog(engine(), kNoManager); }
};

// ---- coins ----

struct CoinCase {
    int saved;
    int collected;
};

class RunGameOverCoinsTest : public RunGameOverTest,
                             public ::testing::WithParamInterface<CoinCase> {};

// The store gets the total at the fall, but the label starts at the old count, holds it for two
// seconds and then gains up to three every tenth of a second. For 10 saved and 7 collected it
// reads 10, 13, 16, 17.
TEST_P(RunGameOverCoinsTest, SavesTheCoinsAndCountsTheLabelUpInThrees) {
    const CoinCase c = GetParam();
    const int total = c.saved + c.collected;
    if (c.saved > 0) store.SetInt(keys::kCoinCount, c.saved);
    StartPlaying();
    Collect(c.collected);
    // Taken after the coins are collected, so only sounds from the fall onwards are counted.
    size_t from = audio.played.size();
    manager().GameOver();

    EXPECT_EQ(store.GetInt(keys::kCoinCount), total);
    EXPECT_EQ(CoinsLabel(), std::to_string(c.saved));
    Advance(2.0);
    EXPECT_EQ(CoinsLabel(), std::to_string(c.saved));
    // The condition looks at the value before the step: with 10 and 7 it sees 10, 13 and 16 and
    // stops at 19, giving three steps, the last cut to 17. With nothing collected the body never
    // runs.
    for (int step = 1; c.saved + 3 * (step - 1) < total; ++step) {
        Advance(0.1);
        EXPECT_EQ(CoinsLabel(), std::to_string(std::min(c.saved + 3 * step, total)))
            << "step " << step;
    }
    Advance(3.0);
    EXPECT_EQ(CoinsLabel(), std::to_string(total));
    // One sound for each step of the label, so the division rounds up: 7 coins give 9 / 3 = 3
    // sounds and 0 coins give none.
    EXPECT_EQ(fixture::CountPlayed(audio, "coin", from), (c.collected + 2) / 3);
    EXPECT_EQ(fixture::CountPlayed(audio, "hit", from), 1);
}

INSTANTIATE_TEST_SUITE_P(RunCoins, RunGameOverCoinsTest,
                         ::testing::Values(CoinCase{10, 7}, CoinCase{0, 3}, CoinCase{1, 10},
                                           CoinCase{20, 0}, CoinCase{0, 0}));

// Each fall adds only the coins picked up since the last one, so a run's coins reach the saved
// total once however often it is revived; the results count up the run's whole coin count.
TEST_F(RunGameOverTest, ARevivedRunAddsOnlyItsNewCoinsAtTheNextFall) {
    store.SetInt(keys::kCoinCount, 100);
    StartPlaying();
    Collect(4);
    manager().GameOver();
    ASSERT_EQ(store.GetInt(keys::kCoinCount), 104);
    manager().PayToRevive();  // the first revive is free
    ASSERT_TRUE(manager().revived());
    Collect(2);
    manager().GameOver();
    // 104 plus the two new coins. Adding the run's whole count of 6 again would give 110.
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 106);
    // The label goes back to the count from before the run, not to the 104 saved at the first
    // fall.
    EXPECT_EQ(CoinsLabel(), "100");
    // Six coins take two steps of three after the two-second wait; the half second is slack.
    Advance(2.0 + 0.1 * 2 + 0.5);
    EXPECT_EQ(CoinsLabel(), "106");
    manager().Revive();
    manager().GameOver();  // nothing new picked up
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 106);
}

// Saved counts stay within 32 bits: sums saturate at the store's limit, and a count or price
// saved below zero reads as none.
struct LimitCase {
    const char* name;
    int saved;
    int collected;
    int bonus;  // 0: no bonus
    int expected;
};

class RunGameOverLimitTest : public RunGameOverTest,
                             public ::testing::WithParamInterface<LimitCase> {};

TEST_P(RunGameOverLimitTest, TheSavedTotalStaysWithinThirtyTwoBits) {
    const LimitCase c = GetParam();
    store.SetInt(keys::kCoinCount, c.saved);
    StartPlaying();
    Collect(c.collected);
    manager().GameOver();
    // The bonus is 500 coins, so from 100 below the limit it would pass it by 400.
    if (c.bonus) manager().GetBonus();
    EXPECT_EQ(store.GetInt(keys::kCoinCount), c.expected);
    // 180 steps cover a rise of 540, more than any case here needs. The label must saturate too:
    // from two below the limit, a full step of three would pass it by one.
    Advance(2.0 + 0.1 * 180);
    EXPECT_EQ(CoinsLabel(), std::to_string(c.expected));
}

constexpr int kMax = 2147483647;
INSTANTIATE_TEST_SUITE_P(RunLimits, RunGameOverLimitTest,
                         ::testing::Values(LimitCase{"FiveOverTheTop", kMax, 5, 0, kMax},
                                           LimitCase{"TwoBelowTheTop", kMax - 2, 5, 0, kMax},
                                           LimitCase{"BonusAtTheTop", kMax - 100, 0, 1, kMax},
                                           LimitCase{"NegativeSaved", -50, 3, 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunGameOverTest, ANegativeSavedPriceRevivesForNothingAndPaysNothing) {
    // Taken literally, this price would pay the player 100 coins and leave the next price at -80.
    // Read as 0 it costs nothing, and the usual raise gives the 20 expected below.
    store.SetInt(keys::kReviveAmount, -100);
    store.SetInt(keys::kCoinCount, 10);
    StartPlaying();
    manager().GameOver();
    manager().PayToRevive();
    EXPECT_TRUE(manager().revived());
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 10);
    EXPECT_EQ(store.GetInt(keys::kReviveAmount), 20);
}

// ---- the high score ----

struct BestCase {
    int best;  // 0: none saved yet
    int score;
    // Equalling the best does not count: only a strictly higher score is saved and gets the crown.
    bool newBest;
};

class RunGameOverBestTest : public RunGameOverTest,
                            public ::testing::WithParamInterface<BestCase> {};

TEST_P(RunGameOverBestTest, SavesOnlyABetterScoreAndCrownsIt) {
    const BestCase c = GetParam();
    if (c.best > 0) store.SetInt(keys::kHighscore, c.best);
    StartPlaying();
    manager().score = c.score;
    manager().GameOver();
    int expected = c.newBest ? c.score : c.best;
    EXPECT_EQ(store.GetInt(keys::kHighscore), expected);
    EXPECT_EQ(manager().endGameHighscoreText->text, std::to_string(expected));
    EXPECT_EQ(manager().endGameScoreText->text, std::to_string(c.score));
    EXPECT_EQ(manager().crown->activeSelf(), c.newBest);
    // The leaderboard lives in the home scene.
    EXPECT_EQ(Warnings(), c.newBest ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(RunBest, RunGameOverBestTest,
                         ::testing::Values(BestCase{0, 3, true}, BestCase{2, 3, true},
                                           BestCase{3, 3, false}, BestCase{10, 3, false}));

// After a revive the score is still shown in the results, but it can no longer become the high
// score: 12 beats the saved 8 and is not stored.
TEST_F(RunGameOverTest, AScoreAfterAReviveIsNotSavedAsTheHighScore) {
    store.SetInt(keys::kHighscore, 5);
    StartPlaying();
    manager().score = 8;
    manager().GameOver();
    ASSERT_EQ(store.GetInt(keys::kHighscore), 8);
    ASSERT_TRUE(manager().crown->activeSelf());
    manager().Revive();
    EXPECT_TRUE(manager().revived());
    EXPECT_TRUE(player().gameObject().activeSelf());
    manager().score = 12;
    manager().GameOver();
    EXPECT_EQ(store.GetInt(keys::kHighscore), 8);
    // The first fall's crown is gone, and BEST shows what is saved.
    EXPECT_FALSE(manager().crown->activeSelf());
    EXPECT_EQ(manager().endGameHighscoreText->text, "8");
    EXPECT_EQ(manager().endGameScoreText->text, "12");
    EXPECT_EQ(manager().resultsTitleText->text, "What a comeback!");
    EXPECT_EQ(Warnings(), 1);
}

struct GreetingCase {
    int best;  // 0: none saved yet
    int score;
    const char* greeting;
};

class RunGameOverGreetingTest : public RunGameOverTest,
                                public ::testing::WithParamInterface<GreetingCase> {};

// The greeting has to go by the best from before the fall. Compared with the value GameOver has
// just saved, 51 would look equal to the best and get the greeting for 50.
TEST_P(RunGameOverGreetingTest, TheResultsGreetTheFallByTheScoreAndTheBest) {
    const GreetingCase c = GetParam();
    if (c.best > 0) store.SetInt(keys::kHighscore, c.best);
    StartPlaying();
    manager().score = c.score;
    manager().GameOver();
    EXPECT_EQ(manager().resultsTitleText->text, c.greeting);
}

INSTANTIATE_TEST_SUITE_P(RunGreetings, RunGameOverGreetingTest,
                         ::testing::Values(GreetingCase{0, 3, "Your best climb!"},
                                           GreetingCase{50, 3, "Short climb. Go again!"},
                                           GreetingCase{50, 42, "So close to your best!"},
                                           GreetingCase{50, 50, "So close to your best!"},
                                           GreetingCase{50, 20, "Nice climb!"},
                                           GreetingCase{50, 51, "Your best climb!"}));

// ---- the results and their controls ----

TEST_F(RunGameOverTest, ResultsAppearNineTenthsOfASecondAfterTheFall) {
    StartPlaying();
    player().OnTriggerEnter(engine().CreateObject("spike"));  // untagged: harmless
    ASSERT_TRUE(player().gameObject().activeSelf());
    core::GameObject& spike = engine().CreateObject("spike");
    spike.tag = tags::kDie;
    player().OnTriggerEnter(spike);
    ASSERT_FALSE(player().gameObject().activeSelf());
    EXPECT_TRUE(manager().playerDeadBody->activeSelf());
    EXPECT_FALSE(cam().follow);

    // Stops one step short of 0.9 seconds, and the single step further down reaches it, so the
    // delay is held to one step.
    Advance(0.9 - Step());
    EXPECT_FALSE(ResultsShown());
    EXPECT_FALSE(fixture::Shown(engine(), "Restart"));
    Advance(Step());
    EXPECT_TRUE(ResultsShown());
    for (const char* control : {"Restart", "GoHome", "OpenCharacterMenu", "OpenLeaderboard"})
        EXPECT_TRUE(fixture::Shown(engine(), control)) << control;
}

enum class Ask { NewHighScore, WatchAdToRevive, WatchAdToGetBonus, OpenLeaderboard };

struct WarnCase {
    const char* name;
    Ask ask;
};

class RunGameOverWarnTest : public RunGameOverTest,
                            public ::testing::WithParamInterface<WarnCase> {};

TEST_P(RunGameOverWarnTest, WhatNeedsTheHomeSceneSaysSo) {
    const Ask ask = GetParam().ask;
    // With a best of 100 the score of 4 warns about nothing, so the single warning counted at the
    // end has to come from the button. NewHighScore leaves the best unset and gets its warning
    // from the fall itself.
    if (ask != Ask::NewHighScore) store.SetInt(keys::kHighscore, 100);
    StartPlaying();
    manager().score = 4;
    manager().GameOver();
    Advance(1.0);
    ASSERT_TRUE(ResultsShown());
    switch (ask) {
        case Ask::NewHighScore:
            break;
        case Ask::WatchAdToRevive:
            // The offer as it stands over the results.
            manager().gameOverScene->SetActive(false);
            manager().homeButton->SetActive(false);
            manager().reviveWindow->SetActive(true);
            // The request cannot be met in this scene, so the press must close the offer and bring
            // back the results without reviving. Otherwise both would be off, leaving the player
            // with no controls.
            ASSERT_TRUE(fixture::Press(engine(), "WatchAdToRevive"));
            EXPECT_FALSE(manager().reviveWindow->activeSelf());
            EXPECT_TRUE(ResultsShown());
            EXPECT_FALSE(manager().revived());
            break;
        case Ask::WatchAdToGetBonus:
            ASSERT_TRUE(fixture::Press(engine(), "WatchAdToGetBonus"));
            EXPECT_EQ(store.GetInt(keys::kCoinCount), 0);
            break;
        case Ask::OpenLeaderboard:
            ASSERT_TRUE(fixture::Press(engine(), "OpenLeaderboard"));
            break;
    }
    EXPECT_EQ(Warnings(), 1);
}

INSTANTIATE_TEST_SUITE_P(RunAsks, RunGameOverWarnTest,
                         ::testing::Values(WarnCase{"NewHighScore", Ask::NewHighScore},
                                           WarnCase{"WatchAdToRevive", Ask::WatchAdToRevive},
                                           WarnCase{"WatchAdToGetBonus", Ask::WatchAdToGetBonus},
                                           WarnCase{"OpenLeaderboard", Ask::OpenLeaderboard}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- paying to revive ----

struct PriceCase {
    // Exact funds are enough: 100 coins pay a price of 100. One coin short, 279 against 280,
    // changes neither the coins nor the price and leaves the player down.
    int price, coins;
    int priceAfter, coinsAfter;
    bool revived;
};

class RunGameOverPriceTest : public RunGameOverTest,
                             public ::testing::WithParamInterface<PriceCase> {};

TEST_P(RunGameOverPriceTest, PayingRaisesThePriceByTwentyUpToThreeHundred) {
    const PriceCase c = GetParam();
    store.SetInt(keys::kReviveAmount, c.price);
    store.SetInt(keys::kCoinCount, c.coins);
    StartPlaying();
    manager().GameOver();
    manager().PayToRevive();
    EXPECT_EQ(store.GetInt(keys::kReviveAmount), c.priceAfter);
    EXPECT_EQ(store.GetInt(keys::kCoinCount), c.coinsAfter);
    EXPECT_EQ(manager().revived(), c.revived);
    EXPECT_EQ(player().gameObject().activeSelf(), c.revived);
}

INSTANTIATE_TEST_SUITE_P(RunPrices, RunGameOverPriceTest,
                         ::testing::Values(PriceCase{100, 100, 120, 0, true},
                                           PriceCase{280, 500, 300, 220, true},
                                           PriceCase{300, 500, 300, 200, true},
                                           PriceCase{280, 279, 280, 279, false}));

TEST_F(RunGameOverTest, TheBonusAddsFiveHundredInBigYellowFigures) {
    store.SetInt(keys::kCoinCount, 40);
    StartPlaying();
    manager().GameOver();
    Advance(2.5);
    ASSERT_TRUE(manager().gameOverBonusCoin->activeInHierarchy());
    manager().GetBonus();
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 540);
    EXPECT_FALSE(manager().gameOverBonusCoin->activeSelf());
    EXPECT_FALSE(fixture::Shown(engine(), "WatchAdToGetBonus"));
    const core::Label& label = *manager().endGameCoinsText;
    EXPECT_FLOAT_EQ(label.style.fontSize, 100);
    EXPECT_EQ(label.style.color, core::colors::Yellow);
    EXPECT_EQ(label.text, "40");
    // 500 coins need 167 steps, as 166 steps of three reach only 498; the rest is room for the
    // wait and a second of slack.
    Advance(2.0 + 0.1 * 167 + 1.0);
    EXPECT_EQ(label.text, "540");
}

// ---- leaving the run ----

TEST_F(RunGameOverTest, RestartReloadsTheRunAtTheEndOfTheFrame) {
    StartPlaying();
    Tap();
    manager().GameOver();
    Advance(1.0);
    // A Ref turns false once its object is gone, which shows that the old manager was really
    // replaced; a plain pointer could not tell.
    core::Ref<ManagerGame> old(&manager());
    ASSERT_TRUE(fixture::Press(engine(), "Restart"));
    EXPECT_FALSE(old);
    EXPECT_EQ(engine().sceneIndex(), app::kRunScene);
    EXPECT_EQ(manager().score, 0);
    EXPECT_TRUE(player().gameObject().activeSelf());

    // Asked for between frames, the load waits for the next frame's end.
    core::Ref<ManagerGame> second(&manager());
    second->Restart();
    // Restart returns with the manager still alive: freeing it inside its own method would pull
    // the object from under the running code.
    EXPECT_TRUE(second);
    fixture::Frames(engine(), 1);
    EXPECT_FALSE(second);
}

TEST_F(RunGameOverTest, TheCreatureMenuButtonAsksTheHomeSceneForIt) {
    StartPlaying();
    manager().GameOver();
    Advance(1.0);
    ASSERT_TRUE(fixture::Press(engine(), "OpenCharacterMenu"));
    // The request goes through the store because the run's objects do not outlive the change of
    // scene.
    EXPECT_EQ(store.GetInt(keys::kOpenCharacterMenu), 1);
    EXPECT_EQ(engine().sceneIndex(), app::kHomeScene);
}

}  // namespace
}  // namespace run
