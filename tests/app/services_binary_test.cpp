// The services from outside the game: a revive paid by the house advertisement, the leaderboard
// screen after a new best, and a settings file that can't be used.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "tests/app/game_process.hpp"

namespace {

using nlohmann::json;
using testing_support::ClimbUntilTheFall;
using testing_support::Has;
using testing_support::LiveGame;
using testing_support::RunGame;
using testing_support::ScratchConfig;
using testing_support::TempDir;

// A player past the tutorial, with the given purple stars saved.
void PastTheTutorial(const TempDir& dir, int purpleStars) {
    auto opened = core::SqliteStore::Open(dir.path);
    ASSERT_TRUE(opened.store) << opened.error;
    opened.store->SetInt(keys::kNarration, keys::narration::kDone);
    opened.store->SetInt(keys::kAge, 8);
    opened.store->SetInt(keys::kPurpleStar, purpleStars);
}

// The garden makes the managers; Play takes the player into a run.
void FromTheGardenIntoARun(LiveGame& game) {
    game.Send("press StartGame");
    game.Send("wait 1");
}

// Five stars saved bring a rare creature to the run, so its fall offers the revive.
TEST(ServicesBinaryTest, ARevivePaidByTheHouseAdvertisement) {
    TempDir dir;
    ScratchConfig config(dir);
    PastTheTutorial(dir, 5);
    LiveGame game({"--headless", "--script", "-", "--save-dir", dir.path, "--seed", "3"});
    game.Send("wait 3");
    json start = game.Dump();
    ASSERT_TRUE(start.contains("ad")) << start.dump();
    EXPECT_TRUE(start["ad"]["loaded"].get<bool>());
    EXPECT_EQ(start["ad"]["rating"], "general");
    EXPECT_TRUE(Has(start["log"], "Serving ads for children"));
    FromTheGardenIntoARun(game);
    game.Send("press ClosePurpleStarWindow");
    game.Send("frames 5");
    game.Send("press CloseSpottedWindow");
    game.Send("frames 60");

    json fall = ClimbUntilTheFall(game);
    ASSERT_FALSE(fall["run"]["player"]["active"].get<bool>());
    game.Send("wait 2");
    json offer = game.Dump();
    ASSERT_TRUE(Has(offer["controls"], "WatchAdToRevive")) << offer["controls"].dump();
    const int coins = offer["store"].value(keys::kCoinCount, 0);

    game.Send("press WatchAdToRevive");
    game.Send("frames 1");
    json showing = game.Dump();
    EXPECT_TRUE(showing["ad"]["showing"].get<bool>());
    EXPECT_EQ(showing["timeScale"], 0);
    EXPECT_EQ(showing["labels"]["adCountdownText"], "5");
    // The card covers the offer: nothing underneath is listed or pressable.
    EXPECT_TRUE(showing["controls"].empty()) << showing["controls"].dump();

    game.Send("wait 4.9");
    json almost = game.Dump();
    EXPECT_FALSE(Has(almost["controls"], "CloseAd"));
    EXPECT_FALSE(almost["run"]["revived"].get<bool>());
    game.Send("wait 0.2");
    json done = game.Dump();
    ASSERT_TRUE(Has(done["controls"], "CloseAd")) << done["controls"].dump();

    game.Send("press CloseAd");
    game.Send("frames 2");
    json after = game.Dump();
    EXPECT_TRUE(after["run"]["revived"].get<bool>());
    EXPECT_TRUE(after["run"]["player"]["active"].get<bool>());
    EXPECT_FALSE(after["ad"]["showing"].get<bool>());
    EXPECT_GT(after["timeScale"].get<double>(), 1.1);
    EXPECT_EQ(after["store"].value(keys::kCoinCount, 0), coins);
    EXPECT_TRUE(Has(after["log"], "HandleRewardedAdRewarded event received for "));
    EXPECT_TRUE(after["ad"]["loaded"].get<bool>());
    // The run goes on: the creature climbs again.
    game.Send("wait 1.5");
    game.Send("tap");
    game.Send("frames 30");
    json climbing = game.Dump();
    EXPECT_GT(climbing["run"]["score"].get<int>(), fall["run"]["score"].get<int>());
}

TEST(ServicesBinaryTest, TheLeaderboardScreenShowsTheNewBestAndCloses) {
    TempDir dir;
    ScratchConfig config(dir);
    PastTheTutorial(dir, 0);
    LiveGame game({"--headless", "--script", "-", "--save-dir", dir.path, "--seed", "11"});
    game.Send("wait 3");
    FromTheGardenIntoARun(game);
    game.Send("frames 90");
    json fall = ClimbUntilTheFall(game);
    const int score = fall["run"]["score"];
    ASSERT_GT(score, 0);
    game.Send("wait 3");
    game.Send("press OpenLeaderboard");
    game.Send("frames 1");
    json open = game.Dump();
    ASSERT_TRUE(open["leaderboard"]["showing"].get<bool>()) << open.dump();
    EXPECT_TRUE(open["leaderboard"]["signedIn"].get<bool>());
    const json& best = open["leaderboard"]["boards"][0];
    EXPECT_EQ(best["title"], "Best climbs");
    ASSERT_EQ(best["entries"].size(), 1u);
    EXPECT_EQ(best["entries"][0]["score"], score);
    EXPECT_EQ(open["labels"]["board0Score0"], std::to_string(score));
    EXPECT_EQ(open["labels"]["board0Date0"], best["entries"][0]["date"]);
    // The climb just played set the best: it can be watched again.
    EXPECT_EQ(open["controls"], json::array({"CloseLeaderboard", "WatchBestClimb"}));

    game.Send("press CloseLeaderboard");
    game.Send("frames 1");
    json closed = game.Dump();
    EXPECT_FALSE(closed["leaderboard"]["showing"].get<bool>());
    EXPECT_TRUE(Has(closed["controls"], "Restart"));
    EXPECT_FALSE(closed["labels"].contains("board0Score0"));

    // A tap anywhere (Space, Enter, a pad's A) closes it too.
    game.Send("press OpenLeaderboard");
    game.Send("tap");
    EXPECT_FALSE(game.Dump()["leaderboard"]["showing"].get<bool>());
}

TEST(ServicesBinaryTest, ASettingsFileThatCantBeUsedIsOneWarning) {
    TempDir dir;
    ScratchConfig config(dir, R"({"houseAdFailToLoad": true, "sound": "loud"})");
    auto o = RunGame({"--headless", "--script", "-", "--save-dir", dir.path, "--scene", "home"},
                     "frames 3\ndump\n", dir);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::string expected = "warning: " + (dir / "config/tumblet/settings.json") +
                                 ": \"sound\" should be true or false; using the default true\n";
    EXPECT_NE(o.err.find(expected), std::string::npos) << o.err;
    auto dumps = o.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    // The rest of the file counts: every load fails.
    EXPECT_FALSE(dumps[0]["ad"]["loaded"].get<bool>());
    EXPECT_TRUE(Has(dumps[0]["log"],
                    "HandleRewardedAdFailedToLoad event received with message: the house "
                    "advertisement was set to fail to load"));
}

}  // namespace
