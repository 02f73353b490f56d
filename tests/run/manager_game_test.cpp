/*
 * Checks the manager's rules: pace by score, the target for the purple star, streaks of perfect
 * jumps, and what it decides at start-up from the store. Rules that play out over time use the
 * full run from RealRun, where clock, player and sounds take part. Start-up choices that draw
 * random numbers use BareManager, which builds a tiny scene per seed, so a test can gather many
 * results and compare the whole set with the allowed range.
 */
#include "run/manager_game.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/save_keys.hpp"
#include "tests/core/recording_audio_backend.hpp"
#include "tests/run/run_fixture.hpp"

namespace run {
namespace {

using fixture::RealRun;

void Unlock(core::ProgressStore& store, int creatures) {
    for (int i = 0; i < creatures; ++i) store.SetInt(keys::Character(i), 1);
}

// Only the manager and the bag its start-up touches: quick enough to try many seeds.
class BareManager {
  public:
    // The engine works on the caller's store, so a test can read what start-up wrote; keep the
    // store alive longer than this object. audio_ is declared before engine_ because it has to
    // exist when it is passed here.
    BareManager(core::ProgressStore& store, uint64_t seed) : engine_(store, audio_, seed) {
        engine_.RegisterScene(0, "t", [this](core::Engine& e) {
            manager_ = &e.CreateObject("gameManager").Add<ManagerGame>();
            manager_->info = &fixture::SharedGameData().characters;
            core::GameObject& bag = e.CreateObject("gameOverBonusCoin");
            // Starts switched off, so a bag that is on afterwards was put there by the manager.
            bag.SetActive(false);
            manager_->gameOverBonusCoin = &bag;
        });
        engine_.LoadSceneNow(0);
        // One frame lets the manager's start-up run, so its choices can be read as soon as the
        // constructor returns.
        engine_.Frame(app::kFixedStep, {});
    }
    ManagerGame& manager() { return *manager_; }

  private:
    testing_support::RecordingAudioBackend audio_;
    core::Engine engine_;
    ManagerGame* manager_ = nullptr;
};

// ---- pace ----

struct PaceCase {
    int points;
    float timeScale;
};

class RunManagerPaceTest : public RealRun, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(RunManagerPaceTest, SpeedsUpEveryTwentyTwoPoints) {
    StartRun();
    ASSERT_FLOAT_EQ(engine().clock().timeScale, 1.2f);
    // Points go in one at a time, so every multiple of 22 on the way is passed through: 43 points
    // raise the pace once, from 1.2 to 1.3, and the 44th raises it again to 1.4.
    for (int i = 0; i < GetParam().points; ++i) manager().IncreaseScore();
    EXPECT_EQ(manager().score, GetParam().points);
    EXPECT_NEAR(engine().clock().timeScale, GetParam().timeScale, 1e-5);
    EXPECT_NEAR(manager().gameSpeed(), GetParam().timeScale, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(RunPoints, RunManagerPaceTest,
                         ::testing::Values(PaceCase{1, 1.2f}, PaceCase{21, 1.2f},
                                           PaceCase{22, 1.3f}, PaceCase{43, 1.3f},
                                           PaceCase{44, 1.4f}));

// ---- the purple-star target ----

struct StarBand {
    int unlocked;
    int lo, hi;
};

class RunManagerStarTargetTest : public ::testing::TestWithParam<StarBand> {};

TEST_P(RunManagerStarTargetTest, TargetCoversItsWholeBandAndNothingElse) {
    const StarBand band = GetParam();
    std::set<int> seen;
    // The seeds are fixed, so the result repeats. Sixty draws for the six values of a band leave
    // room for each to turn up; the set comparison then fails on a missing value as well as on one
    // outside.
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        core::MemoryStore store;
        store.SetInt(keys::kNarration, 5);  // past the tutorial run, whose creature comes at 3
        Unlock(store, band.unlocked);
        seen.insert(BareManager(store, seed).manager().scoreForPurpleStar());
    }
    std::set<int> whole;
    for (int v = band.lo; v <= band.hi; ++v) whole.insert(v);
    EXPECT_EQ(seen, whole) << band.unlocked << " creatures unlocked";
}

INSTANTIATE_TEST_SUITE_P(RunUnlocked, RunManagerStarTargetTest,
                         ::testing::Values(StarBand{4, 5, 10}, StarBand{5, 25, 30},
                                           StarBand{8, 35, 40}, StarBand{20, 65, 70}));

// ---- perfect jumps ----

class RunManagerTest : public RealRun {
  protected:
    std::vector<float> JumpPitchesSince(size_t from) const {
        std::vector<float> pitches;
        for (size_t i = from; i < audio.played.size(); ++i)
            if (audio.played[i].name == "jump") pitches.push_back(audio.played[i].pitch);
        return pitches;
    }
};

TEST_F(RunManagerTest, ThreePerfectJumpsRiseInToneThenMakeThePlayerInvincible) {
    StartPlaying();
    size_t from = audio.played.size();
    manager().increasePerfectJump();
    EXPECT_EQ(manager().perfectJump(), 1);
    fixture::Frames(engine(), 5);
    manager().increasePerfectJump();
    EXPECT_EQ(manager().perfectJump(), 2);
    EXPECT_FALSE(player().invincible());
    fixture::Frames(engine(), 5);
    manager().increasePerfectJump();

    std::vector<float> pitches = JumpPitchesSince(from);
    ASSERT_EQ(pitches.size(), 3u);
    EXPECT_FLOAT_EQ(pitches[0], 0.8f);
    EXPECT_FLOAT_EQ(pitches[1], 0.95f);
    EXPECT_FLOAT_EQ(pitches[2], 1.1f);
    EXPECT_TRUE(player().invincible());
    // The third jump is spent on the invincibility: the trio is counted once here and the streak
    // goes back to 0.
    EXPECT_EQ(manager().perfectJumpCount, 1);
    EXPECT_EQ(manager().perfectJump(), 0);
}

struct StreakGap {
    double seconds;
    float secondPitch;
    int streak;
};

class RunManagerStreakTest : public RunManagerTest,
                             public ::testing::WithParamInterface<StreakGap> {};

// Pitch tells whether the streak went on: the second jump sounds at 0.95 after 0.9 seconds, but at
// the opening 0.8 after 1.1.
TEST_P(RunManagerStreakTest, AJumpMoreThanASecondLaterStartsANewStreak) {
    StartPlaying();
    size_t from = audio.played.size();
    manager().increasePerfectJump();
    Advance(GetParam().seconds);
    manager().increasePerfectJump();
    std::vector<float> pitches = JumpPitchesSince(from);
    ASSERT_EQ(pitches.size(), 2u);
    EXPECT_FLOAT_EQ(pitches[0], 0.8f);
    EXPECT_FLOAT_EQ(pitches[1], GetParam().secondPitch);
    EXPECT_EQ(manager().perfectJump(), GetParam().streak);
}

INSTANTIATE_TEST_SUITE_P(RunGaps, RunManagerStreakTest,
                         ::testing::Values(StreakGap{0.9, 0.95f, 2}, StreakGap{1.1, 0.8f, 1}));

// ---- start-up ----

struct BonusCase {
    const char* name;
    bool present;
    int stored;
    bool bagShown;
    int lo, hi;  // what is written back
};

class RunManagerBonusTest : public ::testing::TestWithParam<BonusCase> {};

// A stored count goes down by one at each start. When it is already 0, or missing, the bag comes
// out and a new count from 4 to 7 is drawn. So 1 is written back as 0 with no bag, and the bag
// follows at the next start.
TEST_P(RunManagerBonusTest, BonusCountdownDecidesTheBag) {
    const BonusCase c = GetParam();
    std::set<int> written;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        core::MemoryStore store;
        if (c.present) store.SetInt(keys::kBonusCoins, c.stored);
        BareManager bare(store, seed);
        EXPECT_EQ(bare.manager().gameOverBonusCoin->activeSelf(), c.bagShown) << "seed " << seed;
        // -100 lies outside every expected range, so a count that was never written fails the
        // comparison instead of passing for 0.
        written.insert(store.GetInt(keys::kBonusCoins, -100));
    }
    std::set<int> whole;
    for (int v = c.lo; v <= c.hi; ++v) whole.insert(v);
    EXPECT_EQ(written, whole);
}

INSTANTIATE_TEST_SUITE_P(RunStored, RunManagerBonusTest,
                         ::testing::Values(BonusCase{"Absent", false, 0, true, 4, 7},
                                           BonusCase{"Zero", true, 0, true, 4, 7},
                                           BonusCase{"One", true, 1, false, 0, 0},
                                           BonusCase{"Four", true, 4, false, 3, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunManagerTest, RevivePriceIsCopiedFromTheSave) {
    store.SetInt(keys::kReviveAmount, 140);
    StartRun();
    EXPECT_EQ(manager().reviveAmount(), 140);
}

TEST_F(RunManagerTest, StarHintOnlyWithExactlyTwoCreaturesAndGoneAtTheFirstPoint) {
    for (int unlocked : {0, 1, 2, 3, 20}) {
        // Assigned into the same object, which empties the store the run reads; otherwise the
        // unlocks of earlier passes would stay.
        store = core::MemoryStore();
        Unlock(store, unlocked);
        StartRun();
        EXPECT_EQ(manager().starExplaination->activeSelf(), unlocked == 2) << unlocked;
    }
    // The last run above had 20; start again with the two that show the hint.
    store = core::MemoryStore();
    Unlock(store, 2);
    // StartPlaying, not StartRun, because the tap below counts only after the start delay.
    StartPlaying();
    ASSERT_TRUE(manager().starExplaination->activeSelf());
    Tap();
    EXPECT_EQ(manager().score, 1);
    EXPECT_FALSE(manager().starExplaination->activeSelf());
}

}  // namespace
}  // namespace run
