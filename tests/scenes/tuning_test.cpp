/*
 * Checks the two stages that turn the tuning file into game data: parsing, which refuses missing
 * or mistyped fields, and building, which refuses values no recipe can use. The shipped file must
 * pass both. The failure tests spoil one value in a fresh copy of it and look for that field's
 * path in the error.
 */
#include "scenes/tuning.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "scenes/game_data.hpp"

namespace scenes {
namespace {

// Reads the file anew on each call, so a caller may spoil its copy freely. A file that cannot be
// read gives empty text, on which parse throws and fails the test.
nlohmann::json ShippedData() {
    std::ifstream in(DefaultTuningPath());
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

TEST(TuningTest, TheShippedDataLoadsWithTwentyCreaturesOfKnownShapes) {
    Tuning tuning;
    std::string error;
    ASSERT_TRUE(LoadTuning(DefaultTuningPath(), tuning, error)) << error;
    EXPECT_EQ(tuning.creatures.size(), 20u);
    // Each body shape must be one the art recipes draw.
    GameData data;
    ASSERT_TRUE(MakeGameData(tuning, data, error)) << error;
    EXPECT_EQ(data.characters.Count(), 20);
    EXPECT_EQ(data.characters.characterNames.size(), data.characters.characterColors.size());
    // The garden holds one turtle of each.
    EXPECT_EQ(data.turtles.Count(), 9);
}

TEST(TuningTest, AMissingOrMistypedFieldIsNamedInTheError) {
    struct Case {
        std::string pointer;   // the field to spoil
        nlohmann::json value;  // null removes it
        std::string named;
    };
    // Paths into the data use slashes and the expected messages use dots and brackets, so
    // /creatures/3/body is reported as creatures[3].body. Indices count from 0 in both.
    const Case cases[] = {
        {"/player/moveSpeed", nullptr, "missing field \"player.moveSpeed\""},
        {"/player/moveSpeed", "fast", "\"player.moveSpeed\" must be a number"},
        {"/player/moveSpeed", 1.0, "\"player.moveSpeed\""},  // must exceed the slow-down
        {"/player/moveLeft", 1, "\"player.moveLeft\" must be true or false"},
        {"/course/startingGrounds", 2.5, "\"course.startingGrounds\" must be an integer"},
        {"/course/smallSpike/height", nullptr, "missing field \"course.smallSpike.height\""},
        {"/camera", nullptr, "missing field \"camera\""},
        {"/creatures/3/body", "orange", "\"creatures[3].body\" must be a colour"},
        {"/creatures/0/name", "", "\"creatures[0].name\" must be a non-empty text"},
        {"/turtles/2/shell", "green", "\"turtles[2].shell\" must be a colour"},
        {"/turtles", nullptr, "missing field \"turtles\""},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one spoiled field from hiding the next. For
        // /course/smallSpike/height with null, the parent is /course/smallSpike and the key height
        // is erased from it.
        nlohmann::json data = ShippedData();
        nlohmann::json::json_pointer at(c.pointer);
        if (c.value.is_null())
            data[at.parent_pointer()].erase(at.back());
        else
            data[at] = c.value;
        Tuning tuning;
        std::string error;
        EXPECT_FALSE(ParseTuning(data.dump(), tuning, error)) << c.pointer;
        // Looks for a part of the message only, so the wording around the field's name may change
        // without breaking the case.
        EXPECT_NE(error.find(c.named), std::string::npos) << c.pointer << ": " << error;
    }
}

TEST(TuningTest, BrokenFilesAreClearErrors) {
    Tuning tuning;
    std::string error;
    EXPECT_FALSE(ParseTuning("{ not json", tuning, error));
    EXPECT_EQ(error, "not valid JSON");
    EXPECT_FALSE(LoadTuning("/nonexistent/tuning.json", tuning, error));
    EXPECT_NE(error.find("/nonexistent/tuning.json"), std::string::npos);

    nlohmann::json data = ShippedData();
    data["creatures"][2]["shape"] = "cube";
    // An unknown shape is still a well-formed text, so parsing accepts it. Only MakeGameData,
    // which needs a recipe for each shape, turns it down.
    ASSERT_TRUE(ParseTuning(data.dump(), tuning, error));
    GameData made;
    EXPECT_FALSE(MakeGameData(tuning, made, error));
    EXPECT_NE(error.find("creatures[2].shape"), std::string::npos) << error;
}

}  // namespace
}  // namespace scenes
