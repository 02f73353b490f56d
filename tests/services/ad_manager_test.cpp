// The rewarded-ad manager over a fake service: the rating by age, the single instance, and what
// each advertisement's events grant, in any order.

#include "services/ad_manager.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "tests/services/services_fixture.hpp"

namespace services::testing {
namespace {

using run::fixture::CountLog;
using Level = core::Log::Level;

// ---- the content rating ----

struct AgeCase {
    // With no value the age key is never written to the store, so a player who gave no age is a
    // separate case from age 0.
    std::optional<int> age;
    core::AdContentRating rating;
    const char* line;
};

void PrintTo(const AgeCase& c, std::ostream* os) {
    *os << (c.age ? std::to_string(*c.age) : "no age");
}

class AdRatingByAge : public ServicesRun, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(AdRatingByAge, ChoosesTheRatingAndSaysSo) {
    // The age has to be stored before Start, which loads the scene that adds the managers and runs
    // its first frame; the checks below expect the rating to be chosen by then.
    if (GetParam().age) store.SetInt(keys::kAge, *GetParam().age);
    Start();
    // The fake's rating begins as Mature, so the adult cases would match even without a call. This
    // flag shows that one was made.
    EXPECT_TRUE(ads.ratingSet);
    EXPECT_EQ(ads.rating, GetParam().rating);
    EXPECT_EQ(CountLog(*engine, GetParam().line, Level::Info), 1);
    // Then the networks are up and the first advertisement is on its way.
    EXPECT_EQ(ads.gameId, "game-id");
    // The fake begins with testMode true, so false can only have been passed in by the start-up.
    EXPECT_FALSE(ads.testMode);
    EXPECT_EQ(ads.initialized, 1);
    // currentAd() takes the last element of this list, which is undefined on an empty one, so the
    // test stops here if no advertisement was created.
    ASSERT_EQ(ads.ads.size(), 1u);
    EXPECT_EQ(currentAd().adUnitId, "unit-id");
    EXPECT_EQ(currentAd().loads, 1);
}

// The ages sit on both sides of each boundary: 12 is General and 13 is Teen, 17 is Teen and 18 is
// Mature. A missing age gets General, just as 0 does.
INSTANTIATE_TEST_SUITE_P(
    Ages, AdRatingByAge,
    ::testing::Values(AgeCase{std::nullopt, core::AdContentRating::General,
                              "Serving ads for children"},
                      AgeCase{0, core::AdContentRating::General, "Serving ads for children"},
                      AgeCase{12, core::AdContentRating::General, "Serving ads for children"},
                      AgeCase{13, core::AdContentRating::Teen, "Serving ads for Teen"},
                      AgeCase{17, core::AdContentRating::Teen, "Serving ads for Teen"},
                      AgeCase{18, core::AdContentRating::Mature, "Serving ads for Adults"},
                      AgeCase{60, core::AdContentRating::Mature, "Serving ads for Adults"}));

// ---- one instance ----

TEST_F(ServicesRun, ASecondManagerDestroysItselfAndTheFirstKeepsServing) {
    Start();
    AdManager* first = AdManager::Instance();
    GoogleServicesManager* firstBoards = GoogleServicesManager::Instance();
    ASSERT_NE(first, nullptr);
    // Home again: the scene brings a new pair.
    engine->LoadScene(0);
    run::fixture::Frames(*engine, 2);
    EXPECT_EQ(AdManager::Instance(), first);
    EXPECT_EQ(GoogleServicesManager::Instance(), firstBoards);
    // The second pair has to be gone from the engine too; comparing Instance() alone would miss a
    // duplicate that still lives in the scene.
    EXPECT_EQ(engine->FindAll<AdManager>().size(), 1u);
    EXPECT_EQ(engine->FindAll<GoogleServicesManager>().size(), 1u);
    // The start-up ran once for the app: one rating line, one request.
    EXPECT_EQ(CountLog(*engine, "Serving ads for children", Level::Info), 1);
    EXPECT_EQ(ads.ads.size(), 1u);
    // And it serves the new run.
    Raise(currentAd(), AdEvent::Loaded);
    // manager() looks the run up anew on each call, so this reaches the reloaded scene's
    // ManagerGame, while currentAd() is still the advertisement requested at the first start-up.
    manager().WatchAdToGetBonus();
    EXPECT_EQ(currentAd().shows, 1);
    // The surviving manager has to point at the new run, since the one it first served went away
    // with its scene.
    EXPECT_EQ(first->gameManager.get(), &manager());
}

TEST_F(ServicesRun, TheManagersOutliveTheSceneThatMadeThem) {
    Start();
    AdManager* first = AdManager::Instance();
    // Scene 1 is built without AddServiceManagers, so an instance found afterwards can only be the
    // one that scene 0 made.
    engine->LoadScene(1);
    run::fixture::Frames(*engine, 2);
    EXPECT_EQ(AdManager::Instance(), first);
    EXPECT_NE(GoogleServicesManager::Instance(), nullptr);
}

// ---- showing and granting ----

TEST_F(ServicesRun, NotReadyAsksAgainAndLeavesTheWindowOpen) {
    Start();
    // Start leaves an advertisement requested but raises no Loaded event, so IsLoaded() is still
    // false when the revive is asked for.
    manager().WatchAdToRevive();
    EXPECT_EQ(CountLog(*engine, "Not Ready", Level::Info), 1);
    EXPECT_EQ(ads.ads.size(), 2u);
    // The old handle's destructor sets this flag. The record stays readable because the fake's
    // list shares ownership of it.
    EXPECT_TRUE(ads.ads[0]->destroyed);
    EXPECT_EQ(currentAd().loads, 1);
    EXPECT_FALSE(manager().revived());
}

struct GrantCase {
    // Becomes the suffix of the gtest name, so it has to be unique in the suite and made of
    // letters, digits and underscores only.
    const char* name;
    bool toRevive;
    // Raised in this order, and only after the advertisement has been shown.
    std::vector<AdEvent> events;
    bool granted;
};

void PrintTo(const GrantCase& c, std::ostream* os) {
    *os << c.name;
}

class AdEventsGrant : public ServicesRun, public ::testing::WithParamInterface<GrantCase> {};

// Whatever order the events of one advertisement come in, and however often, it grants at
// most once, and the game is running again at the end.
TEST_P(AdEventsGrant, AtMostOnceAndTheGameResumes) {
    const GrantCase& c = GetParam();
    Start();
    // The run's own speed is taken before the show, so the check at the end asks for a return to
    // that speed and not to an assumed 1.
    const float pace = engine->clock().timeScale;
    const int before = coins();
    Raise(currentAd(), AdEvent::Loaded);
    if (c.toRevive)
        manager().WatchAdToRevive();
    else
        manager().WatchAdToGetBonus();
    ASSERT_EQ(currentAd().shows, 1);
    // The reference is kept because a replacement may be requested during the events, and
    // currentAd() would then name the new advertisement. Growing the list doesn't move the record,
    // which is held through a shared_ptr.
    FakeAd& shown = currentAd();
    for (AdEvent e : c.events) Raise(shown, e);

    // A revive is read as a flag, 0 or 1. A bonus is counted in steps of 500 coins, so a reward
    // paid twice gives 1000 / 500 = 2 and fails.
    int grants = c.toRevive ? (manager().revived() ? 1 : 0) : (coins() - before) / 500;
    EXPECT_EQ(grants, c.granted ? 1 : 0);
    if (!c.toRevive) {
        // The division above rounds down: 520 coins would still count as one grant, and only the
        // remainder of 20 shows the stray amount.
        EXPECT_EQ((coins() - before) % 500, 0);
    }
    // This matters most for the orders where Opening comes after Closed or FailedToShow: a late
    // opening must not leave the game paused with nothing left to resume it.
    EXPECT_FLOAT_EQ(engine->clock().timeScale, pace);
    EXPECT_TRUE(manager().bgm->activeSelf());
    // A fresh advertisement is on its way after any show that finished.
    EXPECT_FALSE(AdManager::Instance()->showing());
}

// A reward that comes after Closed still counts, since the two events may arrive either way round.
// A reward after FailedToShow doesn't, because the advertisement was never seen. Closing with no
// reward at all grants nothing but still has to resume the game.
INSTANTIATE_TEST_SUITE_P(
    Orders, AdEventsGrant,
    ::testing::Values(
        GrantCase{"ReviveRewardThenClose",
                  true,
                  {AdEvent::Opening, AdEvent::Reward, AdEvent::Closed},
                  true},
        GrantCase{"ReviveCloseThenReward",
                  true,
                  {AdEvent::Opening, AdEvent::Closed, AdEvent::Reward},
                  true},
        GrantCase{"BonusRewardThenClose",
                  false,
                  {AdEvent::Opening, AdEvent::Reward, AdEvent::Closed},
                  true},
        GrantCase{"BonusCloseThenReward",
                  false,
                  {AdEvent::Opening, AdEvent::Closed, AdEvent::Reward},
                  true},
        GrantCase{"RewardBeforeOpening",
                  false,
                  {AdEvent::Reward, AdEvent::Opening, AdEvent::Closed},
                  true},
        GrantCase{"OpeningLast", false, {AdEvent::Reward, AdEvent::Closed, AdEvent::Opening}, true},
        GrantCase{"CloseBeforeOpening",
                  false,
                  {AdEvent::Closed, AdEvent::Opening, AdEvent::Reward},
                  true},
        GrantCase{"TwoRewards",
                  false,
                  {AdEvent::Opening, AdEvent::Reward, AdEvent::Reward, AdEvent::Closed},
                  true},
        GrantCase{"RewardsAroundTheClose",
                  true,
                  {AdEvent::Opening, AdEvent::Reward, AdEvent::Closed, AdEvent::Reward},
                  true},
        GrantCase{"ClosedTwice",
                  false,
                  {AdEvent::Opening, AdEvent::Closed, AdEvent::Closed, AdEvent::Reward},
                  true},
        GrantCase{"ClosedWithoutReward", true, {AdEvent::Opening, AdEvent::Closed}, false},
        GrantCase{"ClosedWithoutRewardBonus", false, {AdEvent::Opening, AdEvent::Closed}, false},
        GrantCase{"FailedToShow", true, {AdEvent::Opening, AdEvent::FailedToShow}, false},
        GrantCase{"FailedToShowThenReward",
                  false,
                  {AdEvent::Opening, AdEvent::FailedToShow, AdEvent::Reward},
                  false},
        GrantCase{
            "FailedToShowBeforeOpening", true, {AdEvent::FailedToShow, AdEvent::Opening}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServicesRun, TheGameIsPausedWhileTheAdvertisementShows) {
    Start();
    Raise(currentAd(), AdEvent::Loaded);
    manager().WatchAdToGetBonus();
    Raise(currentAd(), AdEvent::Opening);
    // The pause begins with the Opening event raised above, and no closing event follows, so the
    // test sees the state in the middle of a show.
    EXPECT_EQ(engine->clock().timeScale, 0);
    EXPECT_FALSE(manager().bgm->activeSelf());
    EXPECT_TRUE(AdManager::Instance()->showing());
    EXPECT_EQ(CountLog(*engine, "HandleRewardedAdOpening event received", Level::Info), 1);
}

TEST_F(ServicesRun, EachEventLogsItsLine) {
    Start();
    Raise(currentAd(), AdEvent::FailedToLoad);
    EXPECT_EQ(CountLog(*engine, "HandleRewardedAdFailedToLoad event received with message: no fill",
                       Level::Info),
              1);
    // A failed load makes no new request by itself.
    EXPECT_EQ(ads.ads.size(), 1u);
    // The same advertisement can still load after its failure, and the revive below needs it
    // loaded to be shown.
    Raise(currentAd(), AdEvent::Loaded);
    manager().WatchAdToRevive();
    Raise(currentAd(), AdEvent::FailedToShow);
    Raise(currentAd(), AdEvent::Reward);
    for (const char* line :
         {"HandleRewardedAdLoaded event received",
          "HandleRewardedAdFailedToShow event received with message: screen busy",
          "HandleRewardedAdRewarded event received for "})
        EXPECT_EQ(CountLog(*engine, line, Level::Info), 1) << line;
}

// The reward arriving after its run was left grants nothing and breaks nothing.
TEST_F(ServicesRun, ARewardForARunThatIsGoneIsDropped) {
    Start();
    Raise(currentAd(), AdEvent::Loaded);
    manager().WatchAdToGetBonus();
    // Held across the scene change so that the late events go to the advertisement that was shown
    // for the old run.
    FakeAd& shown = currentAd();
    Raise(shown, AdEvent::Opening);
    engine->LoadScene(1);
    run::fixture::Frames(*engine, 1);
    // Read after the scene change, so the comparison covers only what the two late events do.
    const int before = coins();
    Raise(shown, AdEvent::Reward);
    Raise(shown, AdEvent::Closed);
    EXPECT_EQ(coins(), before);
    // Scene 1 builds a run of its own, but the manager isn't pointed at it here; its link to the
    // old run reads as null once that run is gone.
    EXPECT_EQ(AdManager::Instance()->gameManager.get(), nullptr);
}

}  // namespace
}  // namespace services::testing
