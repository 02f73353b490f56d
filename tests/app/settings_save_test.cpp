// The settings the game writes back: what the player changed comes back next time, a damaged
// file is one warning and the defaults and is kept aside, nothing else in the file is lost.

#include "app/settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/log_file.hpp"
#include "tests/app/game_process.hpp"

namespace app {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

// The values set here differ from the defaults that matter (sound on, windowed, 540 by 960), so a
// field lost on the way out or on the way back would read as its default and fail.
TEST(SettingsSave, WhatThePlayerChangedComesBackNextTime) {
    TempDir dir;
    const std::string path = dir / "tumblet/settings.json";  // the folder is made
    Settings s;
    s.sound = false;
    s.music = false;
    s.fullscreen = true;
    s.windowWidth = 700;
    s.windowHeight = 1000;
    // A window can sit left of the screen's origin, so the sign has to survive the round trip.
    s.windowX = -20;
    s.windowY = 45;
    std::string note, error;
    ASSERT_TRUE(SaveSettings(path, s, note, error)) << error;
    // The note speaks only when an old file was put aside; here there was none before the save.
    EXPECT_TRUE(note.empty());
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    SettingsLoad back = LoadSettings(path);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(back.warnings.empty()) << back.warnings.front();
    EXPECT_FALSE(back.settings.sound);
    EXPECT_FALSE(back.settings.music);
    EXPECT_TRUE(back.settings.fullscreen);
    EXPECT_EQ(back.settings.windowWidth, 700);
    EXPECT_EQ(back.settings.windowHeight, 1000);
    EXPECT_EQ(back.settings.windowX, -20);
    EXPECT_EQ(back.settings.windowY, 45);
}

// The file holds the score server's token, so only its owner may read it; an account the
// server forgot is taken out of the file.
TEST(SettingsSave, TheAccountIsKeptInAFileOnlyItsOwnerReads) {
    TempDir dir;
    const std::string path = dir / "settings.json";
    std::ofstream(path) << R"({"leaderboardServer": "http://127.0.0.1:18200"})";
    // Opening the file to everyone first shows that saving a token narrows the mode of a file that
    // already exists, not only of a new one.
    std::filesystem::permissions(path, std::filesystem::perms::all);
    Settings s;
    s.leaderboardName = "Tester";
    s.leaderboardPlayer = "p1";
    s.leaderboardToken = "s3cret";
    std::string note, error;
    ASSERT_TRUE(SaveSettings(path, s, note, error)) << error;
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    SettingsLoad back = LoadSettings(path);
    // The address was only in the file and never set in s, so the save must not replace it with
    // the empty default.
    EXPECT_EQ(back.settings.leaderboardServer, "http://127.0.0.1:18200");
    EXPECT_EQ(back.settings.leaderboardToken, "s3cret");
    EXPECT_EQ(back.settings.leaderboardPlayer, "p1");

    // An empty player and token mean no account, and the save must remove the old values. An empty
    // server address, as above, leaves the file's value alone.
    s.leaderboardPlayer.clear();
    s.leaderboardToken.clear();
    ASSERT_TRUE(SaveSettings(path, s, note, error)) << error;
    // The raw text is searched because a token without its player loads as empty, so LoadSettings
    // would hide one left behind.
    EXPECT_EQ(ReadFile(path).find("s3cret"), std::string::npos);
    EXPECT_EQ(LoadSettings(path).settings.leaderboardName, "Tester");
}

TEST(SettingsSave, SavingKeepsTheOtherFieldsAsTheyWere) {
    TempDir dir;
    const std::string path = dir / "settings.json";
    // The first two fields differ from what s holds for them. Writing out the whole of s would put
    // the defaults over the player's own values.
    std::ofstream(path) << R"({"adUnitId": "mine", "giftCodeCoins": "123456", "sound": true})";
    Settings s;
    s.sound = false;
    std::string note, error;
    ASSERT_TRUE(SaveSettings(path, s, note, error)) << error;
    auto written = nlohmann::json::parse(ReadFile(path));
    EXPECT_EQ(written.at("adUnitId"), "mine");
    EXPECT_EQ(written.at("giftCodeCoins"), "123456");
    EXPECT_EQ(written.at("sound"), false);
    EXPECT_FALSE(written.contains("windowX")) << "a window never placed has no place";
}

TEST(SettingsSave, ADamagedFileIsOneWarningAndTheDefaultsAndIsKeptAsideWhenSaving) {
    // One text is cut short, one is valid JSON but not an object, and one is no JSON at all. Each
    // turn has its own folder, so a copy kept aside by an earlier turn can't satisfy the checks.
    for (const std::string text : {"{\"sound\": fals", "[1, 2]", "\x01\x02 not json"}) {
        TempDir dir;
        const std::string path = dir / "settings.json";
        std::ofstream(path, std::ios::binary) << text;
        SettingsLoad loaded = LoadSettings(path);
        ASSERT_EQ(loaded.warnings.size(), 1u) << text;
        EXPECT_NE(loaded.warnings[0].find(path), std::string::npos);
        EXPECT_TRUE(loaded.settings.sound);
        EXPECT_FALSE(loaded.settings.fullscreen);
        EXPECT_FALSE(loaded.settings.windowX.has_value());

        Settings s;
        s.music = false;
        std::string note, error;
        // SaveSettings is given nothing from the load above: it has to find the damage itself,
        // keep the old bytes, name the copy in the note and still succeed.
        ASSERT_TRUE(SaveSettings(path, s, note, error)) << error;
        EXPECT_NE(note.find(path + ".damaged"), std::string::npos);
        EXPECT_EQ(ReadFile(path + ".damaged"), text) << "the player's file was lost";
        EXPECT_FALSE(LoadSettings(path).settings.music);
        // The new file is sound JSON, so the warning doesn't come back at the next start.
        EXPECT_TRUE(LoadSettings(path).warnings.empty());
    }
}

// A file too deep to read is kept aside whole and the new one is small: the game neither
// overflows its stack writing it nor makes it grow.
TEST(SettingsSave, AFileTooDeepIsKeptAsideAndNotRewrittenBigger) {
    TempDir dir;
    const std::string path = dir / "settings.json";
    // This makes 160,007 bytes, nearly all of them brackets, so a new file under 1,000 bytes can't
    // have carried x over.
    const std::string deep = "{\"x\": " + std::string(80'000, '[') + std::string(80'000, ']') + "}";
    std::ofstream(path, std::ios::binary) << deep;
    Settings s;
    s.sound = false;
    std::string note, error;
    ASSERT_TRUE(SaveSettings(path, s, note, error)) << error;
    EXPECT_EQ(ReadFile(path + ".damaged"), deep);
    EXPECT_LT(std::filesystem::file_size(path), 1000u);
    EXPECT_FALSE(LoadSettings(path).settings.sound);
}

// Unknown fields come back as they were read, without growing at each save.
TEST(SettingsSave, OtherFieldsKeepTheirSizeAcrossSaves) {
    TempDir dir;
    const std::string path = dir / "settings.json";
    std::string nested = "1";
    // Each turn adds an object and an array, 60 levels in the end, yet only 271 characters.
    // Indenting that by two spaces a level would take more than 7,000 bytes, well past the 2,000
    // allowed below.
    for (int i = 0; i < 30; ++i) nested = "{\"k\": [" + nested + "]}";
    std::ofstream(path) << "{\"mine\": " << nested << "}";
    Settings s;
    std::string note, error;
    ASSERT_TRUE(SaveSettings(path, s, note, error)) << error;
    const auto first = std::filesystem::file_size(path);
    EXPECT_LT(first, 2000u);
    // The second save reads what the first one wrote. An equal size shows that saving again adds
    // nothing.
    ASSERT_TRUE(SaveSettings(path, s, note, error)) << error;
    EXPECT_EQ(std::filesystem::file_size(path), first);
    auto written = nlohmann::json::parse(ReadFile(path));
    EXPECT_EQ(written.at("mine"), nlohmann::json::parse(nested));
}

struct ModeCase {
    const char* name;
    // Octal permission bits, compared with the result under the mask 07777.
    int mode;  // of the file before; -1 for none
    int expected;
};

class SettingsMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SettingsMode, IsKeptAndANewFileIsTheOwnersAlone) {
    TempDir dir;
    const std::string path = dir / "cfg/tumblet/settings.json";
    const ModeCase& c = GetParam();
    if (c.mode >= 0) {
        std::filesystem::create_directories(dir / "cfg/tumblet");
        std::ofstream(path) << "{}";
        // chmod sets the exact bits; the mode a new stream gives its file depends on the umask of
        // whoever runs the test.
        ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(c.mode)), 0);
    }
    std::string note, error;
    // These settings hold no token, which is why a mode of 0640 may stay. With a token the file is
    // narrowed to its owner, as tested above.
    ASSERT_TRUE(SaveSettings(path, Settings{}, note, error)) << error;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type that st_mode also holds and keeps the permission, set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(c.expected));
    if (c.mode < 0) {
        ASSERT_EQ(stat((dir / "cfg/tumblet").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << "a folder the game makes";
    }
}

// GroupReadable is the case that tells keeping the mode from setting 0600 every time.
INSTANTIATE_TEST_SUITE_P(Modes, SettingsMode,
                         ::testing::Values(ModeCase{"New", -1, 0600},
                                           ModeCase{"Private", 0600, 0600},
                                           ModeCase{"GroupReadable", 0640, 0640}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsSave, ALinkedFileIsWrittenThroughAndStaysALink) {
    TempDir dir;
    std::filesystem::create_directories(dir / "dotfiles");
    const std::string target = dir / "dotfiles/tumblet.json", link = dir / "settings.json";
    std::ofstream(target) << R"({"adUnitId": "mine"})";
    // A relative target is resolved from the link's own folder, so it points into dir wherever the
    // test is run from.
    std::filesystem::create_symlink("dotfiles/tumblet.json", link);
    Settings s;
    s.music = false;
    std::string note, error;
    ASSERT_TRUE(SaveSettings(link, s, note, error)) << error;
    // Renaming a new file onto the link's path would turn the link into a plain file and leave the
    // target with the old settings.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    auto written = nlohmann::json::parse(ReadFile(target));
    EXPECT_EQ(written.at("adUnitId"), "mine");
    EXPECT_EQ(written.at("music"), false);
    EXPECT_FALSE(LoadSettings(link).settings.music);
}

TEST(SettingsSave, AWindowPlaceOutOfRangeIsAWarningNamingIt) {
    TempDir dir;
    const std::string path = dir / "settings.json";
    std::ofstream(path) << R"({"windowX": 10, "windowY": "top", "windowWidth": 20})";
    SettingsLoad loaded = LoadSettings(path);
    // The width is below 180 and windowY is no number. The dropped windowX gets no warning of its
    // own, and the order is not that of the text, where windowWidth comes last.
    ASSERT_EQ(loaded.warnings.size(), 2u);
    EXPECT_NE(loaded.warnings[0].find("windowWidth"), std::string::npos);
    EXPECT_NE(loaded.warnings[1].find("windowY"), std::string::npos);
    EXPECT_FALSE(loaded.settings.windowX.has_value()) << "half a place is no place";
}

TEST(LogFileTest, KeepsToABoundedSizeAcrossSessions) {
    TempDir dir;
    const std::string line(200, 'x');
    for (int session = 0; session < 3; ++session) {
        LogFile log;
        std::string error;
        ASSERT_TRUE(log.Open(dir / "state/tumblet", error)) << error;
        // Each line is over 200 bytes, so kMaxBytes / 150 of them come to about a third more than
        // the limit: every session passes it by itself, and the next one opens what the last left.
        for (std::uintmax_t i = 0; i < LogFile::kMaxBytes / 150; ++i)
            log.Write({core::Log::Level::Info, line});
    }
    namespace fs = std::filesystem;
    const std::string path = dir / "state/tumblet/tumblet.log";
    // The 512 bytes leave room for a line that crosses the limit. The older file, ending in .1, is
    // held to the same bound.
    EXPECT_LT(fs::file_size(path), LogFile::kMaxBytes + 512);
    EXPECT_LT(fs::file_size(path + ".1"), LogFile::kMaxBytes + 512);
    const std::string text = ReadFile(path);
    EXPECT_NE(text.find(" info: " + line + "\n"), std::string::npos);
    // The folders it made are the player's alone.
    for (const std::string& folder : {dir / "state", dir / "state/tumblet"}) {
        struct stat st {};
        ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
}

}  // namespace
}  // namespace app
