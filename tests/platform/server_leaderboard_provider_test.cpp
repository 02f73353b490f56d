// The game against a score server on 127.0.0.1: registering on first use, runs queued in the
// save and sent, the server's boards on the screen with Watch, the device's boards offline, the
// pause between tries, the server's refusals, and a token that never shows.

#include "platform/server_leaderboard_provider.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/game.hpp"
#include "core/progress_store.hpp"
#include "services/google_services_manager.hpp"
#include "tests/platform/test_score_server.hpp"
#include "tests/run/run_fixture.hpp"

namespace {

using run::fixture::Frames;
using run::fixture::Press;
using run::fixture::Shown;
using testing_support::TestScoreServer;

class ScoreServerGame : public ::testing::Test {
  protected:
    void Start(const std::string& server, core::SqliteConnection db = {},
               core::ProgressStore* saved = nullptr) {
        settings.leaderboardServer = server;
        game = std::make_unique<app::Game>(saved ? *saved : store, audio, 3,
                                           run::fixture::SharedGameData(), settings, db);
        game->onAccountChanged = [this](const app::Settings& s) {
            settings.leaderboardPlayer = s.leaderboardPlayer;
            settings.leaderboardToken = s.leaderboardToken;
            settings.leaderboardName = s.leaderboardName;
            ++accountsKept;
        };
        game->Start(app::kHomeScene);
    }
    // Frames, with real time between them for the answers, until `done` or five seconds.
    template <class Done>
    bool FramesUntil(Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            Frames(engine(), 1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // A finished run worth ranking, as this replay.
    void FinishABest(const std::string& replay) { server().SubmitRun(replay); }
    core::Engine& engine() { return game->engine(); }
    platform::ServerLeaderboardProvider& server() { return *game->serverBoards(); }
    nlohmann::json Status() { return game->Dump()["leaderboards"]; }
    bool LogHas(const std::string& text) {
        for (const auto& line : engine().log().Lines())
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }

    app::Settings settings;
    int accountsKept = 0;
    core::MemoryStore store;
    core::NullAudioBackend audio;
    std::unique_ptr<app::Game> game;
};

TEST_F(ScoreServerGame, RegistersOnceSendsTheRunAndShowsTheServersBoard) {
    TestScoreServer serverSide;
    ASSERT_NE(serverSide.port, 0);
    Start(serverSide.url());
    ASSERT_TRUE(FramesUntil([&] { return server().online(); }));
    EXPECT_EQ(accountsKept, 1);
    EXPECT_FALSE(settings.leaderboardToken.empty());
    EXPECT_EQ(settings.leaderboardPlayer, "p1");

    FinishABest("score:42 creatures:2");
    EXPECT_EQ(Status()["pending"], 1);
    ASSERT_TRUE(FramesUntil([&] { return Status()["pending"] == 0; }));
    ASSERT_EQ(serverSide.Runs().size(), 1u);
    EXPECT_EQ(serverSide.Runs()[0].player, "p1");
    EXPECT_EQ(serverSide.Requests("players"), 1);

    services::GoogleServicesManager::Instance()->OpenLeaderboard();
    ASSERT_TRUE(FramesUntil([&] {
        auto boards = game->Dump()["leaderboard"]["boards"];
        return boards[0]["entries"].size() == 1 && boards[0].contains("ownRank");
    }));
    nlohmann::json board = game->Dump()["leaderboard"]["boards"][0];
    EXPECT_EQ(board["entries"][0]["score"], 42);
    EXPECT_EQ(board["entries"][0]["name"], settings.leaderboardName);
    EXPECT_EQ(board["entries"][0]["own"], true);
    EXPECT_EQ(board["ownRank"], 1);
    EXPECT_TRUE(Shown(engine(), "Watch0_0"));
    EXPECT_TRUE(Shown(engine(), "Watch1_0"));
    EXPECT_EQ(Status()["signedIn"], true);
    EXPECT_EQ(Status()["lastError"], "");

    // The token is the player's secret: in no dump and no log line.
    const std::string everything = game->Dump().dump();
    EXPECT_EQ(everything.find(settings.leaderboardToken), std::string::npos);
    for (const auto& line : engine().log().Lines())
        EXPECT_EQ(line.text.find(settings.leaderboardToken), std::string::npos) << line.text;
}

TEST_F(ScoreServerGame, WatchFetchesTheEntrysReplayForTheGameToPlay) {
    TestScoreServer serverSide;
    ASSERT_NE(serverSide.port, 0);
    Start(serverSide.url());
    std::string watched;
    server().onReplay = [&](const std::string& replay) { watched = replay; };
    ASSERT_TRUE(FramesUntil([&] { return server().online(); }));
    FinishABest("score:7 creatures:1");
    services::GoogleServicesManager::Instance()->OpenLeaderboard();
    ASSERT_TRUE(FramesUntil([&] { return Shown(engine(), "Watch0_0"); }));
    ASSERT_TRUE(Press(engine(), "Watch0_0"));
    ASSERT_TRUE(FramesUntil([&] { return !watched.empty(); }));
    EXPECT_EQ(watched, "score:7 creatures:1");
    EXPECT_TRUE(server().showing());
}

// The queue is in the save: a game closed (or killed) offline sends it on its next start.
TEST_F(ScoreServerGame, OfflineTheRunWaitsInTheSaveAndTheDevicesBoardsAreShown) {
    // Reserved for this test, and nothing answers there yet.
    testing_support::PortReservation reserved;
    const int port = reserved.port;
    ASSERT_NE(port, 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    const auto dir =
        std::filesystem::temp_directory_path() / ("tumblet-queue-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        auto opened = core::SqliteStore::Open(dir.string());
        ASSERT_TRUE(opened.store) << opened.error;
        Start(url, opened.store->Connection(), opened.store.get());
        ASSERT_TRUE(FramesUntil([&] { return !Status()["lastError"].get<std::string>().empty(); }));
        EXPECT_EQ(Status()["signedIn"], false);
        // Not yet registered, so the run waits for the account too.
        game->leaderboards().ReportScore(9, settings.leaderboardHighscore, nullptr);
        FinishABest("score:9 creatures:1");
        Frames(engine(), 30);
        EXPECT_EQ(Status()["pending"], 1);
        services::GoogleServicesManager::Instance()->OpenLeaderboard();
        Frames(engine(), 1);
        nlohmann::json dump = game->Dump();
        EXPECT_EQ(dump["labels"]["leaderboardNote"], "Offline: the boards of this device");
        EXPECT_EQ(dump["leaderboard"]["boards"][0]["entries"][0]["score"], 9);
        EXPECT_FALSE(Shown(engine(), "Watch0_0"));
        game.reset();
    }
    TestScoreServer serverSide(&reserved);
    ASSERT_EQ(serverSide.port, port);
    auto opened = core::SqliteStore::Open(dir.string());
    ASSERT_TRUE(opened.store) << opened.error;
    Start(url, opened.store->Connection(), opened.store.get());
    EXPECT_EQ(Status()["pending"], 1);
    ASSERT_TRUE(FramesUntil([&] { return Status()["pending"] == 0; }));
    EXPECT_EQ(serverSide.Runs().size(), 1u);
    game.reset();
    opened.store.reset();
    std::filesystem::remove_all(dir);
}

// A server that keeps failing is asked again after 1, 2, 4, 8 ... seconds, not every frame.
TEST_F(ScoreServerGame, AFailingServerIsTriedAgainAfterGrowingPauses) {
    TestScoreServer serverSide;
    ASSERT_NE(serverSide.port, 0);
    Start(serverSide.url());
    ASSERT_TRUE(FramesUntil([&] { return server().online(); }));
    serverSide.Answer(std::vector<int>(100, 503));
    FinishABest("score:5 creatures:1");
    // 20 seconds of frames: tries at about 0, 1, 3, 7 and 15 s (each pause +-25%). Each answer
    // is waited for in real time without running frames, so the game's time is the pauses only.
    for (int i = 0; i < 20 * 60; ++i) {
        Frames(engine(), 1);
        for (int w = 0; w < 5000 && server().exchanging(); ++w) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            server().Tick(0);
        }
    }
    EXPECT_GE(serverSide.Requests("runs"), 4);
    EXPECT_LE(serverSide.Requests("runs"), 6);
    EXPECT_EQ(Status()["pending"], 1);
    EXPECT_EQ(Status()["signedIn"], false);
    // Back again: the run goes at the next try, within the longest pause.
    serverSide.Answer({});
    Frames(engine(),
           static_cast<int>(platform::ServerLeaderboardProvider::kMaxBackoff * 1.25f * 60));
    ASSERT_TRUE(FramesUntil([&] { return Status()["pending"] == 0; }));
    EXPECT_EQ(Status()["signedIn"], true);
}

struct Refusal {
    int status;
    int pendingAfter;  // 0: dropped for good (or sent after registering again)
    int registrations;
    bool error;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << "status " << r.status;
}

class ScoreServerRefusal : public ScoreServerGame, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ScoreServerRefusal, IsAnsweredAsItDeserves) {
    const Refusal r = GetParam();
    TestScoreServer serverSide;
    ASSERT_NE(serverSide.port, 0);
    Start(serverSide.url());
    ASSERT_TRUE(FramesUntil([&] { return server().online(); }));
    if (r.status == 401)
        serverSide.ForgetPlayers();
    else
        serverSide.Answer({r.status});
    FinishABest("score:11 creatures:1");
    ASSERT_TRUE(
        FramesUntil([&] { return serverSide.Requests("runs") >= 1 && !server().exchanging(); }));
    FramesUntil([&] { return Status()["pending"] == r.pendingAfter && !server().exchanging(); });
    EXPECT_EQ(Status()["pending"], r.pendingAfter);
    EXPECT_EQ(serverSide.Requests("players"), r.registrations);
    EXPECT_EQ(!Status()["lastError"].get<std::string>().empty(), r.error);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ScoreServerRefusal,
    ::testing::Values(Refusal{422, 0, 1, true},   // does not reproduce: never taken
                      Refusal{400, 0, 1, true},   // malformed
                      Refusal{413, 0, 1, true},   // too large
                      Refusal{429, 1, 1, true},   // too many: kept for later
                      Refusal{401, 0, 2, true}),  // unknown token: registers again, then sent
    [](const auto& info) { return "Status" + std::to_string(info.param.status); });

}  // namespace
