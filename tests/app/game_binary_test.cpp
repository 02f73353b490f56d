// The game binary from outside: the command line, the headless script, a whole run, and the
// saved progress surviving kills, damage and a second copy.

#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "tests/app/game_process.hpp"

namespace {

using testing_support::LiveGame;
using testing_support::RunGame;
using testing_support::TempDir;

// A save of a player past the tutorial, whose runs offer the purple star.
void PastTheTutorial(const TempDir& dir) {
    auto opened = core::SqliteStore::Open(dir.path);
    ASSERT_TRUE(opened.store) << opened.error;
    opened.store->SetInt(keys::kNarration, 5);
}

// Climbs by tapping every 25 frames until the creature meets a hazard or a hill edge.
std::string ClimbUntilTheFall() {
    std::string script = "frames 90\n";
    for (int i = 0; i < 150; ++i) script += "tap\nframes 25\n";
    return script + "wait 4\ndump\n";
}

TEST(GameBinaryTest, AWholeRunSavesItsResultsAndPlayAgainStartsAFreshRun) {
    TempDir dir;
    PastTheTutorial(dir);
    std::string script = ClimbUntilTheFall() + "press Restart\nframes 2\ndump\n";
    auto o = RunGame(
        {"--headless", "--script", "-", "--scene", "run", "--save-dir", dir.path, "--seed", "11"},
        script, dir);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    auto dumps = o.Dumps();
    ASSERT_EQ(dumps.size(), 2u) << o.out;

    const auto& fall = dumps[0];
    const auto& run = fall.at("run");
    EXPECT_FALSE(run["player"]["active"].get<bool>());
    int score = run["score"], coins = run["coinCount"];
    EXPECT_GT(score, 0);
    EXPECT_EQ(fall.at("store").at(keys::kHighscore), score);
    EXPECT_EQ(fall.at("store").at(keys::kCoinCount), coins);
    EXPECT_EQ(fall.at("labels").at("endGameScoreText"), std::to_string(score));
    EXPECT_EQ(fall.at("labels").at("endGameHighscoreText"), std::to_string(score));
    EXPECT_EQ(fall.at("labels").at("endGameCoinsText"), std::to_string(coins));
    EXPECT_EQ(fall.at("labels").at("endGamePerfectText"), "0");
    EXPECT_EQ(fall.at("labels").at("endGameStarText"), "0 / 5");
    for (const char* control : {"Restart", "GoHome", "OpenCharacterMenu", "OpenLeaderboard"})
        EXPECT_NE(std::find(fall.at("controls").begin(), fall.at("controls").end(), control),
                  fall.at("controls").end())
            << control;
    // A new best with no leaderboard manager around says so.
    EXPECT_NE(std::find(fall.at("log").begin(), fall.at("log").end(),
                        "No Ad Manager, Please start from home!"),
              fall.at("log").end());

    const auto& again = dumps[1];
    EXPECT_EQ(again.at("run").at("score"), 0);
    EXPECT_TRUE(again.at("run").at("player").at("active").get<bool>());
    EXPECT_EQ(again.at("store").at(keys::kHighscore), score);
    // Only the on-screen Pause is left of the windows.
    EXPECT_EQ(again.at("controls"), nlohmann::json::array({"Pause"}));
}

TEST(GameBinaryTest, TheSameSeedPlaysTheSameRun) {
    TempDir a, b;
    PastTheTutorial(a);
    PastTheTutorial(b);
    auto first = RunGame(
        {"--headless", "--script", "-", "--scene", "run", "--save-dir", a.path, "--seed", "5"},
        ClimbUntilTheFall(), a);
    auto second = RunGame(
        {"--headless", "--script", "-", "--scene", "run", "--save-dir", b.path, "--seed", "5"},
        ClimbUntilTheFall(), b);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.Dumps().at(0)["run"], second.Dumps().at(0)["run"]);
}

TEST(GameBinaryTest, BadCommandLinesPrintTheUsageAndExitWithTwo) {
    TempDir dir;
    const std::vector<std::vector<std::string>> cases = {
        {"--fly"},
        {"--seed", "abc"},
        {"--seed", "12abc"},
        {"--seed", "1.5"},
        {"--seed"},
        {"--scene", "moon"},
        {"--script"},    // needs a file
        {"--headless"},  // needs a script
        {"--save-dir", ""},
        {"--script", ""},  // an empty path names no folder or file
        {"--headless", "--script", "-", "--seed", "-1"},
        {"--leaderboard-server", "file:///etc/passwd"},
    };
    for (const auto& args : cases) {
        auto o = RunGame(args, "", dir);
        EXPECT_EQ(o.exitCode, 2) << args[0];
        EXPECT_NE(o.err.find("usage: tumblet"), std::string::npos) << args[0];
    }
    for (const char* flag : {"--help", "-h"}) {
        auto help = RunGame({flag}, "", dir);
        EXPECT_EQ(help.exitCode, 0) << flag;
        EXPECT_NE(help.out.find("--save-dir DIR"), std::string::npos) << flag;
    }
}

// --version answers at once, with or without the flags a play needs, and starts no game.
TEST(GameBinaryTest, VersionPrintsAndExitsWithZero) {
    TempDir dir;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--version"}, {"--headless", "--version"}, {"--version", "--headless"}}) {
        auto o = RunGame(args, "", dir);
        EXPECT_EQ(o.exitCode, 0) << args.size();
        EXPECT_EQ(o.out.rfind("tumblet ", 0), 0u) << o.out;
        EXPECT_EQ(o.err, "");
    }
}

TEST(GameBinaryTest, AMalformedScriptLineStopsTheRunWithItsNumber) {
    TempDir dir;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"frames 2\n# a comment\nfly away\n", "script line 3"},
        {"frames -1\n", "script line 1"},
        {"dump\ntap 10\n", "script line 2"},
        {"wait soon\n", "script line 1"},
        {"tap 9999 1\n", "script line 1"},
        {"frames 1\nwait 1.5e17\n", "script line 2"},
        {"clock 1e300\n", "script line 1"},
        {"frames 1\nslide OnSliderChange 1.5\n", "script line 2"},
    };
    for (const auto& [script, where] : cases) {
        auto o = RunGame({"--headless", "--script", "-", "--save-dir", dir.path}, script, dir);
        EXPECT_EQ(o.exitCode, 2) << script;
        EXPECT_NE(o.err.find(where), std::string::npos) << o.err;
    }
}

TEST(GameBinaryTest, AScriptThatCannotBeReadRunsNothingAndExitsWithOne) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    for (const std::string& script : {dir / "folder", dir / "missing.txt"}) {
        auto o = RunGame({"--headless", "--script", script, "--save-dir", dir.path}, "", dir);
        EXPECT_EQ(o.exitCode, 1) << script;
        EXPECT_NE(o.err.find("cannot read the script " + script), std::string::npos) << o.err;
        EXPECT_TRUE(o.out.empty());
    }
}

TEST(GameBinaryTest, AScriptFileWithCrLineEndsRunsEveryLine) {
    TempDir dir;
    std::ofstream(dir / "script.txt", std::ios::binary) << "frames 3\rframes 4\r\ndump\r";
    auto o =
        RunGame({"--headless", "--script", dir / "script.txt", "--save-dir", dir.path}, "", dir);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    ASSERT_EQ(o.Dumps().size(), 1u) << o.out;
    EXPECT_EQ(o.Dumps()[0]["frame"], 7);
}

struct StopCase {
    int signal;
    bool fromFile;  // a long wait in a script file, or a pipe that waits for its next line
};

class GameStopTest : public ::testing::TestWithParam<StopCase> {};

// timeout(1), Ctrl-C and a closed terminal: the game stops within a frame or two, as a shell
// expects it to, and the save is closed cleanly.
TEST_P(GameStopTest, AStopSignalStopsAHeadlessGamePromptly) {
    TempDir dir;
    PastTheTutorial(dir);
    std::ofstream(dir / "script.txt") << "frames 2\ndump\nwait 100000\n";
    std::vector<std::string> args = {"--headless", "--scene", "run",
                                     "--save-dir", dir.path,  "--script"};
    args.push_back(GetParam().fromFile ? dir / "script.txt" : "-");
    int status = -1;
    {
        LiveGame game(args);
        // A file runs its own lines and ignores these; a pipe runs them and then waits.
        game.Send("frames 2");
        ASSERT_TRUE(game.Dump().is_object());
        status = game.Signal(GetParam().signal, 5);
    }
    EXPECT_EQ(status, 128 + GetParam().signal);
    auto reopened = core::SqliteStore::Open(dir.path);
    ASSERT_TRUE(reopened.store) << reopened.error;
    EXPECT_TRUE(reopened.warnings.empty());
    EXPECT_EQ(reopened.store->GetInt("Narration"), 5);
    EXPECT_TRUE(reopened.store->HasKey("BonusCoins"));
}

INSTANTIATE_TEST_SUITE_P(Signals, GameStopTest,
                         ::testing::Values(StopCase{SIGTERM, true}, StopCase{SIGINT, true},
                                           StopCase{SIGHUP, true}, StopCase{SIGTERM, false},
                                           StopCase{SIGINT, false}, StopCase{SIGHUP, false}));

TEST(GameBinaryTest, PressingAControlThatIsNotShownSaysSoAndGoesOn) {
    TempDir dir;
    auto o = RunGame({"--headless", "--script", "-", "--save-dir", dir.path},
                     "press Restart\ndump\n", dir);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_NE(o.err.find("no control named Restart is shown"), std::string::npos);
    EXPECT_EQ(o.Dumps().size(), 1u);
}

TEST(GameBinaryTest, ShotSavesAPictureOfTheFrame) {
    TempDir dir;
    std::string png = dir / "frame.png";
    auto o = RunGame({"--headless", "--script", "-", "--save-dir", dir.path},
                     "frames 30\nshot " + png + "\n", dir);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    std::string bytes = testing_support::ReadFile(png);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

// ---- saved progress ----

TEST(GameBinaryTest, AKilledGameLosesNoWriteThatReturned) {
    TempDir dir;
    PastTheTutorial(dir);
    int best = 0;
    {
        LiveGame game({"--headless", "--script", "-", "--scene", "run", "--save-dir", dir.path,
                       "--seed", "11"});
        for (const std::string& line : {std::string("frames 90")}) game.Send(line);
        // Play on until the fall has saved a high score, then pull the plug.
        for (int i = 0; i < 150 && best == 0; ++i) {
            game.Send("tap");
            game.Send("frames 25");
            auto d = game.Dump();
            if (d.contains("store") && d.at("store").contains(keys::kHighscore))
                best = d.at("store").at(keys::kHighscore);
        }
        ASSERT_GT(best, 0);
        game.Kill();
    }
    auto reopened = core::SqliteStore::Open(dir.path);
    ASSERT_TRUE(reopened.store) << reopened.error;
    EXPECT_TRUE(reopened.warnings.empty());
    EXPECT_EQ(reopened.store->GetInt(keys::kHighscore), best);
    EXPECT_TRUE(reopened.store->HasKey(keys::kBonusCoins));
}

TEST(GameBinaryTest, ADamagedSaveIsKeptAsideAndTheGameStartsFresh) {
    TempDir dir;
    std::ofstream(dir / "progress.db") << "these bytes were never a database";
    auto o = RunGame({"--headless", "--script", "-", "--scene", "run", "--save-dir", dir.path},
                     "frames 5\ndump\n", dir);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    // One clear line naming the damaged file and where it was kept.
    std::string damaged = dir / "progress.db";
    ASSERT_NE(o.err.find(damaged), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("progress.db.damaged-"), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        if (entry.path().filename().string().rfind("progress.db.damaged-", 0) == 0)
            kept = testing_support::ReadFile(entry.path()) == "these bytes were never a database";
    EXPECT_TRUE(kept);
    EXPECT_TRUE(o.Dumps().at(0)["store"].contains(keys::kBonusCoins));
}

// The disk fills up under a running game: the file size limit of the game's process drops to 0
// and comes back, as space would.
TEST(GameBinaryTest, WhileTheDiskIsFullTheGameSaysSoAndSavesOnceItCan) {
    TempDir dir;
    PastTheTutorial(dir);
    // The game must see the refused writes, not the signal that comes with them by default.
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before);
    LiveGame game(
        {"--headless", "--script", "-", "--scene", "run", "--save-dir", dir.path, "--seed", "11"});
    sigaction(SIGXFSZ, &before, nullptr);
    game.Send("frames 90");
    ASSERT_TRUE(game.Dump().is_object());
    rlimit normal{};
    ASSERT_EQ(prlimit(game.pid(), RLIMIT_FSIZE, nullptr, &normal), 0);
    rlimit full = normal;
    full.rlim_cur = 0;
    ASSERT_EQ(prlimit(game.pid(), RLIMIT_FSIZE, &full, nullptr), 0);

    nlohmann::json d;
    int best = 0;
    for (int i = 0; i < 150 && best == 0; ++i) {
        game.Send("tap");
        game.Send("frames 25");
        d = game.Dump();
        ASSERT_TRUE(d.is_object());
        if (d.at("store").contains("Highscore")) best = d.at("store").at("Highscore");
    }
    ASSERT_GT(best, 0);
    // The game plays on with what it wrote, and says it isn't saved.
    const auto& pending = d.at("store").at("pending");
    EXPECT_TRUE(std::is_sorted(pending.begin(), pending.end())) << pending;
    for (const char* key : {"CoinCount", "Highscore"})
        EXPECT_NE(std::find(pending.begin(), pending.end(), key), pending.end()) << key;
    const std::string notice = d.at("labels").value("saveNotice", "");
    EXPECT_EQ(notice.rfind("Progress can't be saved: ", 0), 0u) << notice;
    EXPECT_GT(notice.size(), std::string("Progress can't be saved: ").size()) << notice;

    // Space again: within a second everything is on disk and the notice is gone.
    ASSERT_EQ(prlimit(game.pid(), RLIMIT_FSIZE, &normal, nullptr), 0);
    game.Send("wait 1.1");
    d = game.Dump();
    EXPECT_TRUE(d.at("store").at("pending").empty()) << d.at("store").at("pending");
    EXPECT_FALSE(d.at("labels").contains("saveNotice")) << d.at("labels");
    game.Kill();

    auto reopened = core::SqliteStore::Open(dir.path);
    ASSERT_TRUE(reopened.store) << reopened.error;
    EXPECT_EQ(reopened.store->GetInt("Highscore"), best);
    EXPECT_TRUE(reopened.store->HasKey("CoinCount"));
}

// Values no build of the game writes: text that is not UTF-8, a number that is not whole.
TEST(GameBinaryTest, AHandEditedSaveStillPlaysAndDumps) {
    TempDir dir;
    PastTheTutorial(dir);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO progress VALUES(CAST(X'4EFF' AS TEXT), "
                           "CAST(X'41FE' AS TEXT)), ('PurpleStar', 2.5)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto o = RunGame({"--headless", "--script", "-", "--scene", "run", "--save-dir", dir.path},
                     "frames 5\ndump\nframes 5\ndump\n", dir);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const auto dumps = o.Dumps();
    ASSERT_EQ(dumps.size(), 2u) << o.out;
    EXPECT_EQ(dumps[0].at("store").at("N\uFFFD"), "A\uFFFD");
    EXPECT_FALSE(dumps[0].at("store").contains("PurpleStar"));
    EXPECT_EQ(dumps[0].at("labels").at("starText"), "0 / 5");
    // One warning however often the game reads it.
    size_t warnings = 0;
    for (size_t at = o.err.find("\"PurpleStar\""); at != std::string::npos;
         at = o.err.find("\"PurpleStar\"", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << o.err;
}

TEST(GameBinaryTest, AnUnwritableSaveFolderIsAClearErrorNotACrash) {
    TempDir dir;
    std::ofstream(dir / "plain-file") << "x";
    auto o = RunGame({"--headless", "--script", "-", "--save-dir", dir / "plain-file/saves"},
                     "dump\n", dir);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find("plain-file"), std::string::npos) << o.err;
    EXPECT_TRUE(o.Dumps().empty());
}

TEST(GameBinaryTest, ASecondRunningCopySaysTheSaveIsInUse) {
    TempDir dir;
    LiveGame first({"--headless", "--script", "-", "--save-dir", dir.path});
    ASSERT_TRUE(first.Dump().is_object());  // it is up and holds the save
    auto second = RunGame({"--headless", "--script", "-", "--save-dir", dir.path}, "dump\n", dir);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("in use"), std::string::npos) << second.err;
}

// Stopped while it waits for the first to let go, the second stops then, not after the wait.
TEST(GameBinaryTest, ASecondCopyAskedToStopWhileItWaitsStopsAtOnce) {
    TempDir dir;
    LiveGame first({"--headless", "--script", "-", "--save-dir", dir.path});
    ASSERT_TRUE(first.Dump().is_object());
    LiveGame second({"--headless", "--script", "-", "--save-dir", dir.path});
    usleep(300'000);  // well into its second of waiting
    EXPECT_EQ(second.Signal(SIGTERM, 5), 128 + SIGTERM);
}

}  // namespace
