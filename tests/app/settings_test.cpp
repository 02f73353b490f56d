// The settings file: the defaults, what the game ships, and one clear warning for anything it
// can't use, without ever showing a gift code.

#include "app/settings.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "tests/app/game_process.hpp"

namespace {

// The fields are compared by hand, so a new setting must be added here too, or the checks against
// the defaults below won't notice when it changes.
bool SameSettings(const app::Settings& a, const app::Settings& b) {
    return a.googlePlayId == b.googlePlayId && a.adUnitId == b.adUnitId &&
           a.leaderboardHighscore == b.leaderboardHighscore &&
           a.leaderboardTumblet == b.leaderboardTumblet && a.giftCodeCoins == b.giftCodeCoins &&
           a.giftCodeCreature == b.giftCodeCreature && a.sound == b.sound && a.music == b.music &&
           a.fullscreen == b.fullscreen && a.windowWidth == b.windowWidth &&
           a.windowHeight == b.windowHeight && a.houseAdFailToLoad == b.houseAdFailToLoad &&
           a.houseAdFailToShow == b.houseAdFailToShow && a.renderer == b.renderer &&
           a.leaderboardServer == b.leaderboardServer && a.leaderboardName == b.leaderboardName &&
           a.leaderboardPlayer == b.leaderboardPlayer && a.leaderboardToken == b.leaderboardToken;
}

// The folder is new and empty. Having no settings file is an ordinary start, not something to warn
// about.
TEST(Settings, AMissingFileIsTheDefaultsQuietly) {
    testing_support::TempDir dir;
    auto load = app::LoadSettings(dir / "settings.json");
    EXPECT_TRUE(load.warnings.empty());
    EXPECT_TRUE(SameSettings(load.settings, app::Settings{}));
}

// This reads the real file from the source tree, so a default changed in app::Settings or in
// data/settings.json alone fails here until the other follows.
TEST(Settings, TheShippedFileHoldsTheDefaults) {
    auto load = app::LoadSettings(std::string(TUMBLET_SOURCE_DIR) + "/data/settings.json");
    EXPECT_TRUE(load.warnings.empty()) << load.warnings.front();
    EXPECT_TRUE(SameSettings(load.settings, app::Settings{}));
}

TEST(Settings, AFileThatIsNotJsonIsOneWarningAndTheDefaults) {
    // The colon missing after "music" is on the third line of the text. The sound setting before
    // it is well formed but is dropped as well, since a file that can't be parsed counts for
    // nothing.
    auto load = app::ParseSettings("{\n  \"sound\": false,\n  \"music\" true\n}", "cfg.json");
    ASSERT_EQ(load.warnings.size(), 1u);
    // rfind with position 0 can match only at the start, so it asks whether the warning begins
    // with this text.
    EXPECT_EQ(load.warnings[0].rfind("cfg.json is not valid JSON (at line 3", 0), 0u)
        << load.warnings[0];
    EXPECT_NE(load.warnings[0].find("using the defaults"), std::string::npos);
    EXPECT_TRUE(SameSettings(load.settings, app::Settings{}));

    // This is valid JSON, but the top level has to be an object.
    load = app::ParseSettings("[1, 2]", "cfg.json");
    ASSERT_EQ(load.warnings.size(), 1u);
    EXPECT_TRUE(SameSettings(load.settings, app::Settings{}));

    // A number past a double's range is a parse failure of its own kind; it must not escape.
    load = app::ParseSettings("{\"windowWidth\": 1e99999}", "cfg.json");
    ASSERT_EQ(load.warnings.size(), 1u);
    EXPECT_EQ(load.warnings[0].rfind("cfg.json is not valid JSON", 0), 0u) << load.warnings[0];
    EXPECT_TRUE(SameSettings(load.settings, app::Settings{}));
}

// Whatever is wrong with a file that holds a code, no warning quotes it: not the parser's
// "last read" text, not a number that carries it, not a field named by it.
struct LeakCase {
    // It becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // The text must contain the digits 428613, which the test looks for in the warnings; a case
    // without them would prove nothing.
    std::string text;
};

class SettingsLeak : public ::testing::TestWithParam<LeakCase> {};

TEST_P(SettingsLeak, NoWarningQuotesTheFile) {
    auto load = app::ParseSettings(GetParam().text, "cfg.json");
    // Without a warning the loop below would check nothing and pass.
    ASSERT_FALSE(load.warnings.empty());
    for (const std::string& warning : load.warnings) {
        EXPECT_EQ(warning.find("428613"), std::string::npos) << warning;
        EXPECT_EQ(warning.rfind("cfg.json", 0), 0u) << warning;
    }
}

// The first four files can't be parsed at all. The last two can, and their warning is about one
// field: an unknown field is normally quoted by name, so a name that looks like a code has to be
// left out.
INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLeak,
    ::testing::Values(LeakCase{"CutShort", R"({"giftCodeCoins": "428613)"},
                      LeakCase{"BadValueAfterTheCode", R"({"giftCodeCoins": "428613", x})"},
                      LeakCase{"ControlCharacter", "{\"giftCodeCoins\": \"428613\x01\"}"},
                      LeakCase{"NumberOutOfRange", R"({"giftCodeCoins": 428613e999999})"},
                      LeakCase{"FieldNamedByTheCode", R"({"428613": true})"},
                      LeakCase{"CodeAsAWrongType", R"({"giftCodeCreature": 428613})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Settings, AFilePastTheLimitsIsOneWarningAndTheDefaults) {
    // The sound setting comes before the deep part, so finding it on afterwards shows that nothing
    // is kept from a file that is refused.
    const std::string deep =
        "{\"sound\": false, \"x\": " + std::string(80'000, '[') + std::string(80'000, ']') + "}";
    auto load = app::ParseSettings(deep, "cfg.json");
    ASSERT_EQ(load.warnings.size(), 1u);
    EXPECT_NE(load.warnings[0].find("deeper"), std::string::npos) << load.warnings[0];
    EXPECT_TRUE(load.settings.sound);

    // Brackets inside a text are no nesting.
    load = app::ParseSettings("{\"sound\": false, \"x\": \"" + std::string(100, '[') + "\\\"\"}",
                              "cfg.json");
    // The escaped quote after the brackets doesn't end the text. A depth count that took it for
    // the end would lose track of what is inside.
    ASSERT_EQ(load.warnings.size(), 1u) << "only the unknown field";
    EXPECT_FALSE(load.settings.sound);

    // 2 << 20 is 2,097,152 characters with hardly any nesting, so only the size can be the reason
    // for refusing it.
    load = app::ParseSettings("{\"x\": \"" + std::string(2 << 20, 'a') + "\"}", "cfg.json");
    ASSERT_EQ(load.warnings.size(), 1u);
    EXPECT_NE(load.warnings[0].find("larger"), std::string::npos) << load.warnings[0];
}

TEST(Settings, EveryFieldIsRead) {
    auto load = app::ParseSettings(R"({"googlePlayId": "g", "adUnitId": "u",
        "leaderboardHighscore": "h", "leaderboardTumblet": "t", "giftCodeCoins": "123456",
        "giftCodeCreature": "987654", "sound": false, "music": false, "fullscreen": true,
        "windowWidth": 720, "windowHeight": 1280, "houseAdFailToLoad": true,
        "houseAdFailToShow": true, "renderer": "software"})",
                                   "cfg.json");
    EXPECT_TRUE(load.warnings.empty());
    const app::Settings& s = load.settings;
    // Each of the four texts is a different letter, so a field that is missing or swapped with
    // another changes the joined word.
    EXPECT_EQ(s.googlePlayId + s.adUnitId + s.leaderboardHighscore + s.leaderboardTumblet, "guht");
    // Both codes keep the rule for gift codes: six digits from 1 to 9 with none twice.
    EXPECT_EQ(s.giftCodeCoins, "123456");
    EXPECT_EQ(s.giftCodeCreature, "987654");
    EXPECT_FALSE(s.sound || s.music);
    EXPECT_TRUE(s.fullscreen && s.houseAdFailToLoad && s.houseAdFailToShow);
    EXPECT_EQ(s.windowWidth, 720);
    EXPECT_EQ(s.windowHeight, 1280);
    EXPECT_EQ(s.renderer, "software");
}

struct BadField {
    // One field and its value without braces, ready to be put into the object that the test
    // builds.
    const char* json;
    // The whole warning, compared letter for letter, so a change of wording in the parser has to
    // be made here too.
    const char* warning;
};

// GoogleTest finds this function through the type's namespace and uses it to show the case. The
// cases have no names of their own, so the JSON is what tells a failed one from the others.
void PrintTo(const BadField& c, std::ostream* os) {
    *os << c.json;
}

class SettingsBadField : public ::testing::TestWithParam<BadField> {};

// One field that can't be used costs only itself: the others are read.
TEST_P(SettingsBadField, IsOneWarningNamingItAndItsDefault) {
    // For the field "volume" the text becomes {"adUnitId": "mine", "volume": 3}. The good field
    // comes along to show that it is still read.
    std::string text = std::string("{\"adUnitId\": \"mine\", ") + GetParam().json + "}";
    auto load = app::ParseSettings(text, "cfg.json");
    ASSERT_EQ(load.warnings.size(), 1u);
    EXPECT_EQ(load.warnings[0], GetParam().warning);
    EXPECT_EQ(load.settings.adUnitId, "mine");
    app::Settings expected;
    expected.adUnitId = "mine";
    EXPECT_TRUE(SameSettings(load.settings, expected));
    // Neither the code given nor the default code ever shows.
    const app::Settings defaults;
    // The warning already equals the table's text, so this also guards the table itself: an
    // expected warning that quoted a code would fail here.
    for (const std::string& code : std::vector<std::string>{
             "112233", "12345", defaults.giftCodeCoins, defaults.giftCodeCreature})
        EXPECT_EQ(load.warnings[0].find(code), std::string::npos);
}

// Most warnings name the default they fall back to, but those for the gift codes and the token
// stop at "using the default", because the value must stay out of sight. A value of the right type
// can still be refused, as the height of 10 is for being under 320.
INSTANTIATE_TEST_SUITE_P(
    Fields, SettingsBadField,
    ::testing::Values(
        BadField{R"("sound": "yes")",
                 R"(cfg.json: "sound" should be true or false; using the default true)"},
        BadField{R"("fullscreen": 1)",
                 R"(cfg.json: "fullscreen" should be true or false; using the default false)"},
        BadField{
            R"("windowWidth": "wide")",
            R"(cfg.json: "windowWidth" should be a whole number from 180 to 16384; using the default 540)"},
        BadField{
            R"("windowHeight": 10)",
            R"(cfg.json: "windowHeight" should be a whole number from 320 to 16384; using the default 960)"},
        BadField{
            R"("leaderboardTumblet": 7)",
            R"(cfg.json: "leaderboardTumblet" should be a non-empty text; using the default "tumblet.tumblets")"},
        BadField{
            R"("giftCodeCoins": "112233")",
            R"(cfg.json: "giftCodeCoins" should be six digits from 1 to 9 with none twice; using the default)"},
        BadField{
            R"("giftCodeCreature": 12345)",
            R"(cfg.json: "giftCodeCreature" should be six digits from 1 to 9 with none twice; using the default)"},
        BadField{
            R"("renderer": "opengl")",
            R"(cfg.json: "renderer" should be one of "auto", "software", "accelerated"; using the default "auto")"},
        BadField{
            R"("leaderboardServer": "file:///etc/passwd")",
            R"(cfg.json: "leaderboardServer" should be an http:// or https:// address, or empty; using the default (none))"},
        BadField{R"("leaderboardToken": 7)",
                 R"(cfg.json: "leaderboardToken" should be a non-empty text; using the default)"},
        BadField{R"("volume": 3)", R"(cfg.json: "volume" is not a setting; ignored)"}));

// The score server's account: a token without its player (or the other way round) is no
// account, and the token never appears in a warning.
TEST(Settings, TheScoreServersAccountIsReadWholeOrNotAtAll) {
    auto load = app::ParseSettings(R"({"leaderboardServer": "http://127.0.0.1:18200",
        "leaderboardName": "Zoë", "leaderboardPlayer": "ab12", "leaderboardToken": "s3cret"})",
                                   "cfg.json");
    EXPECT_TRUE(load.warnings.empty());
    EXPECT_EQ(load.settings.leaderboardServer, "http://127.0.0.1:18200");
    // The name comes through with its letter outside ASCII unchanged.
    EXPECT_EQ(load.settings.leaderboardName, "Zoë");
    EXPECT_EQ(load.settings.leaderboardPlayer + load.settings.leaderboardToken, "ab12s3cret");
    // Here the token is well formed but has no player beside it, so it is read as empty.
    auto half = app::ParseSettings(R"({"leaderboardToken": "s3cret"})", "cfg.json");
    EXPECT_EQ(half.settings.leaderboardToken, "");
    auto bad =
        app::ParseSettings(R"({"leaderboardPlayer": "ab12", "leaderboardToken": ""})", "cfg.json");
    // The warning is for the empty token. The player is dropped with it, without a second warning.
    ASSERT_EQ(bad.warnings.size(), 1u);
    EXPECT_EQ(bad.settings.leaderboardPlayer, "");
}

TEST(Settings, TheFileLivesInTheConfigFolder) {
    const char* savedConfig = getenv("XDG_CONFIG_HOME");
    // The value is copied now because setenv may change or free the text that getenv pointed to.
    // The pointer itself is only tested for null later, to tell an unset variable from an empty
    // one.
    const std::string keep = savedConfig ? savedConfig : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(app::DefaultSettingsPath(), "/tmp/cfg/tumblet/settings.json");
    // A relative folder is not a place to look.
    setenv("XDG_CONFIG_HOME", "cfg", 1);
    // Without a HOME there is no fallback path to compare with, so the check is skipped.
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    if (!home.empty()) {
        EXPECT_EQ(app::DefaultSettingsPath(), home + "/.config/tumblet/settings.json");
    }
    // The environment belongs to the whole process, so later tests would see the change. The
    // checks above are EXPECTs, which carry on after a failure, so this is still reached.
    if (savedConfig)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
