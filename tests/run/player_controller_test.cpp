/*
 * Checks how the player answers taps, touched objects and invincibility. The turn and hazard tests
 * hand a tagged object straight to OnTriggerEnter, while the walk and coin tests let physics find
 * the contact. StartRun leaves the start delay running; StartPlaying is used where a tap has to
 * count at once. The ends of the leaf burst and of the zap are checked one step before and then on
 * their moment, so those tests depend on the exact length and order of their advances.
 */
#include "run/player_controller.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/physics.hpp"
#include "course/ground_layout.hpp"
#include "course/tags.hpp"
#include "tests/run/run_fixture.hpp"

namespace run {
namespace {

using fixture::RealRun;

class RunPlayerTest : public RealRun {
  protected:
    core::GameObject& Tagged(const std::string& tag) {
        core::GameObject& o = engine().CreateObject(tag);
        o.tag = tag;
        return o;
    }
    // Asks for both the hidden player and the shown body, so a player merely switched off does not
    // pass for a fall.
    bool RunOver() {
        return !player().gameObject().activeSelf() && manager().playerDeadBody->activeSelf();
    }
    int ActiveLeaves() {
        int n = 0;
        for (const auto& leaf : player().leafParticles)
            if (leaf->activeSelf()) ++n;
        return n;
    }
    // Sets direction and picture together; changing only moveLeft would start the creature facing
    // against its walk and spoil the checks on its facing.
    void FaceLeft(bool left) {
        player().moveLeft = left;
        player().characterAnim->SetLocalScale({left ? -1.0f : 1.0f, 1, 1});
    }
    float FacingX() { return player().characterAnim->localScale().x; }
};

// ---- taps ----

TEST_F(RunPlayerTest, TapsBeforeTheStartDelayDoNothing) {
    StartRun();
    int taps = 0;
    // The cap of 600 taps keeps the loop from hanging if taps are never allowed; the assertion
    // after it then reports that.
    while (player().disableTap && taps < 600) {
        Tap();
        ++taps;
    }
    ASSERT_FALSE(player().disableTap);
    // The delay is a second of game time from the first frame.
    EXPECT_GE(engine().clock().time + fixture::kWaitSlack, spawner().delayStart);
    EXPECT_GT(taps, 40);
    EXPECT_EQ(player().currentGroundIndex(), 0);
    EXPECT_EQ(manager().score, 0);
    EXPECT_FALSE(player().isJumping);

    Tap();
    EXPECT_EQ(player().currentGroundIndex(), 1);
    EXPECT_EQ(manager().score, 1);
    EXPECT_TRUE(player().isJumping);
}

TEST_F(RunPlayerTest, ATapOnTheTopStepDoesNothing) {
    StartPlaying();
    auto& grounds = spawner().grounds;
    // grounds is the spawner's own list, so cutting it here makes the current step the top one.
    // From step 0 the new size is 1.
    grounds.resize(static_cast<size_t>(player().currentGroundIndex()) + 1);
    float y = player().playerY();
    Tap();
    EXPECT_EQ(player().currentGroundIndex(), 0);
    EXPECT_EQ(manager().score, 0);
    EXPECT_EQ(grounds.size(), 1u);
    EXPECT_FLOAT_EQ(player().playerY(), y);
}

// ---- limits, hazards and coins ----

struct TurnCase {
    const char* tag;
    bool startLeft;
    bool endLeft;
};

class RunPlayerTurnTest : public RunPlayerTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(RunPlayerTurnTest, TurnsAtTheStepLimitsAndFacesTheWayItWalks) {
    const TurnCase c = GetParam();
    StartPlaying();
    FaceLeft(c.startLeft);
    size_t from = audio.played.size();
    // The boundary sets the direction and does not flip it: touching the right one while already
    // walking left must keep left, or two touches in a row would send the creature back toward the
    // edge.
    player().OnTriggerEnter(Tagged(c.tag));
    EXPECT_EQ(player().moveLeft, c.endLeft);
    EXPECT_EQ(std::signbit(FacingX()), c.endLeft);
    EXPECT_FLOAT_EQ(std::abs(FacingX()), 1.0f);
    EXPECT_EQ(fixture::CountPlayed(audio, "bounce", from), 1);
    EXPECT_FALSE(RunOver());
}

INSTANTIATE_TEST_SUITE_P(RunLimits, RunPlayerTurnTest,
                         ::testing::Values(TurnCase{tags::kRightBoundary, false, true},
                                           TurnCase{tags::kRightBoundary, true, true},
                                           TurnCase{tags::kLeftBoundary, true, false},
                                           TurnCase{tags::kLeftBoundary, false, false}));

TEST_F(RunPlayerTest, WalksToTheStepLimitAndTurnsBack) {
    StartRun();
    float furthest = 0;
    bool turned = false;
    for (int i = 0; i < 120; ++i) {
        fixture::Frames(engine(), 1);
        furthest = std::max(furthest, player().gameObject().position().x);
        turned = turned || player().moveLeft;
    }
    EXPECT_TRUE(turned);
    EXPECT_LT(furthest, spawner().grounds[0]->position().x + 2.2f);
    EXPECT_FALSE(RunOver());
}

// endLeft is read only when the run goes on. An invincible player turns back at a hill edge but
// walks on past a spike: facing right, it still faces right after kDie.
struct HazardCase {
    const char* tag;
    bool invincible;
    bool endsRun;
    bool endLeft;  // when the run goes on
};

class RunPlayerHazardTest : public RunPlayerTest,
                            public ::testing::WithParamInterface<HazardCase> {};

TEST_P(RunPlayerHazardTest, HillEdgesAndSpikesEndTheRunUnlessInvincible) {
    const HazardCase c = GetParam();
    StartPlaying();
    if (c.invincible) player().Invincible(false);
    // Walking toward the edge it touches.
    FaceLeft(std::string(c.tag) == tags::kOffHillLeft);
    size_t from = audio.played.size();
    player().OnTriggerEnter(Tagged(c.tag));
    EXPECT_EQ(RunOver(), c.endsRun);
    EXPECT_EQ(fixture::CountPlayed(audio, "hit", from), c.endsRun ? 1 : 0);
    if (!c.endsRun) {
        EXPECT_EQ(player().moveLeft, c.endLeft);
    }
}

INSTANTIATE_TEST_SUITE_P(RunHazards, RunPlayerHazardTest,
                         ::testing::Values(HazardCase{tags::kOffHillLeft, false, true, false},
                                           HazardCase{tags::kOffHillRight, false, true, false},
                                           HazardCase{tags::kDie, false, true, false},
                                           HazardCase{tags::kOffHillLeft, true, false, false},
                                           HazardCase{tags::kOffHillRight, true, false, true},
                                           HazardCase{tags::kDie, true, false, false}));

TEST_F(RunPlayerTest, ACoinIsCountedOnceAndSwitchedOff) {
    StartRun();
    size_t from = audio.played.size();
    core::GameObject& coin = engine().CreateObject("coin");
    coin.tag = tags::kCoin;
    coin.SetLocalPosition(player().gameObject().position());
    core::Collider::Circle(coin, {.radius = 0.17f});
    // Three frames for physics to report the overlap; the thirty that follow check that the
    // switched-off coin is not counted again.
    fixture::Frames(engine(), 3);
    EXPECT_FALSE(coin.activeSelf());
    EXPECT_EQ(manager().coinCount, 1);
    EXPECT_EQ(manager().coinText->text, "1");
    fixture::Frames(engine(), 30);
    EXPECT_EQ(manager().coinCount, 1);
    EXPECT_EQ(fixture::CountPlayed(audio, "coin", from), 1);
}

// ---- the jump's slow-down and leaves ----

TEST_F(RunPlayerTest, AJumpSlowsTheWalkAndPuffsOneLeafBurstForAWhile) {
    StartPlaying();
    const float speed = player().moveSpeed;
    Tap();
    EXPECT_FLOAT_EQ(player().moveSpeed, speed - 1.4f);
    EXPECT_EQ(ActiveLeaves(), 0);
    // The slow-down of 1.4 lasts 0.2 seconds, and the burst is on once it ends, not at the tap.
    // From there it stays 2.2 seconds; the next two advances stop one step before that and then on
    // it.
    Advance(0.2);
    EXPECT_FLOAT_EQ(player().moveSpeed, speed);
    EXPECT_EQ(ActiveLeaves(), 1);
    Advance(2.2 - Step());
    EXPECT_EQ(ActiveLeaves(), 1);
    Advance(Step());
    EXPECT_EQ(ActiveLeaves(), 0);
    EXPECT_FALSE(player().isJumping);
}

TEST_F(RunPlayerTest, WithEveryLeafBurstBusyAJumpShowsNoneButStillSlowsDown) {
    StartPlaying();
    const float speed = player().moveSpeed;
    ASSERT_EQ(player().leafParticles.size(), 3u);
    // Switched on by hand, so all three look taken and the jump finds none to use.
    for (const auto& leaf : player().leafParticles) leaf->SetActive(true);
    Tap();
    EXPECT_FLOAT_EQ(player().moveSpeed, speed - 1.4f);
    Advance(0.2);
    EXPECT_FLOAT_EQ(player().moveSpeed, speed);
    // The jump took no burst, so it switches none off either.
    Advance(2.5);
    EXPECT_EQ(ActiveLeaves(), 3);
}

// The slow-down that would switch the burst off is cut short: the burst stays on and is not
// handed out again.
TEST_F(RunPlayerTest, ALeafBurstCutShortByInvincibilityStaysOn) {
    StartPlaying();
    Tap();
    Advance(0.3);
    ASSERT_EQ(ActiveLeaves(), 1);
    for (int i = 0; i < 3; ++i) manager().increasePerfectJump();
    ASSERT_TRUE(player().invincible());
    // Uncut, the burst would have gone 2.4 seconds after the tap, 0.2 of slow-down and 2.2 of
    // showing; this waits until 3.3.
    Advance(3.0);
    EXPECT_EQ(ActiveLeaves(), 1);
}

// ---- the zap ----

TEST_F(RunPlayerTest, TheZapGivesTenPointsFiveStepsAndIgnoresTaps) {
    StartPlaying();
    const int index = player().currentGroundIndex();
    const int score = manager().score;
    size_t from = audio.played.size();
    player().Invincible(false);
    EXPECT_TRUE(player().zap());
    EXPECT_EQ(player().currentGroundIndex(), index + 5);
    // The five steps are climbed at once and bring at least five points; the full ten are reached
    // only at 0.4 seconds.
    EXPECT_GE(manager().score, score + 5);
    EXPECT_EQ(fixture::CountPlayed(audio, "zap", from), 1);
    EXPECT_FLOAT_EQ(
        player().playerY(),
        spawner().grounds[static_cast<size_t>(index) + 5]->position().y + course::kWalkHeight);

    // The same input goes into every frame of the advances, as if a new tap began each time.
    core::PlatformInput tap;
    tap.tapBegan = true;
    fixture::Advance(engine(), 0.4 - Step(), tap);
    EXPECT_LT(manager().score, score + 10);
    fixture::Advance(engine(), Step(), tap);
    EXPECT_EQ(manager().score, score + 10);
    // Tapping all through the zap climbs nothing.
    fixture::Advance(engine(), 1.3 - 0.4 - Step(), tap);
    // 0.4 - Step, Step and 0.9 - Step have passed, so this is one step before 1.3 seconds, when
    // the zap ends and taps count again.
    EXPECT_TRUE(player().zap());
    EXPECT_EQ(player().currentGroundIndex(), index + 5);
    EXPECT_EQ(manager().score, score + 10);

    Advance(Step());
    EXPECT_FALSE(player().zap());
    Tap();
    EXPECT_EQ(player().currentGroundIndex(), index + 6);
    EXPECT_EQ(manager().score, score + 11);
}

}  // namespace
}  // namespace run
