/*
 * Drives the server's API in process, handing requests straight to Api::Handle with no network
 * between. Players register for a token, submit replays that a fake verifier judges, and are read
 * back from the boards. The tests run against each database backend, and share the fixture's store
 * pool, so they can also look at or prepare rows behind the API's back. The verifier's count of
 * played replays shows when an answer came from what was stored instead of a new verification.
 */
#include "server/api.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/tokens.hpp"
#include "tests/server/fake_verifier.hpp"
#include "tests/server/scratch_db.hpp"

namespace server_test {
namespace {

using nlohmann::json;
using server::Request;
using server::Response;

// The parameter picks the backend for the scratch database, and each test gets its own fixture.
class ApiTest : public testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        TUMBLET_REQUIRE_DB(db_);
        stores_ = std::make_unique<server::StorePool>(db_.url(), 4);
        // The limits are set far above what an ordinary test sends, so that only the rate limit
        // test, which reopens with small ones, meets a 429.
        server::ApiOptions options;
        options.worker = "w1";
        options.runsPerMinutePerPlayer = 600;
        options.runsBurstPerPlayer = 100;
        options.postsPerMinutePerAddress = 6000;
        options.postsBurstPerAddress = 1000;
        Reopen(options);
    }
    // Replaces the Api but keeps the pool, the verifier and the database, so stored players and
    // runs outlast the change of options.
    void Reopen(server::ApiOptions options) {
        api_ = std::make_unique<server::Api>(*stores_, verifier_, std::move(options));
    }
    Response Call(const std::string& method, const std::string& path, const std::string& body = "",
                  const std::string& token = "", std::map<std::string, std::string> query = {}) {
        // Every call comes from the same address and so draws on one address allowance. An empty
        // token sends an empty authorization value rather than a bare "Bearer ".
        Request r{method, path,       std::move(query), token.empty() ? "" : "Bearer " + token,
                  body,   "127.0.0.1"};
        return api_->Handle(r);
    }
    // A new player's id and token.
    std::pair<std::string, std::string> Register(const std::string& name) {
        // Registration is a POST as well, so it counts towards the address's limit.
        Response r = Call("POST", "/api/v1/players", json{{"name", name}}.dump());
        EXPECT_EQ(r.status, 201) << r.body;
        json j = json::parse(r.body);
        return {j["id"], j["token"]};
    }
    Response Submit(const std::string& token, const std::string& replay) {
        return Call("POST", "/api/v1/runs", replay, token);
    }
    // A board is read without a token. Only the entries are returned, and a wrong status fails the
    // test before they are used.
    json Board(const std::string& which, std::map<std::string, std::string> query = {}) {
        Response r = Call("GET", "/api/v1/boards/" + which, "", "", std::move(query));
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body)["entries"];
    }

    // The order matters: members are destroyed from last to first, so the Api goes before the pool
    // and verifier it was built with, and the pool before its database.
    ScratchDb db_{GetParam()};
    FakeVerifier verifier_;
    std::unique_ptr<server::StorePool> stores_;
    std::unique_ptr<server::Api> api_;
};

TEST_P(ApiTest, RegistersPlayersWithRandomTokensKeptOnlyAsHashes) {
    auto [id, token] = Register("Ada");
    EXPECT_GE(token.size(), 32u);  // 128 bits at least, as hex
    // The same name again is no conflict: it makes a second player with an id and token of its
    // own.
    auto [id2, token2] = Register("Ada");
    EXPECT_NE(id, id2);
    EXPECT_NE(token, token2);
    // Reads the table directly, since what is stored must be checked and not what the API chooses
    // to return.
    auto store = stores_->Acquire();
    server::Rows rows = store->db().Query("SELECT token_hash FROM players WHERE id = $1", {id});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].Text(0), token);
    EXPECT_EQ(rows[0].Text(0).find(token), std::string::npos);
}

struct NameCase {
    std::string body;
    int status;
};

TEST_P(ApiTest, ANameIsOneToTwentyPrintableCharacters) {
    // Length is counted in characters and not bytes: the name with the turtle has 17 characters
    // but 21 bytes in UTF-8, and passes. In the raw strings \t and \n are JSON escapes, so they
    // become control characters only once parsed. The bytes C3 28 are broken UTF-8, as 28 cannot
    // continue what C3 begins.
    const NameCase cases[] = {
        {R"({"name": "a"})", 201},
        {R"({"name": "twenty characters ok"})", 201},
        {R"({"name": "Zoë the climber 🐢"})", 201},
        {R"({"name": ""})", 400},
        {R"({"name": "twenty-one characters"})", 400},
        {R"({"name": "tab\there"})", 400},
        {R"({"name": "line\nbreak"})", 400},
        {"{\"name\": \"bad \xC3\x28 utf8\"}", 400},
        {R"({"name": 5})", 400},
        {R"({"nom": "a"})", 400},
        {R"(["a"])", 400},
        {"not json", 400},
    };
    for (const NameCase& c : cases) {
        Response r = Call("POST", "/api/v1/players", c.body);
        EXPECT_EQ(r.status, c.status) << c.body << " -> " << r.body;
        if (c.status == 400) {
            EXPECT_TRUE(json::parse(r.body).contains("error")) << r.body;
        }
    }
    // The refusal must also tell the player the rule, not just carry some error text.
    EXPECT_NE(Call("POST", "/api/v1/players", R"({"name": ""})").body.find("1 to 20 printable"),
              std::string::npos);
}

TEST_P(ApiTest, AVerifiedRunIsRankedAndItsReplayKept) {
    auto [id, token] = Register("Ada");
    const std::string replay = FakeReplay(42, 1, 3);
    Response r = Submit(token, replay);
    ASSERT_EQ(r.status, 201) << r.body;
    json j = json::parse(r.body);
    EXPECT_EQ(j["score"], 42);
    EXPECT_EQ(j["rank"], 1);
    const std::string run = j["run"];

    json score = Board("score");
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ(score[0]["player"], id);
    EXPECT_EQ(score[0]["name"], "Ada");
    EXPECT_EQ(score[0]["value"], 42);
    EXPECT_EQ(score[0]["rank"], 1);
    EXPECT_EQ(score[0]["date"].get<std::string>().size(), 10u);
    EXPECT_EQ(score[0]["run"], run) << "a best names its run, to be watched";
    EXPECT_EQ(Board("creatures")[0]["value"], 1);
    EXPECT_EQ(Board("creatures")[0]["run"], run) << "the run that added a creature is watched";

    Response back = Call("GET", "/api/v1/runs/" + run + "/replay");
    EXPECT_EQ(back.status, 200);
    // The replay must come back byte for byte, as it was submitted.
    EXPECT_EQ(back.body, replay);
    EXPECT_EQ(Call("GET", "/api/v1/runs/0123abcd/replay").status, 404);
}

// Runs are known by the replay's content, whoever sends it. A resend gets the first answer's run,
// and another player sending the same bytes gets that run too, without a place on the board.
TEST_P(ApiTest, TheSameReplayTwiceIsOneRun) {
    auto [id, token] = Register("Ada");
    auto [other, otherToken] = Register("Bob");
    const std::string replay = FakeReplay(42, 1);
    Response first = Submit(token, replay);
    Response again = Submit(token, replay);
    Response stolen = Submit(otherToken, replay);
    EXPECT_EQ(again.status, 201);
    EXPECT_EQ(json::parse(again.body)["run"], json::parse(first.body)["run"]);
    EXPECT_EQ(json::parse(stolen.body)["run"], json::parse(first.body)["run"]);
    // Three submissions but one verification: the second and third were answered from the stored
    // result.
    EXPECT_EQ(verifier_.played, 1);
    json score = Board("score");
    ASSERT_EQ(score.size(), 1u);
    EXPECT_EQ(score[0]["player"], id);

    // A refused one stays refused, with the same answer.
    const std::string forged = FakeReplay(90, 2, -1, 12);
    Response no = Submit(token, forged);
    EXPECT_EQ(no.status, 422);
    EXPECT_EQ(Submit(token, forged).body, no.body);
    // One more than before, for the first forged submission; its resend got the stored refusal
    // without being played.
    EXPECT_EQ(verifier_.played, 2);
}

TEST_P(ApiTest, RefusesWhatItCannotRank) {
    auto [id, token] = Register("Ada");
    struct Case {
        std::string replay, token;
        int status;
    };
    // Each row fails for one reason, and the replays differ from row to row so that no stored
    // answer is reused. The last body is one byte over the limit.
    const Case cases[] = {
        {FakeReplay(90, 1, -1, 12), token, 422},              // a raised score
        {R"({"build": "other", "claimed": 5})", token, 422},  // another build
        {"\x01\x02garbage", token, 400},                      // not a replay
        {"", token, 400},                                     // nothing
        {FakeReplay(5, 2), "", 401},                          // no token
        {FakeReplay(5, 3), std::string(64, 'a'), 401},        // an unknown token
        {std::string(server::kMaxBodyBytes + 1, 'x'), token, 413},
    };
    for (const Case& c : cases) {
        Response r = Submit(c.token, c.replay);
        EXPECT_EQ(r.status, c.status) << c.replay.substr(0, 40) << " -> " << r.body;
        EXPECT_TRUE(json::parse(r.body).contains("error")) << r.body;
    }
    EXPECT_EQ(Call("POST", "/api/v1/runs", FakeReplay(5, 4), "").status, 401);
    // Built by hand because Call always writes the Bearer scheme. The token itself is valid, so
    // only the scheme can cause the 401.
    Request basic{"POST", "/api/v1/runs", {}, "Basic " + token, FakeReplay(5, 5), "127.0.0.1"};
    EXPECT_EQ(api_->Handle(basic).status, 401);
    // No refused submission may leave an entry behind.
    EXPECT_TRUE(Board("score").empty());
}

// Running out of time says nothing final about the replay itself, so unlike a forged one it is
// played again when resent. Both calls send the same text, and the count of 2 shows that the first
// refusal was not reused.
TEST_P(ApiTest, ARunOverTheTimeBudgetIsRefusedButNotRemembered) {
    auto [id, token] = Register("Ada");
    json slow = json::parse(FakeReplay(5, 1));
    slow["overBudget"] = true;
    EXPECT_EQ(Submit(token, slow.dump()).status, 422);
    EXPECT_EQ(Submit(token, slow.dump()).status, 422);
    EXPECT_EQ(verifier_.played, 2);
}

TEST_P(ApiTest, RateLimitsPerPlayerAndPerAddress) {
    server::ApiOptions options;
    options.runsPerMinutePerPlayer = 1;
    options.runsBurstPerPlayer = 3;
    // One post a minute refills too slowly to matter here, so the bursts decide: 3 runs per player
    // and 8 posts for the address.
    options.postsPerMinutePerAddress = 1;
    options.postsBurstPerAddress = 8;
    Reopen(options);
    auto [a, tokenA] = Register("A");
    auto [b, tokenB] = Register("B");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Submit(tokenA, FakeReplay(i, i)).status, 201);
    Response limited = Submit(tokenA, FakeReplay(9, 9));
    EXPECT_EQ(limited.status, 429);
    // Another player from the same address goes on until the address's own limit.
    EXPECT_EQ(Submit(tokenB, FakeReplay(1, 100)).status, 201);
    EXPECT_EQ(Submit(tokenB, FakeReplay(2, 101)).status, 201);
    // The address's eight are spent: two registrations, A's three runs, A's refused fourth and B's
    // two. The refused post counts as well. B has used only two of its own three, so this 429
    // comes from the address.
    EXPECT_EQ(Submit(tokenB, FakeReplay(3, 102)).status, 429);
    EXPECT_EQ(Call("POST", "/api/v1/players", R"({"name": "C"})").status, 429);
    // The same registration from a different address passes, as each address has its own
    // allowance.
    Request elsewhere{"POST", "/api/v1/players", {}, "", R"({"name": "C"})", "10.0.0.2"};
    EXPECT_EQ(api_->Handle(elsewhere).status, 201);
}

TEST_P(ApiTest, BoardLimitsAndAroundAPlayer) {
    std::vector<std::string> ids;
    for (int i = 0; i < 15; ++i) {
        auto [id, token] = Register("p" + std::to_string(i));
        ids.push_back(id);
        // Scores fall from 100 to 86 in order of registration, so the player at index i has rank i
        // + 1 on the score board.
        ASSERT_EQ(Submit(token, FakeReplay(100 - i, i, i % 4)).status, 201);
    }
    // Fifteen players are ranked, so 10 is the default limit at work, while a limit of 100 returns
    // just the fifteen there are.
    EXPECT_EQ(Board("score").size(), 10u);
    EXPECT_EQ(Board("score", {{"limit", "3"}}).size(), 3u);
    EXPECT_EQ(Board("score", {{"limit", "100"}}).size(), 15u);
    EXPECT_EQ(Board("creatures", {{"limit", "100"}}).size(), 15u);
    // The limit must be a plain whole number from 1 to 100. The last value does not fit in 32 bits
    // and must be refused, not wrapped round into range.
    for (const char* bad : {"0", "101", "-1", "x", "", "1e3", "99999999999"}) {
        EXPECT_EQ(Call("GET", "/api/v1/boards/score", "", "", {{"limit", bad}}).status, 400) << bad;
    }
    Response around = Call("GET", "/api/v1/boards/score/around/" + ids[7]);
    ASSERT_EQ(around.status, 200);
    json entries = json::parse(around.body)["entries"];
    // Five neighbours on each side plus the player: ids[7] scored 93 and has rank 8, so the
    // entries run from rank 3 to 13 and the player sits at index 5.
    ASSERT_EQ(entries.size(), 11u);
    EXPECT_EQ(entries[5]["player"], ids[7]);
    EXPECT_EQ(entries[5]["rank"], 8);
    EXPECT_EQ(Call("GET", "/api/v1/boards/score/around/abcdef").status, 404);
    EXPECT_EQ(Call("GET", "/api/v1/boards/score/around/NOT-AN-ID").status, 404);
}

// A known path with the wrong method gives 405, and a path that matches nothing gives 404. Dots in
// place of a run id are not followed to another path.
TEST_P(ApiTest, UnknownPathsAndMethods) {
    EXPECT_EQ(Call("GET", "/api/v1/nothing").status, 404);
    EXPECT_EQ(Call("GET", "/elsewhere").status, 404);
    EXPECT_EQ(Call("GET", "/api/v1/runs").status, 405);
    EXPECT_EQ(Call("DELETE", "/api/v1/boards/score").status, 405);
    EXPECT_EQ(Call("GET", "/api/v1/boards/score/around/").status, 404);
    EXPECT_EQ(Call("GET", "/api/v1/runs/../players/replay").status, 404);
}

TEST_P(ApiTest, ASubmissionLeftByADeadServerIsVerifiedByAnother) {
    auto [id, token] = Register("Ada");
    const std::string replay = FakeReplay(7, 1);
    {
        // The dead server queued and took the job, then never answered.
        auto store = stores_->Acquire();
        // Stored under the replay's SHA-256, the key by which the client's later resend finds this
        // same job.
        server::Job job = store->Submit(id, server::Sha256Hex(replay), replay, 0);
        ASSERT_TRUE(store->Claim(job.id, "dead", 0, 30));
    }
    EXPECT_TRUE(api_->VerifyAbandoned());  // its lease is long over
    // Nothing is left to take over, which shows that the first call finished the job rather than
    // only claiming it.
    EXPECT_FALSE(api_->VerifyAbandoned());
    EXPECT_EQ(Board("score")[0]["value"], 7);
    // The client's resend gets the run already ranked.
    Response r = Submit(token, replay);
    EXPECT_EQ(r.status, 201);
    // Played once in all, by the takeover; the resend was answered from its result.
    EXPECT_EQ(verifier_.played, 1);
}

// Runs every test above once per backend, so the SQL behind the API has to behave alike on SQLite
// and PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, ApiTest, testing::Values(Backend::kSqlite, Backend::kPostgres),
                         BackendName);

}  // namespace
}  // namespace server_test
