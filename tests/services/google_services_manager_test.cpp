// The leaderboard manager and the local boards that ship with the game: nothing while signed
// out, the reports of a run, the boards' order and where they are kept.

#include "services/google_services_manager.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/local_leaderboards.hpp"
#include "platform/local_leaderboard_provider.hpp"
#include "tests/app/game_process.hpp"
#include "tests/services/services_fixture.hpp"

namespace services::testing {
namespace {

TEST_F(ServicesRun, SignedOutTheLeaderboardsDoNothingAndSayNothing) {
    // Set before Start, because the manager's sign-in state is checked straight after it.
    boards.canSignIn = false;
    Start();
    GoogleServicesManager& gs = *GoogleServicesManager::Instance();
    EXPECT_FALSE(gs.isConnectedToGoogleServices);
    // Counted after start-up, so only lines written by the calls below would change the total.
    const size_t lines = engine->log().Lines().size();
    // A best score is stored so that there is something to submit; the empty report list is then
    // due to being signed out.
    store.SetInt(keys::kHighscore, 40);
    gs.SubmitHighscoreToLeaderboard();
    gs.SubmitTumbletsToLeaderboard(3);
    gs.OpenLeaderboard();
    // The same request again, this time through the run's own button handler instead of the
    // service manager.
    manager().OpenLeaderboard();
    EXPECT_TRUE(boards.reports.empty());
    EXPECT_EQ(boards.screens, 0);
    EXPECT_EQ(engine->log().Lines().size(), lines);
}

TEST_F(ServicesRun, ANewBestAndACatchAreReportedAndTheButtonOpensTheScreen) {
    // A stored best of 2 makes the five points scored below a new best, so the run's end has a
    // reason to report.
    store.SetInt(keys::kHighscore, 2);
    Start();
    ASSERT_TRUE(GoogleServicesManager::Instance()->isConnectedToGoogleServices);
    for (int i = 0; i < 5; ++i) manager().IncreaseScore();
    manager().GameOver();
    manager().caughtRareCharacter();
    manager().OpenLeaderboard();
    // Both entries are indexed below, so the test stops here unless there are exactly two reports,
    // the score first and the catch second.
    ASSERT_EQ(boards.reports.size(), 2u);
    EXPECT_EQ(boards.reports[0].id, "hs");
    EXPECT_EQ(boards.reports[0].score, 5);
    EXPECT_EQ(boards.reports[1].id, "tb");
    // The catch reports the total number of characters unlocked, not the single one just caught.
    EXPECT_EQ(boards.reports[1].score, manager().UnlockedCharacterCount());
    EXPECT_EQ(boards.screens, 1);
    // The run found its service manager on each of these calls, so the line for a missing one was
    // never logged.
    EXPECT_EQ(run::fixture::CountLog(*engine, run::fixture::kNoManager), 0);
}

TEST_F(ServicesRun, AFailedReportIsIgnored) {
    boards.failReports = true;
    Start();
    const size_t lines = engine->log().Lines().size();
    // The fake records the attempt and then completes it with a failure. One report in the list
    // shows that it isn't retried at once, and the unchanged line count that nothing is logged.
    GoogleServicesManager::Instance()->SubmitTumbletsToLeaderboard(4);
    EXPECT_EQ(boards.reports.size(), 1u);
    EXPECT_EQ(engine->log().Lines().size(), lines);
}

// ---- the local boards ----

TEST(LocalLeaderboards, BestFirstAndTheNewestFirstAmongEquals) {
    std::string error;
    auto boards = core::LocalLeaderboards::OpenInMemory(error);
    ASSERT_TRUE(boards) << error;
    struct Row {
        int64_t score;
        uint64_t ticks;
    };
    // Two reports in the same tick: the later one counts as newer.
    for (Row r : std::vector<Row>{{7, 100}, {12, 200}, {7, 300}, {3, 400}, {12, 150}, {7, 300}})
        ASSERT_TRUE(boards->Record("hs", r.score, r.ticks, error)) << error;
    // A score of 99 on another board would come first in the list below if the boards weren't kept
    // apart.
    ASSERT_TRUE(boards->Record("other", 99, 1, error));
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(boards->Record("many", i, i, error));

    auto top = boards->Top("hs", 10);
    std::vector<std::pair<int64_t, uint64_t>> got;
    for (const auto& e : top) got.emplace_back(e.score, e.ticks);
    // Higher scores come first, then later ticks. The 12 from tick 200 stands ahead of the 12 from
    // tick 150, although the latter was recorded after it, so the tick decides and not the order
    // of recording.
    EXPECT_EQ(got, (std::vector<std::pair<int64_t, uint64_t>>{
                       {12, 200}, {12, 150}, {7, 300}, {7, 300}, {7, 100}, {3, 400}}));
    auto many = boards->Top("many", 10);
    // Scores 0 to 11 were recorded and ten are asked for, so 11 down to 2 remain and the two
    // lowest, 1 and 0, are cut.
    ASSERT_EQ(many.size(), 10u);
    EXPECT_EQ(many.front().score, 11);
    EXPECT_EQ(many.back().score, 2);
}

TEST(LocalLeaderboards, DatesAreLocalCalendarDays) {
    // Ticks in one day. Dates are counted from tick 0, the first day of year 1, and 719162 days
    // later comes 1970-01-01.
    constexpr uint64_t kDay = core::GameClock::kTicksPerSecond * 86400;
    EXPECT_EQ(core::LeaderboardDate(0), "0001-01-01");
    EXPECT_EQ(core::LeaderboardDate(719162 * kDay), "1970-01-01");
    // One tick before the next midnight still belongs to the day that is ending, so the date
    // mustn't round up.
    EXPECT_EQ(core::LeaderboardDate(719162 * kDay + 20810 * kDay + kDay - 1), "2026-12-23");
    // The last two cases check the end of February: day 59 of 2023 is the 28th, and day 60 of
    // 2024, a leap year, is the 29th.
    EXPECT_EQ(core::LeaderboardDate((719162 + 19416) * kDay), "2023-02-28");
    EXPECT_EQ(core::LeaderboardDate((719162 + 19782) * kDay), "2024-02-29");
}

// In the save file, beside the progress it never touches, and there again next time.
TEST(LocalLeaderboards, KeptInTheSaveFileBesideTheProgress) {
    testing_support::TempDir dir;
    {
        // The inner scope closes the store before the file is opened again, so the second half
        // reads what was really written to disk.
        auto opened = core::SqliteStore::Open(dir.path);
        ASSERT_TRUE(opened.store) << opened.error;
        opened.store->SetInt("CoinCount", 5);
        std::string error;
        auto boards = core::LocalLeaderboards::Open(opened.store->Connection(), error);
        ASSERT_TRUE(boards) << error;
        ASSERT_TRUE(boards->Record("hs", 31, 10, error)) << error;
        // Only CoinCount is listed: the board's row shares the file but never appears as a
        // progress value.
        EXPECT_EQ(opened.store->All().size(), 1u);
    }
    auto opened = core::SqliteStore::Open(dir.path);
    ASSERT_TRUE(opened.store) << opened.error;
    // The board's data in the file must not look like damage to the store when it opens again.
    EXPECT_TRUE(opened.warnings.empty());
    EXPECT_EQ(opened.store->GetInt("CoinCount"), 5);
    std::string error;
    auto boards = core::LocalLeaderboards::Open(opened.store->Connection(), error);
    ASSERT_TRUE(boards) << error;
    ASSERT_EQ(boards->Top("hs", 10).size(), 1u);
    EXPECT_EQ(boards->Top("hs", 10)[0].score, 31);
}

// A full disk keeps a row as it keeps the progress: counted on the board meanwhile, saved with
// the pending values once the disk takes them, and still saved when the boards close first.
TEST(LocalLeaderboards, ARowTheDiskRefusesWaitsWithThePendingProgress) {
    testing_support::TempDir dir;
    {
        auto opened = core::SqliteStore::Open(dir.path);
        ASSERT_TRUE(opened.store) << opened.error;
        core::SqliteStore& store = *opened.store;
        // The refused commits below are expected, so their error messages are swallowed.
        store.SetErrorSink([](const std::string&) {});
        std::string error;
        auto boards = core::LocalLeaderboards::Open(store.Connection(), error);
        ASSERT_TRUE(boards) << error;
        ASSERT_TRUE(boards->Record("hs", 20, 5, error)) << error;
        bool full = true;
        // The check reads the variable on each commit, so changing full turns the simulated full
        // disk on and off.
        store.SetCommitCheck([&] { return !full; });
        // Record still succeeds while the disk refuses the row, because the row is kept as pending
        // and not lost.
        ASSERT_TRUE(boards->Record("hs", 40, 6, error)) << error;
        EXPECT_TRUE(store.HasPending());
        auto top = boards->Top("hs", 10);
        ASSERT_EQ(top.size(), 2u);
        EXPECT_EQ(top[0].score, 40) << "an unsaved row counts on the board";
        full = false;
        store.SetInt("CoinCount", 7);  // the next write takes it along
        EXPECT_FALSE(store.HasPending());
        // The row has moved from pending to saved; if it stayed in both places the board would
        // list three rows.
        EXPECT_EQ(boards->Top("hs", 10).size(), 2u) << "shown once, not twice";
        full = true;
        ASSERT_TRUE(boards->Record("hs", 30, 7, error)) << error;
        // The boards go away while the row of 30 is still refused, so that row has to be held by
        // the store's side to survive.
        boards.reset();
        full = false;
    }  // the store's last try saves the row of boards already gone
    auto opened = core::SqliteStore::Open(dir.path);
    ASSERT_TRUE(opened.store) << opened.error;
    std::string error;
    auto boards = core::LocalLeaderboards::Open(opened.store->Connection(), error);
    ASSERT_TRUE(boards) << error;
    auto top = boards->Top("hs", 10);
    // Each row took a different way to the disk: 20 was saved at once, 40 went with the CoinCount
    // write, and 30 was saved as the store closed.
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].score, 40);
    EXPECT_EQ(top[1].score, 30);
    EXPECT_EQ(top[2].score, 20);
}

TEST(LocalLeaderboardProvider, SignedInOnceItsTableOpensAndReportsOnlyToItsBoards) {
    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine(store, audio);
    int screens = 0;
    // The last argument is what opens the screen; here it only counts, so no real table is built.
    platform::LocalLeaderboardProvider provider(
        engine, {}, {{"hs", "Best"}, {"tb", "Caught"}},
        [&](core::GameObject&, const std::vector<core::LeaderboardTable>&, std::function<void()>) {
            ++screens;
        });
    // Begins as true, so a false below can only come from the completion, which has to run before
    // ReportScore returns.
    bool ok = true;
    std::string why;
    provider.ReportScore(3, "hs", [&](bool o, const std::string& e) { ok = o, why = e; });
    EXPECT_FALSE(ok);
    EXPECT_EQ(why, "not signed in");
    provider.ShowLeaderboardUI();
    EXPECT_EQ(screens, 0);

    ASSERT_TRUE(provider.SignIn());
    provider.ReportScore(3, "hs", [&](bool o, const std::string& e) { ok = o, why = e; });
    EXPECT_TRUE(ok) << why;
    // This id isn't among the two boards given to the provider, so the report fails even though
    // the player is signed in.
    provider.ReportScore(3, "elsewhere", [&](bool o, const std::string& e) { ok = o, why = e; });
    EXPECT_FALSE(ok);
    provider.ShowLeaderboardUI();
    provider.ShowLeaderboardUI();  // already up
    EXPECT_EQ(screens, 1);
    EXPECT_TRUE(provider.showing());
    provider.CloseLeaderboard();
    EXPECT_FALSE(provider.showing());
    // Tables follow the order in which the boards were given. The first has one entry, since the
    // report made before signing in left no row.
    auto tables = provider.Tables();
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].entries.size(), 1u);
    EXPECT_TRUE(tables[1].entries.empty());
}

// A report the file refuses comes back as a failure, not a crash.
TEST(LocalLeaderboardProvider, AReportTheFileRefusesIsAFailedCompletion) {
    // The test owns this handle. The provider lives in the inner scope, so it is gone before the
    // handle is closed.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    {
        core::MemoryStore store;
        core::NullAudioBackend audio;
        core::Engine engine(store, audio);
        platform::LocalLeaderboardProvider provider(engine, core::SqliteConnection(db),
                                                    {{"hs", "Best"}}, nullptr);
        ASSERT_TRUE(provider.SignIn());
        // Turned on only after signing in, so anything the provider has to write while opening is
        // already done. From here on SQLite refuses changes on this connection, and the report's
        // insert fails.
        sqlite3_exec(db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
        bool ok = true;
        std::string why;
        provider.ReportScore(3, "hs", [&](bool o, const std::string& e) { ok = o, why = e; });
        EXPECT_FALSE(ok);
        EXPECT_NE(why.find("couldn't save the score"), std::string::npos) << why;
    }
    sqlite3_close(db);
}

}  // namespace
}  // namespace services::testing
