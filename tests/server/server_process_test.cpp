// tumblet-server as a program, from outside: real runs of the game go in over HTTP, forged and
// broken ones are refused, and the board outlives restarts and kills; two servers share one
// database.

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "server/store.hpp"
#include "tests/server/recorded_runs.hpp"
#include "tests/server/scratch_db.hpp"

// POSIX has the program declare this variable itself. It is handed to posix_spawn so that the
// server inherits the test's environment.
extern char** environ;

namespace server_test {
namespace {

using nlohmann::json;

// Owns one server process at a time. The port and arguments outlive the process, so a Start after
// a Stop brings the same server back on the same port and database.
class ServerProcess {
  public:
    ServerProcess(const std::string& database, std::vector<std::string> extra = {})
        : port_(FreeTestPort()) {
        args_ = {
            TUMBLET_SERVER_BINARY, "--database", database,      "--port", std::to_string(port_),
            "--threads",           "4",          "--verifiers", "2"};
        // The extra options go after the common ones, and stay in args_ for later restarts too.
        args_.insert(args_.end(), extra.begin(), extra.end());
        Start();
    }
    ~ServerProcess() { Stop(SIGTERM); }
    void Start() {
        // posix_spawn wants an array of mutable pointers ended by a null. They point into args_,
        // which must not change until the call returns.
        std::vector<char*> argv;
        for (auto& a : args_) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 1 is the child's standard output, which is dropped. Its standard error still
        // shows among the test's own.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        httplib::Client probe("127.0.0.1", port_);
        // Up to 100 tries with 50 ms between them, so about five seconds of waiting. A 200 from a
        // board shows that the server both listens and answers requests, which a running process
        // alone would not.
        for (int i = 0; i < 100; ++i) {
            if (auto r = probe.Get("/api/v1/boards/score"); r && r->status == 200) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "the server did not come up";
    }
    void Stop(int signal) {
        // With no child there is nothing to stop, so a second Stop does nothing. Without this
        // check, kill with -1 would signal every process the user may signal.
        if (pid_ <= 0) return;
        kill(pid_, signal);
        int status = 0;
        // Waits for the process to be gone, not just signalled, so that a following Start does not
        // compete with it for the port.
        waitpid(pid_, &status, 0);
        // Only SIGTERM lets the server shut down in order and exit with 0. After SIGKILL the
        // status reports a signal, so there is no exit code to check.
        if (signal == SIGTERM) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        pid_ = -1;
    }
    httplib::Client Client() const {
        httplib::Client c("127.0.0.1", port_);
        // The answer to a posted run carries its verdict, so the client has to wait while the run
        // is verified.
        c.set_read_timeout(60, 0);
        return c;
    }

  private:
    int port_;
    std::vector<std::string> args_;
    // -1 while no child is running.
    pid_t pid_ = -1;
};

// Gives the new player's token, or an empty string when no answer came. A failed EXPECT does not
// end the test, so the caller goes on with what it got.
std::string Register(httplib::Client& c, const std::string& name) {
    auto r = c.Post("/api/v1/players", json{{"name", name}}.dump(), "application/json");
    EXPECT_TRUE(r && r->status == 201);
    return r ? json::parse(r->body).value("token", "") : "";
}

httplib::Result Send(httplib::Client& c, const std::string& token, const std::string& body) {
    return c.Post("/api/v1/runs", {{"Authorization", "Bearer " + token}}, body, "application/json");
}

class ServerProcessTest : public testing::TestWithParam<Backend> {};

TEST_P(ServerProcessTest, RanksWhatReproducesAndKeepsItAcrossRestarts) {
    ScratchDb db(GetParam());
    TUMBLET_REQUIRE_DB(db);
    const std::string run = RecordRun(11);
    ASSERT_FALSE(run.empty());
    const json claimed = json::parse(run);

    ServerProcess server(db.url());
    auto c = server.Client();
    const std::string token = Register(c, "Ada");
    auto accepted = Send(c, token, run);
    ASSERT_TRUE(accepted);
    ASSERT_EQ(accepted->status, 201) << accepted->body;
    const json answer = json::parse(accepted->body);
    EXPECT_EQ(answer["score"], claimed["result"]["score"]);
    EXPECT_EQ(answer["rank"], 1);

    json raised = claimed;
    // Only the claim changes, not the recorded play, so verification arrives at a score 5 lower
    // than claimed. The 422 must name the score as the reason.
    raised["result"]["score"] = claimed["result"]["score"].get<int>() + 5;
    auto forged = Send(c, token, raised.dump());
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 422) << forged->body;
    EXPECT_NE(forged->body.find("score"), std::string::npos) << forged->body;
    json otherBuild = claimed;
    otherBuild["build"] = "tumblet-0.0.1-elsewhere";
    EXPECT_EQ(Send(c, token, otherBuild.dump())->status, 422);
    EXPECT_EQ(Send(c, token, "\x89PNG garbage")->status, 400);
    EXPECT_EQ(Send(c, std::string(64, '0'), run)->status, 401);
    // Sending the accepted run again is no error: it answers with the id of the run already
    // ranked.
    EXPECT_EQ(json::parse(Send(c, token, run)->body)["run"], answer["run"]);

    // A clean stop, then a kill: the run stays ranked, its replay kept.
    for (int signal : {SIGTERM, SIGKILL}) {
        // Both rounds work on the same database, so the second also shows that the restart in the
        // first lost nothing.
        server.Stop(signal);
        server.Start();
        auto c2 = server.Client();
        auto board = c2.Get("/api/v1/boards/score?limit=10");
        ASSERT_TRUE(board);
        const json entries = json::parse(board->body)["entries"];
        // One entry, although the run was sent twice and a forged copy once.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0]["value"], claimed["result"]["score"]);
        EXPECT_EQ(entries[0]["name"], "Ada");
        auto replay = c2.Get("/api/v1/runs/" + answer["run"].get<std::string>() + "/replay");
        ASSERT_TRUE(replay);
        // The replay comes back byte for byte as it was posted, not as JSON written out anew.
        EXPECT_EQ(replay->body, run);
    }
}

TEST_P(ServerProcessTest, TwoServersOnOneDatabaseRankEachRunOnce) {
    ScratchDb db(GetParam());
    TUMBLET_REQUIRE_DB(db);
    constexpr int kRuns = 16;
    std::vector<std::string> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(RecordRun(100 + i));
        ASSERT_FALSE(runs.back().empty()) << "seed " << 100 + i;
    }
    // The worker names end up in verified_by, which the last check counts. The high rate keeps one
    // player's burst of 16 runs per server from being turned away.
    ServerProcess a(db.url(), {"--worker", "a", "--runs-per-minute", "100000"});
    ServerProcess b(db.url(), {"--worker", "b", "--runs-per-minute", "100000"});
    auto ca = a.Client();
    const std::string token = Register(ca, "Ada");
    // Every run to both.
    std::vector<std::string> answers(kRuns * 2);
    std::vector<std::thread> threads;
    for (int s = 0; s < 2; ++s) {
        // The server number is captured by value because the loop changes it. The rest is shared
        // by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, s] {
            auto c = (s == 0 ? a : b).Client();
            // From opposite ends, so that both verify part and meet over the same runs.
            for (int k = 0; k < kRuns; ++k) {
                // Server a takes runs 0 to 15 and server b 15 down to 0.
                const int i = s == 0 ? k : kRuns - 1 - k;
                auto r = Send(c, token, runs[i]);
                ASSERT_TRUE(r);
                ASSERT_EQ(r->status, 201) << r->body;
                // Each run has two neighbouring slots, one per server: run 3 sent to b goes to
                // slot 7. No two threads write the same element, so no lock is needed.
                answers[i * 2 + s] = json::parse(r->body)["run"];
            }
        });
    }
    for (auto& t : threads) t.join();
    // Whichever server verified a run, both must have answered with the same run id.
    for (int i = 0; i < kRuns; ++i) EXPECT_EQ(answers[i * 2], answers[i * 2 + 1]);
    server::Store store(server::OpenDb(db.url()));
    EXPECT_EQ(store.db().Query("SELECT COUNT(*) FROM runs").at(0).Int(0), kRuns);
    // 32 posts leave 16 rows, and both names occur among them, so neither server did all the work
    // alone.
    EXPECT_EQ(store.db().Query("SELECT COUNT(DISTINCT verified_by) FROM runs").at(0).Int(0), 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerProcessTest,
                         testing::Values(Backend::kSqlite, Backend::kPostgres), BackendName);

}  // namespace
}  // namespace server_test
