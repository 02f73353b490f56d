/*
 * Checks the star that a run offers at its encounter score: how it appears and settles over the
 * top step, what a touch changes at once and what follows a second later, and how it then travels
 * to the corner. The fixture saves a star count, starts a run, raises the score to the encounter
 * and puts the player on the star, in that order, since the run takes its saved values at the
 * start. The last tests cover runs that offer the rare creature, where the star must stay hidden.
 */
#include "encounters/purple_star.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/save_keys.hpp"
#include "course/tags.hpp"
#include "encounters/rare_character.hpp"
#include "run/manager_game.hpp"
#include "tests/run/run_fixture.hpp"

namespace encounters {
namespace {

using run::fixture::RealRun;

class EncounterStarTest : public RealRun {
  protected:
    core::GameObject& starObject() { return *manager().purpleStarObj; }
    PurpleStar& star() { return *starObject().Get<PurpleStar>(); }
    core::GameObject& creatureObject() { return manager().rareCharacterObj->gameObject(); }
    std::string StarText() { return manager().starText->text; }
    // Counts the catch sounds played so far, so a test takes the number before a touch and
    // compares it afterwards.
    int CatchSounds() { return run::fixture::CountPlayed(audio, "catch"); }

    // A run past the tutorial with this many stars saved.
    void StartWithStars(int stars, uint64_t seed = 7) {
        // For zero stars nothing is saved, so that case also covers a store without the key.
        if (stars > 0) store.SetInt(keys::kPurpleStar, stars);
        StartRun(seed);
        Advance(1.0);  // the first pieces of the course are down
    }
    // Scores up to the encounter without a tap, so no step is added; the star's Start and first
    // frame run in the last frame.
    void ReachTheEncounter() {
        while (manager().score < manager().scoreForPurpleStar()) manager().IncreaseScore();
        run::fixture::Frames(engine(), 1);
    }
    // Puts the player's object on the star; the physics step of the next frame sees them touch.
    // The player is held so it stays where it is put.
    void Touch() {
        manager().Pause();
        player().gameObject().SetPosition(starObject().position());
        run::fixture::Frames(engine(), 1);
    }
};

// ---- showing up ----

class EncounterStarShowTest : public EncounterStarTest,
                              public ::testing::WithParamInterface<int> {};

TEST_P(EncounterStarShowTest, ShowsAtTheEncounterScoreAndSettlesOnItsStep) {
    const int stars = GetParam();
    StartWithStars(stars);
    EXPECT_FALSE(manager().rareCharacter());
    EXPECT_FALSE(manager().spottedWindow->activeSelf());
    EXPECT_EQ(StarText(), std::to_string(stars) + " / 5");
    while (manager().score + 1 < manager().scoreForPurpleStar()) manager().IncreaseScore();
    run::fixture::Frames(engine(), 1);
    // One point short of the encounter the star must still be hidden, which pins its appearance to
    // the exact score.
    ASSERT_FALSE(starObject().activeSelf());

    // Read before the last point is scored. Reaching the encounter adds no step, so this is still
    // the top one when the star picks its place.
    core::Vec3 step = spawner().grounds.back()->position();
    const int top = static_cast<int>(spawner().grounds.size()) - 1;
    ReachTheEncounter();
    ASSERT_TRUE(starObject().activeSelf());
    EXPECT_FALSE(creatureObject().activeSelf());
    EXPECT_EQ(star().groundIndex, top);
    core::Vec3 at = starObject().position();
    // The star's x varies from run to run, so only its range is checked; y and z follow from the
    // step.
    EXPECT_GE(at.x, -1.2f);
    EXPECT_LE(at.x, 1.2f);
    // Shown 1.5 above its step, it has eased one frame toward 1.37 at rate 5.
    float share = std::min(1.0f, static_cast<float>(engine().clock().deltaTime) * 5);
    // With a frame of 1/60 s the share is 5/60, about 0.083, so the star has come down by 0.13 *
    // 0.083, about 0.011, and stands near 1.489 above the step.
    EXPECT_NEAR(at.y, step.y + 1.5f + (1.37f - 1.5f) * share, 1e-4);
    EXPECT_NEAR(at.z, step.z - 0.02f, 1e-5);
    EXPECT_EQ(star().movePos(), (core::Vec3{at.x, step.y + 1.37f, step.z - 0.02f}));

    float previous = at.y;
    // The star may only sink and must not pass its resting height; the small allowance is for
    // float rounding.
    for (int i = 0; i < 150; ++i) {
        run::fixture::Frames(engine(), 1);
        float y = starObject().position().y;
        ASSERT_LE(y, previous) << "frame " << i;
        ASSERT_GE(y, step.y + 1.37f - 1e-5f) << "frame " << i;
        previous = y;
    }
    EXPECT_NEAR(starObject().position().y, step.y + 1.37f, 1e-3);
    EXPECT_FLOAT_EQ(starObject().position().x, at.x);
    EXPECT_EQ(star().groundIndex, top);
    EXPECT_FALSE(star().caught());
}

// Counts below five only, because five saved stars make the run offer the creature instead.
INSTANTIATE_TEST_SUITE_P(EncounterSavedStars, EncounterStarShowTest, ::testing::Values(0, 2, 4));

// ---- touching it ----

TEST_F(EncounterStarTest, TouchedItCountsAtOnceAndTheLabelFollowsASecondLater) {
    StartWithStars(2);
    ReachTheEncounter();
    // Three seconds let the star come to rest, so the touch meets it in its final place over the
    // step.
    Advance(3.0);  // settled
    int sounds = CatchSounds();
    Touch();

    EXPECT_TRUE(star().caught());
    EXPECT_TRUE(manager().caughtStar);
    // The store has the new count in the very frame of the touch, so the star is kept even if the
    // run ends before the label changes.
    EXPECT_EQ(store.GetInt(keys::kPurpleStar), 3);
    EXPECT_EQ(CatchSounds(), sounds + 1);
    EXPECT_EQ(StarText(), "2 / 5");
    EXPECT_EQ(star().movePos(), star().topLeftCorner->position());

    // The label and the manager's own count change together one second after the touch. The check
    // one step earlier shows that neither changes sooner.
    Advance(1.0 - Step());
    EXPECT_EQ(StarText(), "2 / 5");
    EXPECT_EQ(manager().purpleStarCount(), 2);
    Advance(Step());
    EXPECT_EQ(StarText(), "3 / 5");
    EXPECT_EQ(manager().purpleStarCount(), 3);

    core::Vec3 corner = star().movePos();
    // At rate 3, four seconds leave roughly e^-12 of the distance, far less than the 0.01 allowed
    // below.
    Advance(4.0);
    EXPECT_LT((starObject().position() - corner).Length(), 0.01f);
    EXPECT_TRUE(starObject().activeSelf());
    EXPECT_EQ(store.GetInt(keys::kPurpleStar), 3);
}

TEST_F(EncounterStarTest, ASecondTouchChangesNothing) {
    StartWithStars(1);
    ReachTheEncounter();
    Advance(3.0);
    Touch();
    Advance(2.0);
    ASSERT_EQ(StarText(), "2 / 5");
    core::Vec3 corner = star().movePos();
    int sounds = CatchSounds();

    // Moves the player well away and lets two frames pass so the contact ends; otherwise the
    // second Touch would only prolong the first one and prove nothing.
    player().gameObject().SetPosition({40, 0, 0});
    run::fixture::Frames(engine(), 2);
    Touch();
    Advance(2.0);

    EXPECT_EQ(store.GetInt(keys::kPurpleStar), 2);
    EXPECT_EQ(StarText(), "2 / 5");
    EXPECT_EQ(manager().purpleStarCount(), 2);
    EXPECT_EQ(CatchSounds(), sounds);
    // An unchanged target shows that the second touch did not send the star off again.
    EXPECT_EQ(star().movePos(), corner);
}

TEST_F(EncounterStarTest, AStarTouchedWhileSettlingGoesToTheCornerAtRateThree) {
    StartWithStars(0);
    ReachTheEncounter();
    float rest = star().movePos().y;
    // Touched right after appearing, with no wait, so the star is still above its resting height;
    // the ASSERT further down makes sure of that.
    Touch();
    ASSERT_TRUE(star().caught());
    core::Vec3 from = starObject().position();
    ASSERT_GT(from.y, rest + 0.05f) << "still settling";
    // All three coordinates of the corner as it was at the touch.
    EXPECT_EQ(star().movePos(), star().topLeftCorner->position());

    core::Vec3 corner = star().movePos();
    run::fixture::Frames(engine(), 1);
    // The rate drops from 5 while settling to 3 after the catch: with a frame of 1/60 s the star
    // covers 0.05 of what is left, the same share on all three axes.
    float share = std::min(1.0f, static_cast<float>(engine().clock().deltaTime) * 3);
    core::Vec3 expected = from + (corner - from) * share;
    core::Vec3 at = starObject().position();
    EXPECT_NEAR(at.x, expected.x, 1e-4);
    EXPECT_NEAR(at.y, expected.y, 1e-4);
    EXPECT_NEAR(at.z, expected.z, 1e-4);
}

// ---- runs that offer the rare creature instead ----

struct RareRunCase {
    const char* name;
    int narration;
    int stars;
};

class EncounterStarRareRunTest : public EncounterStarTest,
                                 public ::testing::WithParamInterface<RareRunCase> {};

TEST_P(EncounterStarRareRunTest, NoStarShowsWhileTheRareCreatureIsOffered) {
    const RareRunCase c = GetParam();
    // Saved before StartWithStars, because that helper starts the run straight away.
    store.SetInt(keys::kNarration, c.narration);
    StartWithStars(c.stars);
    ASSERT_TRUE(manager().rareCharacter());
    // The spotted window has not been closed, which does not matter here: the score is raised
    // directly and not through the player.
    ReachTheEncounter();
    Advance(1.0);
    EXPECT_TRUE(creatureObject().activeSelf());
    EXPECT_FALSE(starObject().activeSelf());
    // Goes ten points further, so a star that merely came late would be caught as well.
    for (int i = 0; i < 10; ++i) manager().IncreaseScore();
    run::fixture::Frames(engine(), 1);
    EXPECT_FALSE(starObject().activeSelf());
}

// Each case reaches the creature by a different route: a narration of 0 without stars, or five
// stars with a later narration.
INSTANTIATE_TEST_SUITE_P(EncounterRareRuns, EncounterStarRareRunTest,
                         ::testing::Values(RareRunCase{"FirstRunEver", 0, 0},
                                           RareRunCase{"FiveStars", 5, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EncounterStarTest, FiveStarsBringTheRareCreatureAndStartTheCountAgain) {
    store.SetInt(keys::kPurpleStar, 5);
    StartRun();

    EXPECT_TRUE(manager().spottedWindowPurpleStar->activeSelf());
    EXPECT_TRUE(manager().spottedWindow->activeSelf());
    EXPECT_TRUE(manager().rareCharacter());
    // The saved count goes back to 0 when the run starts, while the manager and its label keep
    // showing 5 for the rest of this run.
    EXPECT_EQ(store.GetInt(keys::kPurpleStar), 0);  // saved at once
    EXPECT_EQ(StarText(), "5 / 5");
    EXPECT_EQ(manager().purpleStarCount(), 5);
    EXPECT_FALSE(player().enabled());

    // The five-star window lies over the spotted window, so it closes first.
    ASSERT_TRUE(run::fixture::Press(engine(), "ClosePurpleStarWindow"));
    EXPECT_FALSE(manager().spottedWindowPurpleStar->activeSelf());
    EXPECT_TRUE(manager().spottedWindow->activeSelf());
    // Closing the first window must not release the player, since the spotted window is still
    // open; only closing both does.
    EXPECT_FALSE(player().enabled());
    ASSERT_TRUE(run::fixture::Press(engine(), "CloseSpottedWindow"));
    EXPECT_FALSE(manager().spottedWindow->activeSelf());
    EXPECT_TRUE(player().enabled());

    Advance(1.0);
    ReachTheEncounter();
    EXPECT_TRUE(creatureObject().activeSelf());
    EXPECT_EQ(StarText(), "5 / 5");

    core::GameObject& spike = engine().CreateObject("spike");
    spike.tag = tags::kDie;
    player().OnTriggerEnter(spike);
    // The label on the end screen agrees with the saved count, now 0, while the one shown during
    // the run still reads 5.
    EXPECT_EQ(manager().endGameStarText->text, "0 / 5");
    EXPECT_EQ(StarText(), "5 / 5");
}

}  // namespace
}  // namespace encounters
