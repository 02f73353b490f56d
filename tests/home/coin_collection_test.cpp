// Coin indicators on creatures and turtles, and collecting them by a tap.

#include <gtest/gtest.h>

#include <ostream>

#include "core/ui_focus.hpp"
#include "tests/home/home_fixture.hpp"

namespace home {
namespace {

using fixture::Frames;
using fixture::Press;
using fixture::RealHome;
using fixture::Shown;

// Runs the real home scene on an in-memory save to check how waiting coins become indicators and
// how collecting one pays out. The tests write ownership, the last feeding and the waiting counts
// before StartHome, because the scene hangs its indicators from them as it starts. A tap or key
// press then goes through the engine's input, and the result is read from the store, the labels
// and the indicator objects. The store changes at the tap while the label and the indicator follow
// later, so several tests look at both moments.
struct IndicatorCase {
    int creatureCoins, turtleCoins;
    std::vector<int> turtlesOwned;
    std::vector<int> creaturesWith, turtlesWith;
    friend std::ostream& operator<<(std::ostream& o, const IndicatorCase& c) {
        return o << c.creatureCoins << " creature and " << c.turtleCoins << " turtle coins";
    }
};

class Indicators : public RealHome, public ::testing::WithParamInterface<IndicatorCase> {};

TEST_P(Indicators, GoOnTheFirstOwnedWithoutOne) {
    const IndicatorCase& c = GetParam();
    Own({0, 1, 2, 3, 4});
    for (int t : c.turtlesOwned) store.SetInt(keys::Turtle(t), 1);
    // A feeding at this very moment keeps the feeder from handing out a period's coins, which
    // would change the counts set below.
    FedSecondsAgo(0);
    store.SetInt(keys::kCharacterToCollect, c.creatureCoins);
    store.SetInt(keys::kTurtleToCollect, c.turtleCoins);
    StartHome();
    EXPECT_EQ(CreaturesWithCoins(), c.creaturesWith);
    EXPECT_EQ(TurtlesWithCoins(), c.turtlesWith);
    // Hanging indicators spends nothing: with 9 waiting and five creatures, five indicators appear
    // and the count stays 9.
    EXPECT_EQ(store.GetInt(keys::kCharacterToCollect), c.creatureCoins) << "counts are kept";
}

// The cases cover a count below, at zero, negative, and above the number of owners. The last owns
// turtle 3 alone, so the coin must go to index 3 and not to slot 0.
INSTANTIATE_TEST_SUITE_P(Counts, Indicators,
                         ::testing::Values(IndicatorCase{3, 0, {}, {0, 1, 2}, {}},
                                           IndicatorCase{0, 0, {1}, {}, {}},
                                           IndicatorCase{-2, 0, {}, {}, {}},
                                           IndicatorCase{9, 9, {1, 4}, {0, 1, 2, 3, 4}, {1, 4}},
                                           IndicatorCase{0, 1, {3}, {}, {3}}));

TEST_F(RealHome, ACreatureThatHasACoinDoesNotUseUpTheCount) {
    Own({0, 1, 2, 3, 4});
    FedSecondsAgo(0);
    store.SetInt(keys::kCharacterToCollect, 2);
    StartHome();
    ASSERT_EQ(CreaturesWithCoins(), (std::vector<int>{0, 1}));
    store.SetInt(keys::kCharacterToCollect, 3);
    // Creatures 0 and 1 are passed over, so the count of 3 goes to 2, 3 and 4. Were holders
    // counted against it, just creature 2 would gain one.
    manager().setupCoinCollectIndicator();
    EXPECT_EQ(CreaturesWithCoins(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(RealHome, TappingACoinPaysOnceAndTheIndicatorGoes) {
    Own({0, 1});
    store.SetInt(keys::Turtle(0), 1);
    store.SetInt(keys::kCoinCount, 10);
    FedSecondsAgo(0);
    store.SetInt(keys::kCharacterToCollect, 2);
    store.SetInt(keys::kTurtleToCollect, 1);
    StartHome();
    Frames(engine(), 1);
    // A copy of the reference, so the end of the test can tell that the object itself is gone and
    // not just that the creature let go of it.
    core::Ref<core::GameObject> indicator = manager().characters[1]->toCollect;
    core::Vec3 at = CoinOn(indicator).position();
    TapWorld(at);
    EXPECT_EQ(store.GetInt(keys::kCharacterToCollect), 1);
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 60);
    EXPECT_EQ(manager().coinCountText->text, "10") << "the label waits for the coin to arrive";
    TapWorld(at);  // the same coin again, straight away
    // The indicator is still there for a while after its tap, so a second tap must find it spent;
    // paying again would leave 0 waiting and 110 in the purse.
    EXPECT_EQ(store.GetInt(keys::kCharacterToCollect), 1);
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 60);
    Advance(0.3);
    EXPECT_EQ(manager().coinCountText->text, "60");
    Advance(1.55);
    EXPECT_FALSE(indicator) << "gone 1.8 s after the tap";
    EXPECT_FALSE(manager().characters[1]->toCollect);

    TapWorld(CoinOn(manager().turtles[0]->toCollect).position());
    // 60 from before plus 300.
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 360) << "a turtle's coin is worth 300";
    EXPECT_EQ(store.GetInt(keys::kTurtleToCollect), 0);
}

TEST_F(RealHome, LeavingRightAfterTheTapLosesNothing) {
    Own({0});
    FedSecondsAgo(0);
    store.SetInt(keys::kCharacterToCollect, 1);
    StartHome();
    Frames(engine(), 1);
    TapWorld(CoinOn(manager().characters[0]->toCollect).position());
    ASSERT_TRUE(Press(engine(), "StartGame"));
    // Long enough to reach the run scene but far short of the 1.8 s an indicator takes to go, so
    // the payment can't depend on that animation finishing.
    Advance(0.5);
    ASSERT_EQ(engine().sceneIndex(), app::kRunScene);
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 50);
    EXPECT_EQ(store.GetInt(keys::kCharacterToCollect), 0);
}

// The total stops at the largest a save holds rather than wrap to a negative one.
TEST_F(RealHome, ACoinOnAFullPurseStopsAtTheLargestTotal) {
    Own({0});
    store.SetInt(keys::Turtle(0), 1);
    store.SetInt(keys::kCoinCount, 2'147'483'600);
    FedSecondsAgo(0);
    store.SetInt(keys::kCharacterToCollect, 1);
    store.SetInt(keys::kTurtleToCollect, 1);
    StartHome();
    Frames(engine(), 1);
    TapWorld(CoinOn(manager().characters[0]->toCollect).position());
    // 2,147,483,600 + 50 would be 3 past the largest 32-bit int.
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 2'147'483'647);
    TapWorld(CoinOn(manager().turtles[0]->toCollect).position());
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 2'147'483'647);
    // The coin is used up even though the full purse gained nothing from it.
    EXPECT_EQ(store.GetInt(keys::kTurtleToCollect), 0);
}

TEST_F(RealHome, TappingACreatureShowsItsInfo) {
    Own({0, 3});
    store.SetInt(keys::Character(3), 7);
    FedSecondsAgo(0);
    StartHome();
    Frames(engine(), 1);
    // The list holds the owned creatures in order, so slot 1 is creature 3 here.
    CharacterMovement& c = *manager().characters[1];
    core::GameObject& body = *c.gameObject().child(GardenCreatureLayout::kBody);
    // Aims at the height of the collider's offset, turned from body space into world space, rather
    // than at the body's origin.
    TapWorld(body.TransformPoint({0, body.Get<core::Collider>()->offset().y, 0}));
    Advance(0.12);
    ASSERT_TRUE(manager().infoBox->activeSelf());
    EXPECT_EQ(manager().infoName->text,
              run::fixture::SharedGameData().characters.characterNames[3]);
    EXPECT_EQ(manager().infoLevel->text, "Lvl 3");
    // Level 3 starts at experience 5, so 7 is 2 steps into a level of 5.
    EXPECT_FLOAT_EQ(manager().infoExpBar->localScale().x, 2.0f / 5);
    Tap({270, 150});  // the sky: closes it
    EXPECT_FALSE(manager().infoBox->activeSelf());
}

// Keys alone: the focus reaches the offered coins and the creatures, and pressing one is the
// tap on it.
TEST_F(RealHome, TheKeyboardCollectsACoinAndOpensACreaturesInfo) {
    Own({0, 3});
    FedSecondsAgo(0);
    store.SetInt(keys::kCharacterToCollect, 2);
    store.SetInt(keys::kCoinCount, 10);
    StartHome();
    Advance(3);  // the intro has come down
    // Looks at the focused button before moving on, so one already in focus is not passed over.
    // The limit of 40 makes a missing button fail the assertion instead of looping forever.
    auto focusOn = [&](const std::string& name) {
        for (int i = 0; i < 40; ++i) {
            core::Button* b = engine().focus().Focused();
            if (b && b->name() == name) return true;
            core::PlatformInput tab;
            tab.keys = {core::UiKey::Next};
            engine().Frame(app::kFixedStep, tab);
        }
        return false;
    };
    auto confirm = [&] {
        core::PlatformInput enter;
        enter.keys = {core::UiKey::Confirm};
        engine().Frame(app::kFixedStep, enter);
    };
    ASSERT_TRUE(focusOn("CollectCoin"));
    confirm();
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 60);
    EXPECT_EQ(store.GetInt(keys::kCharacterToCollect), 1);
    // Both coins share this name, so a collected one must leave the focus order; pressing it again
    // would leave the purse at 60.
    ASSERT_TRUE(focusOn("CollectCoin")) << "the other coin is still offered";
    confirm();
    EXPECT_EQ(store.GetInt(keys::kCoinCount), 110);

    ASSERT_TRUE(focusOn("ShowCharacterInfo"));
    confirm();
    Advance(0.12);
    EXPECT_TRUE(manager().infoBox->activeSelf());
}

}  // namespace
}  // namespace home
