// The game from outside against a score server on 127.0.0.1: a new best played headless reaches
// the server's board as its replay, the account is kept in a settings file only its owner can
// read, Watch plays an entry's run, and a game killed while the server was away sends its run
// on the next start.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "replay/replay.hpp"
#include "tests/app/game_process.hpp"
#include "tests/platform/test_score_server.hpp"

namespace {

using nlohmann::json;
using testing_support::ClimbUntilTheFall;
using testing_support::Has;
using testing_support::LiveGame;
using testing_support::PortReservation;
using testing_support::ReadFile;
using testing_support::ScratchConfig;
using testing_support::TempDir;
using testing_support::TestScoreServer;

void PastTheTutorial(const TempDir& dir) {
    auto opened = core::SqliteStore::Open(dir.path);
    ASSERT_TRUE(opened.store) << opened.error;
    opened.store->SetInt(keys::kNarration, keys::narration::kDone);
    opened.store->SetInt(keys::kAge, 8);
}

// Dumps a frame at a time, with real time between, until `done` or ten seconds.
template <class Done>
json DumpUntil(LiveGame& game, Done done) {
    json d;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        game.Send("frames 1");
        d = game.Dump();
        if (done(d)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return d;
}

// From the garden into a run, up the hill until the fall, and on to the results.
json PlayABest(LiveGame& game) {
    game.Send("wait 3");
    game.Send("press StartGame");
    game.Send("wait 1");
    json fall = ClimbUntilTheFall(game);
    game.Send("wait 2");
    return fall;
}

std::string Settings(const std::string& server) {
    return json{{"leaderboardServer", server}}.dump();
}

TEST(ScoreServerBinaryTest, ANewBestIsRankedAndWatchedFromTheServersBoard) {
    TempDir dir;
    TestScoreServer server;
    ASSERT_NE(server.port, 0);
    ScratchConfig config(dir, Settings(server.url()));
    PastTheTutorial(dir);
    LiveGame game({"--headless", "--script", "-", "--save-dir", dir.path, "--seed", "5"});
    json fall = PlayABest(game);
    const int score = fall["run"]["score"].get<int>();
    ASSERT_GT(score, 0);

    json d = DumpUntil(game, [](const json& d) {
        return d["leaderboards"]["signedIn"] == true && d["leaderboards"]["pending"] == 0;
    });
    ASSERT_EQ(d["leaderboards"]["pending"], 0) << d["leaderboards"].dump();
    ASSERT_EQ(server.Runs().size(), 1u);
    replay::Replay sent;
    std::string error;
    ASSERT_TRUE(replay::Parse(server.Runs()[0].replay, sent, error)) << error;
    EXPECT_EQ(sent.result.score, score);

    // The account is in the settings file, readable by its owner alone, and nowhere in sight.
    const std::string path = dir.path + "/config/tumblet/settings.json";
    json settings = json::parse(ReadFile(path));
    const std::string token = settings.value("leaderboardToken", "");
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(settings["leaderboardPlayer"], server.Runs()[0].player);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(d.dump().find(token), std::string::npos);

    game.Send("press OpenLeaderboard");
    d = DumpUntil(game, [](const json& d) { return Has(d["controls"], "Watch0_0"); });
    ASSERT_TRUE(Has(d["controls"], "Watch0_0")) << d["controls"].dump();
    EXPECT_EQ(d["leaderboard"]["boards"][0]["entries"][0]["score"], score);
    EXPECT_EQ(d["leaderboard"]["boards"][0]["ownRank"], 1);
    game.Send("press Watch0_0");
    d = DumpUntil(game, [](const json& d) { return d["leaderboards"]["watching"] == true; });
    ASSERT_EQ(d["leaderboards"]["watching"], true);
    // A tap ends the watching, back on the board.
    game.Send("tap");
    d = game.Dump();
    EXPECT_EQ(d["leaderboards"]["watching"], false);
    EXPECT_EQ(d["leaderboard"]["showing"], true);
    EXPECT_EQ(d.dump().find(token), std::string::npos);
}

TEST(ScoreServerBinaryTest, ARunQueuedWhileTheServerWasAwaySurvivesAKill) {
    TempDir dir;
    PortReservation reserved;
    ASSERT_NE(reserved.port, 0);
    ScratchConfig config(dir, Settings("http://127.0.0.1:" + std::to_string(reserved.port)));
    PastTheTutorial(dir);
    {
        LiveGame game({"--headless", "--script", "-", "--save-dir", dir.path, "--seed", "5"});
        PlayABest(game);
        // The first try runs on the network thread, after the run has ended.
        json d =
            DumpUntil(game, [](const json& d) { return d["leaderboards"]["lastError"] != ""; });
        EXPECT_EQ(d["leaderboards"]["pending"], 1) << d["leaderboards"].dump();
        EXPECT_EQ(d["leaderboards"]["signedIn"], false);
        EXPECT_NE(d["leaderboards"]["lastError"], "");
    }  // SIGKILL
    TestScoreServer server(&reserved);
    ASSERT_EQ(server.port, reserved.port);
    LiveGame game({"--headless", "--script", "-", "--save-dir", dir.path, "--seed", "6"});
    json d = DumpUntil(game, [](const json& d) { return d["leaderboards"]["pending"] == 0; });
    EXPECT_EQ(d["leaderboards"]["pending"], 0) << d["leaderboards"].dump();
    EXPECT_EQ(server.Runs().size(), 1u);
}

}  // namespace
