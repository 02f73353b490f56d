// The real binary played from the keyboard, the pad and the window's focus, headless and in a
// real (dummy-driver) window.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "tests/app/game_process.hpp"

namespace {

using nlohmann::json;
using testing_support::Has;
using testing_support::ReadFile;
using testing_support::RunGame;
using testing_support::TempDir;

TEST(DesktopBinaryTest, AKeyboardAndPadPlayerClosesTheSpottedWindowPausesAndQuits) {
    TempDir dir;
    // Dumps are checked by position: d[0] has the window open, d[1] closed, d[2] follows the tap,
    // d[3] the lost focus, d[4] Tab, d[5] Escape, d[6] pad start and d[7] the four moves down. A
    // dump added in between shifts every later index.
    const std::string script =
        "frames 30\ndump\n"
        "key Return\ndump\n"                       // presses the focused CloseSpottedWindow
        "frames 120\nkey Space\nframes 5\ndump\n"  // no window: a tap, the creature hops
        "focus out\ndump\n"
        "key Tab\ndump\n"
        "key Escape\ndump\n"  // resumes
        "pad start\ndump\n"
        "pad dpdown\npad dpdown\npad dpdown\npad dpdown\ndump\n"
        "frames 30\npad a\n"  // Quit: the script ends here
        "dump\n";
    auto o = RunGame(
        {"--headless", "--script", "-", "--scene", "run", "--save-dir", dir.path, "--seed", "3"},
        script, dir);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    auto d = o.Dumps();
    // The script asks for nine dumps; the ninth comes after Quit and must not be answered.
    ASSERT_EQ(d.size(), 8u) << o.out;
    EXPECT_EQ(d[0].at("focus"), "CloseSpottedWindow");
    EXPECT_FALSE(d[0].at("paused").get<bool>());
    EXPECT_FALSE(Has(d[1].at("controls"), "CloseSpottedWindow"));
    EXPECT_TRUE(d[1].at("focus").is_null());
    // Five frames after the tap the creature may still be in the air or may already have landed
    // and scored, so either one proves the key worked.
    EXPECT_TRUE(d[2].at("run").at("player").at("isJumping").get<bool>() ||
                d[2].at("run").at("score").get<int>() > 0);
    EXPECT_TRUE(d[3].at("paused").get<bool>());
    EXPECT_EQ(d[3].at("focus"), "Resume");
    // Losing focus takes exactly one frame, and dumping takes none.
    EXPECT_EQ(d[3].at("frame"), d[2].at("frame").get<int>() + 1);
    EXPECT_EQ(d[4].at("focus"), "ToggleSound");
    EXPECT_FALSE(d[5].at("paused").get<bool>());
    EXPECT_TRUE(d[6].at("paused").get<bool>());
    // Focus was on ToggleSound when Escape closed the panel, so this also shows that the old place
    // is not remembered.
    EXPECT_EQ(d[6].at("focus"), "Resume") << "the panel opens on its main control";
    EXPECT_EQ(d[7].at("focus"), "Quit");

    // The game has exited by now, so the save is free to be opened here.
    auto reopened = core::SqliteStore::Open(dir.path);
    ASSERT_TRUE(reopened.store) << reopened.error;
    EXPECT_TRUE(reopened.warnings.empty());
    EXPECT_TRUE(reopened.store->HasKey(keys::kBonusCoins)) << "the save lost what it had";
}

TEST(DesktopBinaryTest, UnknownKeyPadOrFocusNamesStopTheScriptWithTheirLine) {
    TempDir dir;
    for (const std::string line : {"key Launch", "pad z", "focus sideways", "key"}) {
        auto o = RunGame({"--headless", "--script", "-", "--save-dir", dir.path},
                         "frames 1\n" + line + "\n", dir);
        EXPECT_EQ(o.exitCode, 2) << line;
        EXPECT_NE(o.err.find("script line 2"), std::string::npos) << o.err;
    }
}

// SDL's dummy video driver gives a real window with no display: the script drives it through
// the real input path, the log goes to its file and nothing is printed.
TEST(DesktopBinaryTest, AScriptDrivesTheRealWindowQuietlyAndTheSettingsAreKept) {
    TempDir dir;
    // The game inherits these variables, so they must be set before it starts. The two XDG folders
    // keep its log and settings inside the temporary folder, away from the user's own. They stay
    // set in this process afterwards, which is why each windowed test sets all four again.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    const std::string shot = dir / "window.png";
    auto o = RunGame(
        {"--script", "-", "--save-dir", dir.path, "--seed", "3"},
        "frames 2\nkey Return\nkey F11\nfocus out\ndump\nshot " + shot + "\nkey Escape\ndump\n",
        dir);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "") << "a normal start prints nothing";
    auto d = o.Dumps();
    ASSERT_EQ(d.size(), 2u) << o.out;
    EXPECT_TRUE(d[0].at("paused").get<bool>());
    EXPECT_EQ(d[0].at("focus"), "Resume");
    EXPECT_FALSE(d[1].at("paused").get<bool>());
    // A PNG file starts with a non-text byte followed by the letters PNG, so the comparison skips
    // the first byte.
    EXPECT_EQ(ReadFile(shot).substr(1, 3), "PNG");

    const std::string log = ReadFile(dir / "state/tumblet/tumblet.log");
    EXPECT_NE(log.find("info: "), std::string::npos) << "the log file is empty";
    // With exceptions turned off, broken JSON gives a discarded value, which the is_object check
    // below turns into a plain test failure.
    auto settings = json::parse(ReadFile(dir / "config/tumblet/settings.json"), nullptr, false);
    ASSERT_TRUE(settings.is_object());
    EXPECT_EQ(settings.at("fullscreen"), true) << "F11 was not kept";

    // --verbose prints the log too.
    auto verbose =
        RunGame({"--script", "-", "--save-dir", dir.path, "--verbose"}, "frames 2\n", dir);
    EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
    // The same kind of start printed nothing above, so this output comes from the flag.
    EXPECT_FALSE(verbose.err.empty());
}

// No sound device: one line says so, and nothing from the sound libraries themselves.
TEST(DesktopBinaryTest, WithoutASoundDeviceOneLineSaysSo) {
    TempDir dir;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // SDL has no driver of this name, so opening the sound fails while the dummy video still
    // works.
    setenv("SDL_AUDIODRIVER", "no-such-device", 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    auto o = RunGame({"--script", "-", "--save-dir", dir.path}, "frames 3\ndump\n", dir);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    // The dump shows that the game played on without sound.
    EXPECT_EQ(o.Dumps().size(), 1u);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    // Searching backwards from position 0 can match only at the very start. With the single
    // newline counted above, this message is the whole output.
    EXPECT_EQ(o.err.rfind("tumblet: playing without sound: ", 0), 0u) << o.err;
}

// SIGTERM, and SIGHUP when the terminal goes, end a windowed game as closing it does: the save
// and the window's place are kept.
class DesktopStopTest : public ::testing::TestWithParam<int> {};

TEST_P(DesktopStopTest, EndsAWindowedGameWithItsSaveAndSettings) {
    TempDir dir;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    // Stays at a value that no expected exit status equals until the signal has been sent.
    int status = -1;
    {
        // The inner block ends the game object before the save is reopened below, since a save
        // still held by a running game is refused as in use.
        testing_support::LiveGame game({"--script", "-", "--scene", "run", "--save-dir", dir.path});
        game.Send("frames 2");
        // An answered dump proves that the game is up and has played its frames, so the signal
        // reaches a running game and not one still starting.
        ASSERT_TRUE(game.Dump().is_object());
        status = game.Signal(GetParam(), 5);
    }
    // Shells report a death by signal as 128 plus its number: 143 for SIGTERM (15) and 129 for
    // SIGHUP (1).
    EXPECT_EQ(status, 128 + GetParam());
    auto reopened = core::SqliteStore::Open(dir.path);
    ASSERT_TRUE(reopened.store) << reopened.error;
    EXPECT_TRUE(reopened.warnings.empty());
    EXPECT_TRUE(reopened.store->HasKey(keys::kBonusCoins));
    auto settings = json::parse(ReadFile(dir / "config/tumblet/settings.json"), nullptr, false);
    ASSERT_TRUE(settings.is_object());
    // The config folder is new for this test, so the key can only come from the run that was just
    // stopped.
    EXPECT_TRUE(settings.contains("windowWidth"));
}

INSTANTIATE_TEST_SUITE_P(Signals, DesktopStopTest, ::testing::Values(SIGTERM, SIGHUP));

}  // namespace
