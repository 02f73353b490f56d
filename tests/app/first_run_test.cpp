// The very first run of a fresh install, played through the real binary like a player would:
// close the spotted window, climb to the rare creature, catch it, climb on until the fall.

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

constexpr const char* kSeed = "3";
// Each step plays a tenth of a second; the whole run must end well within this many.
constexpr int kMaxSteps = 1500;

std::string CreatureName(int index) {
    std::ifstream in(std::string(TUMBLET_SOURCE_DIR) + "/data/tuning.json");
    json tuning = json::parse(in, nullptr, false);
    if (tuning.is_discarded()) return "<tuning.json unreadable>";
    return tuning.at("creatures").at(index).at("name");
}

TEST(FirstRunTest, TheFirstRunEverCatchesCreatureOneAndEndsInTheCaughtWindow) {
    TempDir dir;  // an empty save
    LiveGame game(
        {"--headless", "--script", "-", "--scene", "run", "--save-dir", dir.path, "--seed", kSeed});

    game.Send("frames 1");  // the first frame starts everything
    json d = game.Dump();
    ASSERT_TRUE(d.is_object()) << "the game did not answer";
    ASSERT_TRUE(Has(d.at("controls"), "CloseSpottedWindow")) << d.at("controls");
    EXPECT_EQ(d.at("run").at("rareCharacterIndex"), 1);
    EXPECT_EQ(d.at("run").at("scoreForPurpleStar"), 3);
    EXPECT_EQ(d.at("labels").at("meterText"), "3");
    EXPECT_EQ(d.at("store").at(keys::kPurpleStar), 0);
    EXPECT_FALSE(d.at("store").contains(keys::kNarration));
    game.Send("press CloseSpottedWindow");

    bool caught = false, fell = false;
    int steps = 0;
    for (; steps < kMaxSteps && !fell; ++steps) {
        game.Send("frames 6");
        d = game.Dump();
        ASSERT_TRUE(d.is_object()) << "the game stopped answering at step " << steps;
        const json& run = d.at("run");
        const json& player = run.at("player");
        caught = caught || run.at("rareCharacterCaught").get<bool>();
        if (!player.at("active").get<bool>()) {
            fell = true;
            break;
        }
        if (player.at("isJumping").get<bool>()) continue;
        const json& creature = run.at("rareCharacterObj");
        // Climb while the creature is not out yet or is above; level with it, walk into it.
        bool above =
            !creature.at("active").get<bool>() ||
            creature.at("groundIndex").get<int>() > player.at("currentGroundIndex").get<int>();
        if (caught || above) game.Send("tap");
    }
    ASSERT_TRUE(caught) << "the creature was never caught (seed " << kSeed << ", " << steps
                        << " steps, fell: " << fell << ")";
    ASSERT_TRUE(fell) << "no fall within " << kMaxSteps << " steps";

    game.Send("wait 1");
    d = game.Dump();
    ASSERT_TRUE(d.is_object());
    const json& store = d.at("store");
    EXPECT_EQ(store.at(keys::kNarration), 1);
    EXPECT_EQ(store.at(keys::kCaught), 1);
    EXPECT_EQ(store.at(keys::Character(1)), 0);
    EXPECT_EQ(store.at(keys::kPurpleStar), 0);
    EXPECT_TRUE(Has(d.at("controls"), "Restart")) << d.at("controls");
    EXPECT_TRUE(Has(d.at("controls"), "GoHome")) << d.at("controls");
    EXPECT_FALSE(Has(d.at("controls"), "PayToRevive")) << d.at("controls");
    ASSERT_TRUE(d.at("labels").contains("caughtCharacterNameText")) << d.at("labels");
    EXPECT_EQ(d.at("labels").at("caughtCharacterNameText"), CreatureName(1) + " found!");
    EXPECT_EQ(CreatureName(1), "Mochi");
    EXPECT_TRUE(d.at("run").at("rareCharacterObj").at("caught").get<bool>());
}

}  // namespace
