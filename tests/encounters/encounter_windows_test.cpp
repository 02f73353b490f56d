// What the end of a run shows when a rare creature was on offer: the caught window, or the
// revive window that tells how near it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/save_keys.hpp"
#include "course/tags.hpp"
#include "encounters/rare_character.hpp"
#include "run/manager_game.hpp"
#include "tests/run/run_fixture.hpp"

namespace encounters {
namespace {

using run::fixture::kNoManager;
using run::fixture::RealRun;
using run::fixture::SharedGameData;

// Helpers that take a real run from its start to its end: start it with the creature on offer,
// raise the score, catch the creature if wanted, then fall. The tests then advance the clock and
// look at which window opened.
class EncounterWindowTest : public RealRun {
  protected:
    const common::CharacterInfo& info() { return SharedGameData().characters; }
    core::GameObject& creatureObject() { return manager().rareCharacterObj->gameObject(); }

    // The spotted windows are closed and the first pieces of the course are down.
    void StartFirstRun() {
        // A saved narration of 0 makes the run offer the creature. It has to be in the store
        // before StartRun, as the offer is decided when the run starts.
        store.SetInt(keys::kNarration, 0);
        StartRun();
        // A failed ASSERT leaves only this helper, not the test that called it, so the test's
        // later checks may fail as a consequence.
        ASSERT_TRUE(run::fixture::Press(engine(), "CloseSpottedWindow"));
        Advance(1.0);
    }
    void StartFiveStarRun() {
        // Five saved stars also bring the creature, with a second window lying over the spotted
        // one. That is why two windows are closed here, the upper one first.
        store.SetInt(keys::kPurpleStar, 5);
        StartRun();
        ASSERT_TRUE(run::fixture::Press(engine(), "ClosePurpleStarWindow"));
        ASSERT_TRUE(run::fixture::Press(engine(), "CloseSpottedWindow"));
        Advance(1.0);
    }
    // Goes up a point at a time through IncreaseScore, so whatever is tied to reaching a score
    // happens on the way. It never lowers the score; if the score is already there, just the one
    // frame runs.
    void ScoreTo(int score) {
        while (manager().score < score) manager().IncreaseScore();
        run::fixture::Frames(engine(), 1);
    }
    // The player, held still, put on the creature: the next physics step sees them touch.
    void Catch() {
        // The creature is on the course only from the encounter score on, so the score has to get
        // there before its position is of use.
        ScoreTo(manager().scoreForPurpleStar());
        manager().Pause();
        player().gameObject().SetPosition(creatureObject().position());
        run::fixture::Frames(engine(), 1);
        ASSERT_TRUE(manager().rareCharacterCaught);
    }
    // The player meets a spike.
    void Fall() {
        // The trigger is called directly, so the spike's position does not matter and no physics
        // step is needed; the player is already inactive when the call returns.
        core::GameObject& spike = engine().CreateObject("spike");
        spike.tag = tags::kDie;
        player().OnTriggerEnter(spike);
        ASSERT_FALSE(player().gameObject().activeSelf());
    }
    bool ResultsShown() {
        // Asks for activity in the hierarchy, not just the objects' own switches, so a results
        // screen under an inactive parent does not count as shown.
        return manager().gameOverScene->activeInHierarchy() &&
               manager().homeButton->activeInHierarchy();
    }
    // Gives the text of the first shown label with this name. The fallback is a text of its own,
    // so a hidden label cannot be mistaken for one that is shown but blank.
    std::string ShownLabel(const std::string& name) {
        for (core::Label* l : engine().ShownLabels())
            if (l->gameObject().name == name) return l->text;
        return "<not shown>";
    }
};

// ---- caught ----

TEST_F(EncounterWindowTest, ACaughtCreatureEndsTheRunInTheCaughtWindow) {
    StartFirstRun();
    Catch();
    Fall();
    // The window opens 0.9 seconds after the fall. Stopping one step short and then taking that
    // step checks that it comes neither early nor late.
    Advance(0.9 - Step());
    EXPECT_FALSE(manager().caughtWindow->activeSelf());
    Advance(Step());
    EXPECT_TRUE(manager().caughtWindow->activeSelf());
    EXPECT_FALSE(manager().reviveWindow->activeSelf());
    EXPECT_FALSE(ResultsShown());
    EXPECT_EQ(ShownLabel("caughtCharacterNameText"), info().characterNames[1] + " found!");
    // Spells the text out as well, so a change in the character data that alters the first
    // creature's name is noticed; the line above would follow such a change.
    EXPECT_EQ(ShownLabel("caughtCharacterNameText"), "Mochi found!");
    EXPECT_TRUE(run::fixture::Shown(engine(), "Restart"));
    EXPECT_TRUE(run::fixture::Shown(engine(), "GoHome"));
    EXPECT_FALSE(run::fixture::Shown(engine(), "PayToRevive"));

    ASSERT_TRUE(run::fixture::Press(engine(), "Restart"));
    EXPECT_EQ(manager().score, 0);
    EXPECT_FALSE(manager().caughtWindow->activeSelf());
    // The narration moved on: the new run offers the star, not the creature.
    EXPECT_FALSE(manager().rareCharacter());
}

TEST_F(EncounterWindowTest, TheCaughtWindowsHomeControlFadesOutToTheHomeScene) {
    StartFirstRun();
    Catch();
    Fall();
    Advance(1.0);
    // The place of the Restart button is noted now, because once the fade starts no button is
    // listed as shown.
    core::Vec2 restartAt;
    for (core::Button* b : engine().ShownButtons())
        if (b->name() == "Restart") restartAt = b->Center();
    ASSERT_TRUE(run::fixture::Press(engine(), "GoHome"));
    EXPECT_TRUE(manager().fade->activeSelf());

    // The fade is drawn over the window (the UI is drawn in creation order) ...
    auto* cover = manager().fade->Get<core::SpriteRenderer>();
    ASSERT_NE(cover, nullptr);
    std::vector<core::SpriteRenderer*> under;
    for (core::SpriteRenderer* s : engine().FindAll<core::SpriteRenderer>())
        if (s->gameObject().screenSpace() && s != cover) under.push_back(s);
    // Without this the loop below would pass on an empty list, having compared nothing.
    ASSERT_FALSE(under.empty());
    for (core::SpriteRenderer* s : under)
        EXPECT_LT(s->order(), cover->order()) << s->gameObject().name;
    // ... and while it fades no control takes a tap.
    EXPECT_TRUE(engine().ShownButtons().empty());
    // Taps a point on the screen, not a named control, so it reaches whatever still takes input
    // where Restart was.
    run::fixture::Tap(engine(), restartAt);
    EXPECT_TRUE(manager().fade->activeSelf()) << "a tap on Play again restarted the run";

    Advance(0.5 + Step());
    EXPECT_EQ(engine().sceneIndex(), app::kHomeScene);
}

// ---- spotted, not caught ----

// Short of the whole encounter score: a fall before the first point.
constexpr int kAllOfIt = 1000;

struct ReviveCase {
    const char* name;
    // True starts from a saved narration of 0, false from five saved stars. Both offer the
    // creature, but through different saved values.
    bool firstRun;
    int pointsShort;  // the encounter score minus the score at the fall; <= 0 once it showed
};

// The base is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class EncounterReviveWindowTest : public EncounterWindowTest,
                                  public ::testing::WithParamInterface<ReviveCase> {};

TEST_P(EncounterReviveWindowTest, TellsHowManyStepsAreLeftOrThatItWasAlmostThere) {
    const ReviveCase c = GetParam();
    if (c.firstRun) {
        StartFirstRun();
    } else {
        StartFiveStarRun();
    }
    const int target = manager().scoreForPurpleStar();
    const int index = manager().rareCharacterIndex();
    // With an encounter score of 20, being 2 short falls at 18, -4 falls at 24, and kAllOfIt would
    // give -980, which is raised to 0.
    const int score = std::max(0, target - c.pointsShort);
    ScoreTo(score);
    Fall();
    Advance(0.9 - Step());
    EXPECT_FALSE(manager().reviveWindow->activeSelf());
    Advance(Step());
    ASSERT_TRUE(manager().reviveWindow->activeSelf());
    EXPECT_FALSE(manager().caughtWindow->activeSelf());
    EXPECT_FALSE(ResultsShown());
    for (const char* control : {"PayToRevive", "WatchAdToRevive", "CancelRevive"})
        EXPECT_TRUE(run::fixture::Shown(engine(), control)) << control;

    // The expected count is target minus score, not pointsShort, because the two differ once the
    // score has been raised to 0.
    if (c.pointsShort > 0) {
        // Said in words, one step in the singular.
        EXPECT_EQ(ShownLabel("reviveStepCountText"),
                  c.pointsShort == 1 ? std::string("1 step to go")
                                     : std::to_string(target - score) + " steps to go");
        EXPECT_EQ(ShownLabel("reviveCharacterNameText"), info().characterNames[index]);
    } else {
        // At or past the encounter score there is no count to give: the step label is switched off
        // and the name label carries the message instead.
        EXPECT_FALSE(manager().reviveStepCountText->gameObject().activeSelf());
        EXPECT_EQ(ShownLabel("reviveStepCountText"), "<not shown>");
        EXPECT_EQ(ShownLabel("reviveCharacterNameText"), "Almost there!");
    }
    EXPECT_EQ(manager().reviveWindowCharacterImg->image, info().characterSprites[index]);
    EXPECT_EQ(manager().reviveWindowCharacterLeg->color, info().characterColors[index]);
    EXPECT_EQ(manager().reviveWindowCharacterLeg2->color, info().characterColors[index]);
}

// A shortfall of 0 stands for a fall right at the encounter score, the first one that gets the
// "almost there" wording.
INSTANTIATE_TEST_SUITE_P(EncounterFalls, EncounterReviveWindowTest,
                         ::testing::Values(ReviveCase{"FirstRunTwoShort", true, 2},
                                           ReviveCase{"FirstRunAtTheStart", true, kAllOfIt},
                                           ReviveCase{"FiveStarsOneShort", false, 1},
                                           ReviveCase{"FiveStarsAtTheStart", false, kAllOfIt},
                                           ReviveCase{"FirstRunOnTheHill", true, 0},
                                           ReviveCase{"FiveStarsPastIt", false, -4}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PriceCase {
    // Becomes part of the test's name, for which gtest accepts only letters, digits and
    // underscores and wants no duplicates.
    const char* name;
    int price;  // -1: never saved
    int coins;
    // True only when coins are fewer than the price; 20 coins against a price of 20 are enough.
    bool shortOfCoins;
};

class EncounterRevivePriceTest : public EncounterWindowTest,
                                 public ::testing::WithParamInterface<PriceCase> {};

TEST_P(EncounterRevivePriceTest, ThePriceTurnsRedWhenShortAndPayingRevivesOnlyWithEnough) {
    const PriceCase c = GetParam();
    // A price of -1 leaves the key unsaved, to cover a player who has never paid for a revival.
    if (c.price >= 0) store.SetInt(keys::kReviveAmount, c.price);
    store.SetInt(keys::kCoinCount, c.coins);
    StartFirstRun();
    // Taken before the fall, while the label still has its normal colour, since opening the window
    // may turn it red.
    const core::Color usual = manager().reviveAmountText->style.color;
    // An unsaved price counts as 0, so the first revival costs nothing and the label reads "0
    // coins".
    const int price = std::max(c.price, 0);
    Fall();
    Advance(1.0);
    ASSERT_TRUE(manager().reviveWindow->activeSelf());
    EXPECT_EQ(ShownLabel("reviveAmountText"), std::to_string(price) + " coins");
    EXPECT_EQ(manager().reviveAmountText->style.color, c.shortOfCoins ? core::colors::Red : usual);

    ASSERT_TRUE(run::fixture::Press(engine(), "PayToRevive"));
    if (c.shortOfCoins) {
        // With too few coins the press changes nothing: the window stays open, the coins are kept
        // and the player remains down.
        EXPECT_FALSE(manager().revived());
        EXPECT_TRUE(manager().reviveWindow->activeSelf());
        EXPECT_EQ(store.GetInt(keys::kCoinCount), c.coins);
        EXPECT_FALSE(player().gameObject().activeSelf());
    } else {
        EXPECT_TRUE(manager().revived());
        EXPECT_FALSE(manager().reviveWindow->activeSelf());
        EXPECT_EQ(store.GetInt(keys::kCoinCount), c.coins - price);
        // Each paid revival raises the saved price by 20 until it is 300: 0 becomes 20, 20 becomes
        // 40, and 300 stays. The coins drop by the old price, so 1000 coins at 300 leave 700.
        EXPECT_EQ(store.GetInt(keys::kReviveAmount), price < 300 ? price + 20 : price);
        EXPECT_TRUE(player().gameObject().activeSelf());
        EXPECT_NEAR(player().gameObject().position().x, 0, 0.01);  // walking again
    }
}

INSTANTIATE_TEST_SUITE_P(EncounterPrices, EncounterRevivePriceTest,
                         ::testing::Values(PriceCase{"NeverPaid", -1, 0, false},
                                           PriceCase{"OneCoinShort", 20, 19, true},
                                           PriceCase{"JustEnough", 20, 20, false},
                                           PriceCase{"NoCoinsAtAll", 300, 0, true},
                                           PriceCase{"TopPrice", 300, 1000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EncounterWindowTest, WatchingAnAdToReviveSaysSoAndClosesIntoTheResults) {
    StartFirstRun();
    Fall();
    Advance(1.0);
    ASSERT_TRUE(manager().reviveWindow->activeSelf());
    // The log may already hold this warning, so the test compares counts before and after the
    // press.
    int warnings = run::fixture::CountLog(engine(), kNoManager);
    ASSERT_TRUE(run::fixture::Press(engine(), "WatchAdToRevive"));
    EXPECT_EQ(run::fixture::CountLog(engine(), kNoManager), warnings + 1);
    EXPECT_FALSE(manager().reviveWindow->activeSelf());
    EXPECT_TRUE(ResultsShown());
    // Choosing the ad does not bring the player back; the run goes on to its results as a finished
    // one.
    EXPECT_FALSE(manager().revived());
    EXPECT_FALSE(player().gameObject().activeSelf());
}

// A fall before the creature shows leaves the steps meter up; the screens of the end of the run
// must lie over it. Screen-space pictures and labels draw in the order they were made.
TEST_F(EncounterWindowTest, TheEndOfRunScreensCoverTheStepsMeter) {
    StartFirstRun();
    Fall();
    Advance(1.0);
    ASSERT_TRUE(manager().reviveWindow->activeSelf());
    // The order matters only while the meter is really up, so the test first makes sure that it
    // is.
    ASSERT_TRUE(manager().meter->activeInHierarchy());
    const core::SpriteRenderer* meter = manager().meter->Get<core::SpriteRenderer>();
    ASSERT_NE(meter, nullptr);
    // Draw orders are compared with the first picture found in each screen, and the meter's label
    // is checked apart from its picture, since each has an order of its own.
    for (core::GameObject* screen : {manager().reviveWindow.get(), manager().gameOverScene.get()}) {
        const core::SpriteRenderer* first = screen->GetInChildren<core::SpriteRenderer>();
        ASSERT_NE(first, nullptr) << screen->name;
        EXPECT_LT(meter->order(), first->order()) << screen->name;
        EXPECT_LT(manager().meterText->order(), first->order()) << screen->name;
    }
}

}  // namespace
}  // namespace encounters
