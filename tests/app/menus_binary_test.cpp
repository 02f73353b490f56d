// The home menus from outside the game: a turtle bought and still walking after a restart, both
// gift codes redeemed from a settings file, and a creature chosen in the menu worn on the run.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "tests/app/game_process.hpp"

namespace {

using nlohmann::json;
using testing_support::ClimbUntilTheFall;
using testing_support::Has;
using testing_support::LiveGame;
using testing_support::ScratchConfig;
using testing_support::TempDir;

// A player past the tutorial, with these creatures and coins.
void Save(const TempDir& dir, std::initializer_list<int> creatures, int coins) {
    auto opened = core::SqliteStore::Open(dir.path);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(opened.store) << opened.error;
    // The first feeding leaves this value at 4, so 5 puts the player beyond the greeting and the
    // lesson.
    opened.store->SetInt(keys::kNarration, 5);
    // An age other than 0 counts as already given; a new save holds 0 and is asked for it.
    opened.store->SetInt(keys::kAge, 12);
    opened.store->SetInt(keys::kCoinCount, coins);
    for (int c : creatures) opened.store->SetInt(keys::Character(c), 1);
}

// The LiveGame is built directly in the caller's variable. That matters because its destructor
// closes the pipes and kills the process, which a copy would do a second time. Launching again
// with the same folder continues the same save.
LiveGame Launch(const TempDir& dir) {
    return LiveGame({"--headless", "--script", "-", "--save-dir", dir.path, "--seed", "5"});
}

TEST(MenusBinaryTest, ABoughtTurtleWalksAtOnceAndStillAfterARestart) {
    TempDir dir;
    ScratchConfig config(dir);
    // 4000 coins pay for one turtle at 3000 and leave 1000, too few for the next.
    Save(dir, {0}, 4000);
    {
        // The block ends the first game through LiveGame's destructor, which kills the process.
        // The second launch therefore finds the turtle only if the purchase had already reached
        // the save.
        LiveGame game = Launch(dir);
        game.Send("wait 3");
        json before = game.Dump();
        ASSERT_EQ(before.at("scene"), "home") << before.dump();
        EXPECT_FALSE(before["home"]["turtles"][3]["active"].get<bool>());
        game.Send("press OpenStoreWindow");
        json open = game.Dump();
        ASSERT_EQ(open["home"]["storeItems"].size(), 9u);
        EXPECT_EQ(open["home"]["storeItems"][3]["priceText"], "3000");
        EXPECT_EQ(open["home"]["storeItems"][3]["priceColor"], "#ffffff");
        // Turtle 3 is the first of the second page.
        EXPECT_FALSE(Has(open["controls"], "StoreItem3"));
        game.Send("press StoreNextPage");
        game.Send("wait 2");
        // Pressing the item only selects it; Buy makes the purchase and closes the store.
        game.Send("press StoreItem3");
        game.Send("press Buy");
        game.Send("frames 2");
        json bought = game.Dump();
        EXPECT_EQ(bought["store"][keys::Turtle(3)], 1);
        EXPECT_EQ(bought["store"][keys::kCoinCount], 1000);
        EXPECT_EQ(bought["labels"]["coinCountText"], "1000");
        EXPECT_TRUE(bought["home"]["turtles"][3]["active"].get<bool>());
        EXPECT_FALSE(bought["home"]["storeOpen"].get<bool>());
        game.Send("press OpenStoreWindow");
        json again = game.Dump();
        EXPECT_TRUE(again["home"]["storeItems"][3]["owned"].get<bool>());
        // 1000 coins don't cover the next turtle: the prices turn red.
        EXPECT_NE(again["home"]["storeItems"][4]["priceColor"], "#ffffff");
    }
    LiveGame game = Launch(dir);
    game.Send("wait 3");
    json first = game.Dump();
    ASSERT_TRUE(first["home"]["turtles"][3]["active"].get<bool>());
    // With one turtle owned the price has risen from 3000 to 4000.
    EXPECT_EQ(first["home"]["turtlePrice"], 4000);
    double x = first["home"]["turtles"][3]["x"];
    game.Send("wait 2");
    json later = game.Dump();
    // Only a change of x is required, as the direction and the distance are not fixed here.
    EXPECT_NE(later["home"]["turtles"][3]["x"].get<double>(), x) << "it walks";
}

TEST(MenusBinaryTest, BothGiftCodesFromTheSettingsFileAreRedeemedOnce) {
    TempDir dir;
    // Must come before Launch: the game inherits XDG_CONFIG_HOME when it is started, and the
    // settings file has to exist by then.
    ScratchConfig config(dir, R"({"giftCodeCoins": "615243", "giftCodeCreature": "978123"})");
    // Starting from 0 coins, the 3000 checked below can come only from the gift.
    Save(dir, {0}, 0);
    LiveGame game = Launch(dir);
    game.Send("wait 3");
    game.Send("press OpenFreeWindow");
    // Each digit is a control of the pad named after itself. The sixth one redeems the code, with
    // no confirming press.
    for (char c : std::string("615243")) game.Send(std::string("press ") + c);
    json granted = game.Dump();
    EXPECT_EQ(granted["store"][keys::kFreeCoins], 1);
    EXPECT_EQ(granted["store"][keys::kCoinCount], 3000);
    // Leaves time for the home scene to come back without the pad and without the first gift's
    // button.
    game.Send("wait 1.2");
    json reloaded = game.Dump();
    EXPECT_EQ(reloaded["labels"]["coinCountText"], "3000");
    EXPECT_FALSE(Has(reloaded["controls"], "OpenFreeWindow"));
    EXPECT_FALSE(reloaded["home"].contains("numPad"));

    game.Send("press OpenFreeWindow2");
    // One digit short of the code, so the next dump shows the pad while it is still being filled
    // in.
    for (char c : std::string("97812")) game.Send(std::string("press ") + c);
    json typing = game.Dump();
    EXPECT_EQ(typing["home"]["numPad"]["inputCount"], 5);
    // The on-screen Pause stays in reach over a pad, as touch has no other way to pause.
    EXPECT_EQ(typing["controls"],
              json::array({"1", "2", "3", "4", "5", "6", "7", "8", "9", "CloseNumPad", "Pause"}));
    game.Send("press 3");
    game.Send("wait 1.2");
    json peach = game.Dump();
    EXPECT_EQ(peach["store"][keys::kFreePeach], 1);
    const json& unlocked = peach["home"]["charactersUnlocked"];
    // Counted rather than searched for, so a creature listed twice fails as well.
    EXPECT_EQ(std::count(unlocked.begin(), unlocked.end(), 15), 1) << unlocked.dump();
    // The codes are in no dump and no log line.
    for (const json& d : {granted, reloaded, typing, peach}) {
        EXPECT_EQ(d.dump().find("615243"), std::string::npos);
        EXPECT_EQ(d.dump().find("978123"), std::string::npos);
    }
}

TEST(MenusBinaryTest, TheCreatureChosenInTheMenuRunsAndTheResultsOpenTheMenuAgain) {
    TempDir dir;
    ScratchConfig config(dir);
    // Creature 6 has to be owned before the menu can select it.
    Save(dir, {0, 6}, 0);
    LiveGame game = Launch(dir);
    game.Send("wait 3");
    game.Send("press OpenCharacterSelectionWindow");
    game.Send("press SelectCharacter6");
    // The menu has to be closed first, as StartGame is not among the controls while it is open.
    game.Send("press CloseCharacterSelectionWindow");
    json chosen = game.Dump();
    EXPECT_EQ(chosen["home"]["selectedCharacter"], 6);
    game.Send("press StartGame");
    game.Send("wait 0.6");
    json run = game.Dump();
    ASSERT_EQ(run["scene"], "run");
    EXPECT_EQ(run["run"]["player"]["character"], 6);

    // The returned dump is not needed; the call only brings the run to its fall, and the wait
    // after it lets the results appear.
    ClimbUntilTheFall(game);
    game.Send("wait 3");
    json results = game.Dump();
    ASSERT_TRUE(Has(results["controls"], "OpenCharacterMenu")) << results["controls"].dump();
    game.Send("press OpenCharacterMenu");
    game.Send("frames 3");
    json home = game.Dump();
    ASSERT_EQ(home["scene"], "home");
    EXPECT_TRUE(home["home"]["charSelectionOpen"].get<bool>());
    EXPECT_FALSE(Has(home["controls"], "StartGame"));
    // The request to open the menu is already cleared while the menu is on show, so it is not left
    // in the save for a later visit.
    EXPECT_EQ(home["store"][keys::kOpenCharacterMenu], 0);
}

}  // namespace
