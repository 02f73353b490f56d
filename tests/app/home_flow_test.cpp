// A new player's first steps, played through the real binary from an empty save: the greeting,
// the age, the tutorial run and its catch, home again, the first feeding and the next period's
// coins.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "common/save_keys.hpp"
#include "tests/app/game_process.hpp"

namespace {

using nlohmann::json;
using testing_support::Has;
using testing_support::LiveGame;
using testing_support::TempDir;

// Takes the name from data/tuning.json in the source tree, so the expected text follows that file.
// Parsing runs without exceptions: a missing or broken file gives a placeholder that no narrator
// line matches. An index past the list or an entry without a name still throws from at().
std::string CreatureName(int index) {
    std::ifstream in(std::string(TUMBLET_SOURCE_DIR) + "/data/tuning.json");
    json tuning = json::parse(in, nullptr, false);
    if (tuning.is_discarded()) return "<tuning.json unreadable>";
    return tuning.at("creatures").at(index).at("name");
}

// Taps the sky, where nothing in the garden is, until the narrator has said everything.
void ReadTheNarrator(LiveGame& game, int sentences) {
    // One tap moves the narrator on by one sentence, so the caller must know how many are left.
    // Nothing is read back here; the caller's next Dump shows where the narrator stands.
    for (int i = 0; i < sentences; ++i) game.Send("tap 270 110");
}

// The tutorial run as a player climbs it: close the spotted window, catch the creature, fall.
bool PlayTheTutorialRun(LiveGame& game) {
    game.Send("press CloseSpottedWindow");
    // Once a dump has shown the catch it stays remembered, whatever later dumps say.
    bool caught = false;
    // The bound keeps a run that never ends from hanging the test: 1500 steps of 6 frames are 9000
    // frames, after which the run counts as failed.
    for (int step = 0; step < 1500; ++step) {
        game.Send("frames 6");
        json d = game.Dump();
        // Dump gives null when the game has closed its output and a discarded value when the line
        // is not JSON. Both end the climb as a failure here, before at() could throw.
        if (!d.is_object() || !d.contains("run")) return false;
        const json& run = d.at("run");
        caught = caught || run.at("rareCharacterCaught").get<bool>();
        const json& player = run.at("player");
        // An inactive player means the run is over, so the result is whether the catch came before
        // the fall.
        if (!player.at("active").get<bool>()) return caught;
        // Taps are sent only to a player who has landed; in mid-jump the loop looks again 6 frames
        // later.
        if (player.at("isJumping").get<bool>()) continue;
        const json& creature = run.at("rareCharacterObj");
        // True when the creature is away or stands on a higher ground. With the player on ground
        // 3, a creature on 5 lets the player jump, while one on 3 makes them wait for it.
        bool above =
            !creature.at("active").get<bool>() ||
            creature.at("groundIndex").get<int>() > player.at("currentGroundIndex").get<int>();
        // After the catch each landing is followed by a tap, which keeps the player climbing until
        // the fall that ends the loop.
        if (caught || above) game.Send("tap");
    }
    return false;
}

TEST(HomeFlowTest, ANewPlayerIsGreetedCatchesTheirFirstTumbletAndFeedsTheGarden) {
    TempDir dir;  // an empty save
    // Declared after the folder, so it is destroyed first: the process is killed before its save
    // folder is removed.
    LiveGame game({"--headless", "--script", "-", "--save-dir", dir.path, "--seed", "3"});

    // ---- the first launch: the splash, the intro, the greeting ----
    game.Send("frames 1");
    json d = game.Dump();
    ASSERT_TRUE(d.is_object()) << "the game did not answer";
    EXPECT_EQ(d.at("scene"), "home");
    EXPECT_EQ(d.at("store").at(keys::Character(0)), 2);
    EXPECT_FALSE(d.at("home").at("narrator").at("active").get<bool>());
    // The narrator was silent on the first frame; this wait takes the test past the intro to the
    // greeting.
    game.Send("wait 2.5");
    d = game.Dump();
    EXPECT_TRUE(d.at("home").at("narrator").at("active").get<bool>());
    EXPECT_EQ(d.at("home").at("narrator").at("text"), "Hi there, welcome to Tumblet! ");
    EXPECT_EQ(d.at("store").at(keys::kNarration), 0);
    EXPECT_FALSE(d.at("home").at("feedButton").get<bool>());
    EXPECT_FALSE(d.at("home").at("countdown").get<bool>());

    game.Send("press StartGame");  // not yet: it reads the first sentence instead
    game.Send("frames 30");
    d = game.Dump();
    EXPECT_EQ(d.at("scene"), "home");
    EXPECT_EQ(d.at("home").at("narrator").at("lineCount"), 1);
    // The early StartGame press has already used up one sentence, so four taps finish the
    // greeting.
    ReadTheNarrator(game, 4);
    d = game.Dump();
    EXPECT_FALSE(d.at("home").at("narrator").at("active").get<bool>());

    // ---- the age window, once ----
    EXPECT_EQ(d.at("store").at(keys::kAge), 0);
    ASSERT_TRUE(Has(d.at("controls"), "ConfirmAge")) << d.at("controls");
    game.Send("slide OnSliderChange 0.5");
    d = game.Dump();
    EXPECT_EQ(d.at("labels").at("ageText"), "11 Years Old");
    game.Send("slide OnSliderChange 1");
    d = game.Dump();
    EXPECT_EQ(d.at("labels").at("ageText"), "More than 18 Years Old");
    game.Send("press ConfirmAge");
    d = game.Dump();
    // The top of the slider is saved as 19, one above the 18 in its label, so it stays distinct
    // from an exact 18.
    EXPECT_EQ(d.at("store").at(keys::kAge), 19);
    EXPECT_FALSE(Has(d.at("controls"), "ConfirmAge"));

    // ---- the tutorial run ----
    game.Send("press StartGame");
    game.Send("wait 0.5");
    d = game.Dump();
    ASSERT_EQ(d.at("scene"), "run");
    ASSERT_TRUE(PlayTheTutorialRun(game)) << "the tutorial creature was not caught";
    game.Send("wait 1");
    d = game.Dump();
    EXPECT_EQ(d.at("store").at(keys::kNarration), 1);
    // The key may be absent if the run earned nothing, hence the default of 0. The coin check at
    // the end counts from this amount.
    int coinsAfterRun = d.at("store").value(keys::kCoinCount, 0);
    ASSERT_TRUE(Has(d.at("controls"), "GoHome")) << d.at("controls");
    game.Send("press GoHome");
    game.Send("wait 1");

    // ---- home: the catch and the feeding lesson ----
    d = game.Dump();
    ASSERT_EQ(d.at("scene"), "home");
    // A reference into d, valid only until d is assigned again in the lesson loop below.
    const json& home = d.at("home");
    EXPECT_EQ(home.at("charactersUnlocked"), json::array({0, 1}));
    EXPECT_EQ(d.at("store").at(keys::kCaught), 0);
    // The announcement has two wordings, so either is accepted, as long as it names creature 1.
    std::string caught = home.at("narrator").at("text");
    EXPECT_TRUE(caught == "Awesome! You've caught " + CreatureName(1) ||
                caught == "Yay! You've caught " + CreatureName(1))
        << caught;
    // The announcement plus the four sentences of the lesson below.
    EXPECT_EQ(home.at("narrator").at("sentences"), 5);
    EXPECT_FALSE(d.at("labels").contains("splashTitle")) << "the splash is once per launch";
    // At stage 1 the feed is offered whatever the clock, and so are the period's coins.
    EXPECT_TRUE(home.at("feedButton").get<bool>());
    EXPECT_EQ(d.at("store").at(keys::kCharacterToCollect), 2);
    const char* lesson[] = {"Phew.. all those running made us hungry.",
                            "Oh look! It's Feeding Time.", "My favourite part of the day!",
                            "Tap on the feed button to feed us."};
    // Each tap replaces the sentence on show with the next, starting from the announcement; one
    // more tap after the loop closes the narrator.
    for (const char* sentence : lesson) {
        ReadTheNarrator(game, 1);
        d = game.Dump();
        EXPECT_EQ(d.at("home").at("narrator").at("text"), sentence);
    }
    ReadTheNarrator(game, 1);
    d = game.Dump();
    EXPECT_FALSE(d.at("home").at("narrator").at("active").get<bool>());

    // ---- the first feeding ----
    game.Send("press Feed");
    game.Send("wait 6");
    d = game.Dump();
    EXPECT_EQ(d.at("store").at(keys::kNarration), 4);
    // Creature 0 had 2 at the first launch, so one feeding adds 1.
    EXPECT_EQ(d.at("store").at(keys::Character(0)), 3);
    EXPECT_EQ(d.at("store").at(keys::Character(1)), 1);
    EXPECT_FALSE(d.at("home").at("feedButton").get<bool>());
    EXPECT_TRUE(d.at("home").at("countdown").get<bool>());
    EXPECT_EQ(d.at("home").at("feedInterval"), 1800);
    std::string timer = d.at("home").at("timerText");
    // The interval is 1800 seconds, or 30 minutes, and a few seconds have passed since the
    // feeding. Only the minutes are compared, because the seconds depend on timing.
    EXPECT_EQ(timer.substr(0, 4), "29m ") << timer;
    for (const json& c : d.at("home").at("characters"))
        EXPECT_EQ(c.at("totalExp"), c.at("index") == 0 ? 3 : 1);

    // ---- half an hour later: the next period's coins ----
    game.Send("clock 1800");
    game.Send("frames 2");
    d = game.Dump();
    EXPECT_TRUE(d.at("home").at("feedButton").get<bool>());
    EXPECT_EQ(d.at("store").at(keys::kCharacterToCollect), 2);
    const json& first = d.at("home").at("characters").at(0);
    ASSERT_TRUE(first.contains("coin")) << first;
    // The tap goes to the position the dump reports for the coin, so the test holds no layout of
    // its own.
    game.Send("tap " + std::to_string(first.at("coin").at("x").get<double>()) + " " +
              std::to_string(first.at("coin").at("y").get<double>()));
    game.Send("wait 0.5");
    d = game.Dump();
    // One coin is worth 50, and collecting it lowers the number still waiting from 2 to 1.
    EXPECT_EQ(d.at("store").at(keys::kCoinCount), coinsAfterRun + 50);
    EXPECT_EQ(d.at("store").at(keys::kCharacterToCollect), 1);
    EXPECT_EQ(d.at("labels").at("coinCountText"), std::to_string(coinsAfterRun + 50));
}

}  // namespace
