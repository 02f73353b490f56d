// The house advertisements in the real game: the card, its countdown on real time while the game
// is paused, the close control, the reward, the two failures and the cards each rating sees.

#include "platform/house_ad_provider.hpp"

#include <gtest/gtest.h>

#include <set>

#include "scenes/services_parts.hpp"
#include "services/ad_manager.hpp"
#include "tests/run/run_fixture.hpp"

namespace {

using run::fixture::CountLog;
using run::fixture::Frames;
using run::fixture::Press;
using run::fixture::Shown;
using Level = core::Log::Level;

class HouseAd : public ::testing::Test {
  protected:
    // The managers come with the garden; a run from it with five stars saved spots a rare
    // creature, so a fall offers the revive.
    void Start(app::Settings settings = {}) {
        // The saved values go in before the game is built, so its start already finds them.
        store.SetInt(keys::kNarration, keys::narration::kDone);
        store.SetInt(keys::kPurpleStar, 5);
        game =
            std::make_unique<app::Game>(store, audio, 3, run::fixture::SharedGameData(), settings);
        game->Start(app::kHomeScene);
        run::fixture::Advance(engine(), 3);
        ASSERT_TRUE(Press(engine(), "StartGame"));
        run::fixture::Advance(engine(), 1);
        ASSERT_TRUE(Press(engine(), "ClosePurpleStarWindow"));
        Frames(engine(), 2);
        ASSERT_TRUE(Press(engine(), "CloseSpottedWindow"));
        Frames(engine(), 2);
    }
    // Ends the run by calling GameOver directly instead of steering into a fall, then waits for
    // the offer. It needs Start first, because manager() dereferences the ManagerGame found in the
    // running scene.
    void FallIntoTheReviveOffer() {
        manager().GameOver();
        run::fixture::Advance(engine(), 1);
        ASSERT_TRUE(Shown(engine(), "WatchAdToRevive"));
    }
    core::Engine& engine() { return game->engine(); }
    run::ManagerGame& manager() { return *engine().FindFirst<run::ManagerGame>(); }
    // Gives the text of the countdown label while it is shown and an empty string when there is
    // none, so a test can compare with "" to see that the countdown has gone.
    std::string Countdown() {
        for (core::Label* l : engine().ShownLabels())
            if (l->gameObject().name == "adCountdownText") return l->text;
        return "";
    }

    // The game is built from the store and the audio, so it is declared after them: members are
    // destroyed in reverse order and the game goes first.
    core::MemoryStore store;
    core::NullAudioBackend audio;
    std::unique_ptr<app::Game> game;
};

TEST_F(HouseAd, ARevivePaidByTheCardAfterItsCountdown) {
    // The player has coins to spend, so an unchanged count later on means that the pay button was
    // not reached.
    store.SetInt(keys::kCoinCount, 1000);
    Start();
    FallIntoTheReviveOffer();
    // Both are read before the card opens. The pace is needed because the card sets timeScale to
    // 0, and closing it has to bring back the run's own speed.
    const int coins = store.GetInt(keys::kCoinCount);
    const float pace = manager().gameSpeed();

    ASSERT_TRUE(Press(engine(), "WatchAdToRevive"));
    EXPECT_TRUE(game->houseAds().showing());
    EXPECT_EQ(engine().clock().timeScale, 0);
    EXPECT_EQ(Countdown(), "5");
    EXPECT_FALSE(Shown(engine(), "CloseAd"));

    // The offer underneath can't be pressed through the card.
    core::Vec2 pay;
    // The covered button is still looked up among the shown ones, and its centre is tapped as a
    // point on the screen, so it is the card's place on top that has to stop the tap.
    for (core::Button* b : engine().ShownButtons())
        if (b->name() == "PayToRevive") pay = b->Center();
    run::fixture::Tap(engine(), pay);
    EXPECT_EQ(store.GetInt(keys::kCoinCount), coins);

    // Five real seconds, though the game clock stands still.
    const double gameTime = engine().clock().time;
    Frames(engine(), 60);
    EXPECT_EQ(Countdown(), "4");
    // 60 + 237 = 297 counted frames still show 1 and no close control, and two more show the
    // control. That pins the end of the countdown to within two frames.
    Frames(engine(), 60 * 4 - 3);
    EXPECT_EQ(Countdown(), "1");
    EXPECT_FALSE(Shown(engine(), "CloseAd"));
    Frames(engine(), 2);
    EXPECT_TRUE(Shown(engine(), "CloseAd"));
    EXPECT_EQ(Countdown(), "");
    // An exact comparison of doubles works here: with timeScale at 0 the game clock does not
    // advance at all.
    EXPECT_EQ(engine().clock().time, gameTime);
    // The end of the countdown pays nothing yet; the revive comes with the press on CloseAd below.
    EXPECT_FALSE(manager().revived());

    ASSERT_TRUE(Press(engine(), "CloseAd"));
    EXPECT_TRUE(manager().revived());
    EXPECT_FLOAT_EQ(engine().clock().timeScale, pace);
    EXPECT_EQ(store.GetInt(keys::kCoinCount), coins);
    EXPECT_FALSE(game->houseAds().showing());
    // Exactly one of each event, so the reward can't be paid twice for one card.
    EXPECT_EQ(CountLog(engine(), "HandleRewardedAdRewarded event received for ", Level::Info), 1);
    EXPECT_EQ(CountLog(engine(), "HandleRewardedAdClosed event received", Level::Info), 1);
    Frames(engine(), 2);
    EXPECT_FALSE(Shown(engine(), "CloseAd"));
    // The next advertisement is ready, another card in turn.
    EXPECT_TRUE(services::AdManager::Instance()->loaded());
}

// Without a pointer: Space, Enter or a pad tap the centre, which closes the card once it may be.
TEST_F(HouseAd, TheBonusCardPaysFiveHundredCoinsAndATapAnywhereClosesIt) {
    Start();
    manager().GameOver();
    run::fixture::Advance(engine(), 1);
    // Read after GameOver, so that whatever the end of the run does to the coins is not counted in
    // the 500.
    const int coins = store.GetInt(keys::kCoinCount);
    manager().WatchAdToGetBonus();
    const core::Vec2 centre{core::kScreenWidth / 2, core::kScreenHeight / 2};
    // This tap comes before the countdown has ended and must leave the card open. The same tap
    // after 5 x 60 frames closes it.
    run::fixture::Tap(engine(), centre);
    EXPECT_TRUE(game->houseAds().showing());
    Frames(engine(), 5 * 60);
    run::fixture::Tap(engine(), centre);
    EXPECT_FALSE(game->houseAds().showing());
    EXPECT_EQ(store.GetInt(keys::kCoinCount), coins + 500);
}

TEST_F(HouseAd, ALoadThatFailsLeavesTheOfferOpen) {
    app::Settings settings;
    settings.houseAdFailToLoad = true;
    Start(settings);
    // The failure is already logged once Start returns: the advertisement is loaded ahead of time
    // and not when the player asks for it.
    EXPECT_EQ(CountLog(engine(),
                       "HandleRewardedAdFailedToLoad event received with message: the house "
                       "advertisement was set to fail to load",
                       Level::Info),
              1);
    FallIntoTheReviveOffer();
    ASSERT_TRUE(Press(engine(), "WatchAdToRevive"));
    // With nothing loaded, the press just logs this line and no card opens, so the offer stays for
    // the player to choose again.
    EXPECT_EQ(CountLog(engine(), "Not Ready", Level::Info), 1);
    EXPECT_FALSE(game->houseAds().showing());
    EXPECT_TRUE(Shown(engine(), "WatchAdToRevive"));
}

TEST_F(HouseAd, AShowThatFailsResumesTheGameWithoutAReward) {
    app::Settings settings;
    settings.houseAdFailToShow = true;
    Start(settings);
    FallIntoTheReviveOffer();
    const float pace = manager().gameSpeed();
    ASSERT_TRUE(Press(engine(), "WatchAdToRevive"));
    // Gives the failure a frame to come through before its effects are checked.
    Frames(engine(), 1);
    EXPECT_EQ(CountLog(engine(),
                       "HandleRewardedAdFailedToShow event received with message: the house "
                       "advertisement was set to fail to show",
                       Level::Info),
              1);
    EXPECT_FALSE(game->houseAds().showing());
    EXPECT_FALSE(manager().revived());
    EXPECT_FLOAT_EQ(engine().clock().timeScale, pace);
    EXPECT_TRUE(Shown(engine(), "WatchAdToRevive"));
}

// ---- the cards each rating sees ----

struct RatingCards {
    core::AdContentRating rating;
    std::set<std::string> cards;
};

// GoogleTest finds this by argument-dependent lookup and prints the rating's name for a case,
// where it would otherwise dump the struct's bytes.
void PrintTo(const RatingCards& c, std::ostream* os) {
    *os << core::AdContentRatingName(c.rating);
}

class HouseAdCards : public ::testing::TestWithParam<RatingCards> {};

TEST_P(HouseAdCards, OnlyCardsTheRatingAllowsTakingTurns) {
    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine(store, audio);
    platform::HouseAdProvider provider(engine,
                                       scenes::HouseAdCards(run::fixture::SharedGameData()));
    provider.SetMaxContentRating(GetParam().rating);
    std::set<std::string> seen;
    // Six advertisements are twice the largest set of three cards, so taking turns reaches each
    // allowed card at least once. The set drops the repeats.
    for (int i = 0; i < 6; ++i) {
        auto ad = provider.CreateRewardedAd("unit");
        ad->Load();
        // Load only asks for the card; the result is there after a Tick. The same holds for the
        // failure in the last test.
        provider.Tick(app::kFixedStep);
        ASSERT_TRUE(ad->IsLoaded());
        seen.insert(provider.cardName());
    }
    // Comparing whole sets catches both a card the rating forbids and an allowed one whose turn
    // never comes.
    EXPECT_EQ(seen, GetParam().cards);
}

INSTANTIATE_TEST_SUITE_P(
    Ratings, HouseAdCards,
    ::testing::Values(RatingCards{core::AdContentRating::General, {"garden", "catch"}},
                      RatingCards{core::AdContentRating::Teen, {"garden", "catch", "boulders"}},
                      RatingCards{core::AdContentRating::Mature, {"garden", "catch", "boulders"}}));

TEST(HouseAdProvider, NoCardForTheRatingIsAFailedLoad) {
    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine(store, audio);
    // The one card is rated Mature and no SetMaxContentRating call is made, so the provider's
    // starting limit has to be below Mature for this load to fail.
    platform::HouseAdProvider provider(
        engine, {{"late", core::AdContentRating::Mature, {"late", [](core::GameObject&) {}}}});
    auto ad = provider.CreateRewardedAd("unit");
    std::string failure;
    core::AdEvents events;
    events.failedToLoad = [&](const std::string& m) { failure = m; };
    // Subscribed before Load, so the failure has a listener whenever it arrives.
    ad->Subscribe(events);
    ad->Load();
    provider.Tick(app::kFixedStep);
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_EQ(failure, "no house advertisement fits the content rating");
}

}  // namespace
