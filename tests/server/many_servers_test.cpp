// Two servers on one database, both taking the same runs at once: each run is verified once and
// ranked once, and both do part of the work.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "server/api.hpp"
#include "tests/server/fake_verifier.hpp"
#include "tests/server/scratch_db.hpp"

namespace server_test {
namespace {

using nlohmann::json;

class ManyServersTest : public testing::TestWithParam<Backend> {};

TEST_P(ManyServersTest, EachRunIsVerifiedAndRankedOnce) {
    ScratchDb db(GetParam());
    TUMBLET_REQUIRE_DB(db);
    constexpr int kThreads = 6, kPlayers = 12, kRunsEach = 5;
    // Each server has its own pool, verifier and play count; the database is all they share, so
    // any agreement between them has to come through it.
    struct Server {
        std::unique_ptr<server::StorePool> stores;
        FakeVerifier verifier;
        std::unique_ptr<server::Api> api;
    };
    Server servers[2];
    for (int i = 0; i < 2; ++i) {
        servers[i].stores = std::make_unique<server::StorePool>(db.url(), kThreads + 1);
        // Three milliseconds keep a verification under way long enough for the same run to arrive
        // at the other server.
        servers[i].verifier.delay = std::chrono::milliseconds(3);
        server::ApiOptions options;
        options.worker = "server" + std::to_string(i);
        // All requests come from one address in a quick burst, so the usual limits would refuse
        // many of them.
        options.runsPerMinutePerPlayer = options.postsPerMinutePerAddress = 1e6;
        options.runsBurstPerPlayer = options.postsBurstPerAddress = 1e6;
        servers[i].api =
            std::make_unique<server::Api>(*servers[i].stores, servers[i].verifier, options);
    }
    std::vector<std::string> tokens;
    for (int p = 0; p < kPlayers; ++p) {
        server::Request r{"POST", "/api/v1/players", {}, "", R"({"name": "p"})", "127.0.0.1"};
        // Players are registered through the two servers in turn, yet each token is later used at
        // both.
        tokens.push_back(json::parse(servers[p % 2].api->Handle(r).body)["token"]);
    }
    // Every run goes to both servers at the same moment, from threads of each.
    std::atomic<int> next{0}, created{0};
    // Two slots for each of the 60 runs. An index is handed out once, so threads never write the
    // same slot and need no lock.
    std::vector<std::string> runIds(kPlayers * kRunsEach * 2);
    auto client = [&](int serverIndex) {
        for (int i = next++; i < kPlayers * kRunsEach * 2; i = next++) {
            // Posts 14 and 15 both carry run 7, of player 7. The run number is also the salt, so
            // different runs have different replay texts while both posts of one run are
            // identical.
            const int run = i / 2, player = run % kPlayers;
            server::Request r{"POST",
                              "/api/v1/runs",
                              {},
                              "Bearer " + tokens[player],
                              FakeReplay(run, run, run % 3),
                              "127.0.0.1"};
            server::Response response = servers[(serverIndex + i) % 2].api->Handle(r);
            // A failure here leaves only this thread's lambda, so the count of created runs is
            // checked again after the join.
            ASSERT_EQ(response.status, 201) << response.body;
            runIds[i] = json::parse(response.body)["run"];
            ++created;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(client, t);
    for (auto& t : threads) t.join();
    ASSERT_EQ(created, kPlayers * kRunsEach * 2);

    for (int run = 0; run < kPlayers * kRunsEach; ++run) {
        // Whichever post came second must be given the run that the first one made.
        EXPECT_EQ(runIds[run * 2], runIds[run * 2 + 1]) << "run " << run;
    }
    // 120 posts, but only 60 plays between the two servers.
    EXPECT_EQ(servers[0].verifier.played + servers[1].verifier.played, kPlayers * kRunsEach);
    EXPECT_GT(servers[0].verifier.played, 0);
    EXPECT_GT(servers[1].verifier.played, 0);
    auto store = servers[0].stores->Acquire();
    EXPECT_EQ(store->db().Query("SELECT COUNT(*), COUNT(DISTINCT job_id) FROM runs").at(0).Int(0),
              kPlayers * kRunsEach);
    server::Rows byWorker =
        store->db().Query("SELECT verified_by, COUNT(*) FROM runs GROUP BY verified_by");
    EXPECT_EQ(byWorker.size(), 2u);
    // Each player's best is the highest of their runs.
    server::Request board{"GET", "/api/v1/boards/score", {{"limit", "100"}}, "", "", "127.0.0.1"};
    json entries = json::parse(servers[1].api->Handle(board).body)["entries"];
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kPlayers));
    // The highest run is 59, which belongs to player 11, since 59 % 12 is 11.
    EXPECT_EQ(entries[0]["value"], kPlayers * kRunsEach - 1);
    // The counts ranks are summed from stayed true through the concurrent rankings.
    for (server::Board board : {server::Board::kScore, server::Board::kCreatures}) {
        // Top's ranks and those EntryOf gives for a single player must agree.
        const auto top = store->Top(board, 100);
        for (const auto& e : top) EXPECT_EQ(store->EntryOf(board, e.player)->rank, e.rank);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ManyServersTest,
                         testing::Values(Backend::kSqlite, Backend::kPostgres), BackendName);

}  // namespace
}  // namespace server_test
