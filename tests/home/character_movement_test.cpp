// Garden creatures and turtles: level and size from experience, the glow, ladders, turtles.

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "tests/home/home_fixture.hpp"

namespace home {
namespace {

using fixture::RealHome;

// Runs garden creatures and turtles through real frames and compares their state with fixed tables
// and bounds. The level, eye and glow cases use the whole home, where saved experience is turned
// into level, progress and size at the start and again whenever the sizes are set. The ladder and
// turtle cases build a one-scene engine of their own with a fixed seed, so the random walks repeat
// from run to run. In those, the level and the positions are set by hand and the next frames show
// what the walker makes of them.
struct LevelCase {
    int experience, level, subExp, expMax;
    float scale;
    friend std::ostream& operator<<(std::ostream& o, const LevelCase& c) {
        return o << c.experience << " experience";
    }
};

class LevelFromExperience : public fixture::RealHome,
                            public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelFromExperience, SetsLevelProgressAndSize) {
    const LevelCase& c = GetParam();
    Own({0});
    // The number under a creature's key is its experience, and it has to be saved before the home
    // starts, as the level is worked out from it there. Zero still counts as owned.
    store.SetInt(keys::Character(0), c.experience);
    StartHome();
    CharacterMovement& creature = *manager().characters[0];
    EXPECT_EQ(creature.totalExp, c.experience);
    EXPECT_EQ(creature.level, c.level);
    EXPECT_EQ(creature.subExp, c.subExp);
    EXPECT_EQ(creature.expMax, c.expMax);
    EXPECT_NEAR(creature.gameObject().localScale().x, c.scale, 1e-5);
    EXPECT_NEAR(creature.gameObject().localScale().y, c.scale, 1e-5);
}

// Level 1 costs 2 experience, level 2 costs 3 and each later one 5, with the rest left as
// progress. So 9 pays 2 + 3 and leaves 4 of 5 on level 3, while 40 pays 5 for level 3 and has 35
// over: seven more levels, level 10. The size is the same at levels 10 and 22, so it stops growing
// while the level goes on.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelFromExperience,
    ::testing::Values(LevelCase{0, 1, 0, 2, 0.13f}, LevelCase{2, 2, 0, 3, 0.144f},
                      LevelCase{4, 2, 2, 3, 0.144f}, LevelCase{5, 3, 0, 5, 0.158f},
                      LevelCase{9, 3, 4, 5, 0.158f}, LevelCase{10, 4, 0, 5, 0.166f},
                      LevelCase{40, 10, 0, 5, 0.21f}, LevelCase{100, 22, 0, 5, 0.21f}));

// Every creature's eyes blink or look about within the first few seconds, each in its own
// picture over its body, and are open (no overlay) most of the time.
TEST_F(RealHome, EyesBlinkAndLookAboutNowAndThen) {
    Own({0, 1, 2, 3});
    StartHome();
    const auto& eyes = run::fixture::SharedGameData().creatureEyes;
    std::vector<int> shut(manager().characters.size()), looked(shut.size()), open(shut.size());
    // Twenty seconds at 60 frames a second, 1200 frames in all.
    for (int frame = 0; frame < 60 * 20; ++frame) {
        fixture::Frames(engine(), 1);
        for (size_t i = 0; i < shut.size(); ++i) {
            CharacterMovement& c = *manager().characters[i];
            core::GameObject* overlay = c.body->gameObject().child(0);
            const core::Image& shown = overlay->Get<core::SpriteRenderer>()->image;
            // Eyes are looked up by the creature's catalogue index, not by its place in the
            // garden's list.
            const scenes::CreatureEyes& own = eyes.at(static_cast<size_t>(c.index));
            // Each frame counts in one group only; an empty image means open eyes. A picture that
            // is none of the creature's own fails at once.
            if (shown == own.shut)
                ++shut[i];
            else if (shown == own.lookLeft || shown == own.lookRight)
                ++looked[i];
            else if (!shown)
                ++open[i];
            else
                ADD_FAILURE() << "creature " << i << " shows another creature's eyes";
        }
    }
    int lookedAbout = 0;
    for (size_t i = 0; i < shut.size(); ++i) {
        EXPECT_GT(shut[i], 0) << "creature " << i << " never blinked";
        EXPECT_GT(open[i], 60 * 20 / 2) << "creature " << i;
        // Adds one for each creature that looked aside at least once. Blinking is asked of each
        // creature, looking about only of the group.
        lookedAbout += looked[i] > 0;
    }
    EXPECT_GT(lookedAbout, 0) << "nobody looked around in twenty seconds";
}

// Both creatures gain one experience, but only one crosses a threshold: 4 to 5 moves from level 2
// to level 3, while 5 to 6 stays on level 3 with progress 1.
TEST_F(RealHome, GlowsOnlyWhenTheLevelGoesUp) {
    Own({0, 1});
    store.SetInt(keys::Character(0), 4);
    store.SetInt(keys::Character(1), 5);
    StartHome();
    CharacterMovement& up = *manager().characters[0];
    CharacterMovement& same = *manager().characters[1];
    EXPECT_FALSE(up.glowObj->activeSelf());
    store.SetInt(keys::Character(0), 5);
    store.SetInt(keys::Character(1), 6);
    // Changing the store alone does nothing to a running garden; this call reads the experience
    // again and compares the levels.
    manager().setCharactersSize(true);
    EXPECT_TRUE(up.glowObj->activeSelf());
    EXPECT_FALSE(same.glowObj->activeSelf());
    // The glow goes out by itself, and just over two seconds must be enough.
    Advance(2.05);
    EXPECT_FALSE(up.glowObj->activeSelf());
    // Sizing again without a level-up (as every start-up does) never glows.
    manager().setCharactersSize(true);
    EXPECT_FALSE(up.glowObj->activeSelf());
}

// ---- ladders, on a small garden of their own ----

class Ladders : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.RegisterScene(0, "garden", [this](core::Engine& e) {
            // Far apart, so only the one moved next to the creature is near.
            for (int k = 0; k < 3; ++k) {
                core::GameObject& l = e.CreateObject("ladder" + std::to_string(k + 1));
                l.SetLocalPosition({100.0f * static_cast<float>(k + 1), 0, 0});
                ladder[k] = &l;
            }
            core::GameObject& o = e.CreateObject("creature");
            creature = &o.Add<CharacterMovement>();
            creature->ladder1 = ladder[0];
            creature->ladder2 = ladder[1];
            creature->ladder3 = ladder[2];
        });
        engine.LoadSceneNow(0);
        fixture::Frames(engine, 1);
        // Wait for a walk, so the next arrival is looked at.
        for (int i = 0; i < 2000 && creature->idle(); ++i) fixture::Frames(engine, 1);
        // The wait above is bounded, so a creature that never sets off fails here instead of
        // hanging the test.
        ASSERT_FALSE(creature->idle());
    }
    // Puts the creature on `level`, arrived, with ladder `near` (1 to 3) 0.2 away.
    void ArriveOn(int level, int near) {
        // The level and both positions must be in place before the frame runs, since that one
        // frame both notices the arrival and chooses between a ladder and a rest.
        creature->groundLevel = static_cast<float>(level);
        // This is where the current walk is heading. Putting the creature right there ends the
        // walk on the next frame.
        float x = creature->xPos();
        creature->gameObject().SetPosition({x, Garden::CreatureHeight(level), 0});
        ladder[near - 1]->SetPosition({x + 0.2f, 0, 0});
        fixture::Frames(engine, 1);
    }

    // The engine is built on the store and the audio, so both are declared before it: they are
    // created first and destroyed last.
    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine{store, audio, 11};
    core::Ref<core::GameObject> ladder[3];
    core::Ref<CharacterMovement> creature;
};

struct LadderCase {
    // Levels run from 0, the floor, to 3. Ladder n joins levels n - 1 and n, so ladder 2 serves
    // only levels 1 and 2.
    int level, near;
    float groundLevelAfter;  // part of the way to the next level, or the level itself (a rest)
    float speedAbove;        // the climb's speed over speedMax: 2 up, 3 down, 0 for a rest
    friend std::ostream& operator<<(std::ostream& o, const LadderCase& c) {
        return o << "level " << c.level << ", ladder " << c.near;
    }
};

class LadderChoice : public Ladders, public ::testing::WithParamInterface<LadderCase> {};

// A creature is idle both on a ladder and at rest, so that flag cannot tell them apart; the ground
// level does. It reads the same going up or down one ladder, 0.43 above the lower level, so only
// the speed gives the direction.
TEST_P(LadderChoice, ClimbsOnlyALadderThatJoinsItsLevel) {
    const LadderCase& c = GetParam();
    ArriveOn(c.level, c.near);
    EXPECT_TRUE(creature->idle());
    EXPECT_FLOAT_EQ(creature->groundLevel, c.groundLevelAfter);
    // A rest sets no climbing speed, so those rows leave it unchecked.
    if (c.speedAbove > 0) {
        EXPECT_FLOAT_EQ(creature->speed, creature->speedMax() + c.speedAbove);
    }
}

// Each ladder is tried from both of its ends. The last three rows put a ladder close by that does
// not join the creature's level, and the level must come out unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, LadderChoice,
    ::testing::Values(LadderCase{0, 1, 0.43f, 2},  // up from the floor
                      LadderCase{1, 1, 0.43f, 3},  // down to the floor
                      LadderCase{1, 2, 1.43f, 2}, LadderCase{2, 2, 1.43f, 3},
                      LadderCase{2, 3, 2.43f, 2}, LadderCase{3, 3, 2.43f, 3},
                      LadderCase{2, 1, 2, 0},  // ladder 1 does not reach level 2: a rest
                      LadderCase{0, 3, 0, 0}, LadderCase{3, 1, 3, 0}));

// ---- turtles ----

class Turtles : public ::testing::Test {
  protected:
    TurtleMovement& Make(float groundLevel) {
        // The level is copied into the scene's builder, because the engine keeps the builder after
        // this method has returned and its parameter is gone.
        engine.RegisterScene(0, "garden", [&, groundLevel](core::Engine& e) {
            core::GameObject& o = e.CreateObject("turtle");
            e.CreateObject("look", &o);
            turtle = &o.Add<TurtleMovement>();
            // Set before the first frame, so the first walk already belongs to this level.
            turtle->groundLevel = groundLevel;
        });
        engine.LoadSceneNow(0);
        fixture::Frames(engine, 1);
        return *turtle;
    }
    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine{store, audio, 5};
    core::Ref<TurtleMovement> turtle;
};

TEST_F(Turtles, WalkAtTheConfiguredSpeedWithinAThousandth) {
    TurtleMovement& t = Make(1);
    // Both start outside the expected range on the wrong side, so the first reading replaces them.
    float lo = 10, hi = 0;
    // One minute at 60 frames a second, long enough for several walks; the last check needs at
    // least two different speeds.
    for (int i = 0; i < 60 * 60; ++i) {
        fixture::Frames(engine, 1);
        lo = std::min(lo, t.speed);
        hi = std::max(hi, t.speed);
        // The height is checked in each frame, as a turtle keeps to its level and only moves
        // sideways.
        EXPECT_NEAR(t.gameObject().position().y, Garden::TurtleHeight(1), 1e-4);
    }
    EXPECT_GE(lo, 0.699f);
    EXPECT_LE(hi, 0.701f);
    EXPECT_LT(lo, hi) << "every walk draws its own speed";
}

// Level 4.5 belongs to no band, so there is no stretch to pick a target from and the middle, x =
// 0, is used. The height still follows the fractional level.
TEST_F(Turtles, OutsideEveryLevelBandItWalksToTheMiddleAndStays) {
    TurtleMovement& t = Make(4.5f);
    fixture::Advance(engine, 10);
    EXPECT_FLOAT_EQ(t.xPos(), 0);
    // The line above checks the target, this one the turtle itself: ten seconds are enough to get
    // there.
    EXPECT_NEAR(t.gameObject().position().x, 0, 1e-4);
    EXPECT_NEAR(t.gameObject().position().y, Garden::TurtleHeight(4.5f), 1e-4);
}

}  // namespace
}  // namespace home
