/*
 * Checks the job queue, the rankings and the schema upgrades of the store on SQLite and PostgreSQL
 * alike. A run enters as a job through Submit, is held by one worker under a lease after Claim,
 * and reaches the boards through FinishVerified; FinishRejected and Release are the other ways
 * out. Times are passed in as plain seconds, so leases run out and ties arise without any waiting.
 * The board tests hold Top, EntryOf and Around against each other, since all three must give the
 * same ranks.
 */
#include "server/store.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "server/db.hpp"
#include "tests/server/scratch_db.hpp"

namespace server_test {
namespace {

using server::Board;
using server::JobState;
using server::RunResult;
using server::Store;

// Gives each test a fresh database with the players aa, bb, cc and dd, none of whom has a run yet.
class StoreTest : public testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        // Skipping here returns from SetUp, and GoogleTest then leaves out the test body, so no
        // test meets a null store_.
        TUMBLET_REQUIRE_DB(db_);
        store_ = std::make_unique<Store>(server::OpenDb(db_.url()));
        for (const char* p : {"aa", "bb", "cc", "dd"}) {
            store_->CreatePlayer(p, std::string("name-") + p, std::string("hash-") + p);
        }
    }
    // Queues, claims and ranks one run; its run id.
    std::string Rank(const std::string& player, int score, int caught, std::int64_t now) {
        // The hash is built from everything that tells two runs apart. Two calls with equal
        // arguments would give the same hash and so land on the same job, which is already
        // finished by then.
        const std::string hash = player + std::to_string(score) + "/" + std::to_string(now) + "/" +
                                 std::to_string(caught);
        server::Job job = store_->Submit(player, hash, "replay " + hash, now);
        // The lease starts and the verdict comes at the same time, so the job is surely still held
        // when it is finished.
        EXPECT_TRUE(store_->Claim(job.id, "w1", now, 30));
        const std::string run = "r" + std::to_string(job.id);
        EXPECT_TRUE(store_->FinishVerified(job.id, "w1", run, {score, caught, 60}, now));
        return run;
    }

    // Declared before store_ and so destroyed after it: the store closes its connection before the
    // database goes away.
    ScratchDb db_{GetParam()};
    std::unique_ptr<Store> store_;
};

TEST_P(StoreTest, MigratesOnceAndRefusesANewerSchema) {
    EXPECT_EQ(store_->SchemaVersion(), server::LatestSchemaVersion());
    // A second open finds everything in place and keeps the data.
    Store again(server::OpenDb(db_.url()));
    EXPECT_EQ(again.SchemaVersion(), server::LatestSchemaVersion());
    EXPECT_TRUE(again.PlayerById("aa"));

    // Poses as a newer server by recording a migration one past the latest known here. Opening
    // must then throw instead of working on a schema it does not know.
    again.db().Query("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, 0)",
                     {std::int64_t{server::LatestSchemaVersion() + 1}});
    EXPECT_THROW(Store(server::OpenDb(db_.url())), server::DbError);
}

TEST_P(StoreTest, FindsPlayersByTheirTokenHashOnly) {
    ASSERT_TRUE(store_->PlayerByTokenHash("hash-bb"));
    EXPECT_EQ(store_->PlayerByTokenHash("hash-bb")->id, "bb");
    // A player's id is no token hash, and the quoted text below is compared as a value, not run as
    // SQL.
    EXPECT_FALSE(store_->PlayerByTokenHash("bb"));
    EXPECT_FALSE(store_->PlayerByTokenHash("' OR 1=1 --"));
    // Two players never share a token.
    EXPECT_THROW(store_->CreatePlayer("ee", "x", "hash-aa"), server::DbError);
}

TEST_P(StoreTest, TheSameReplayIsOneJob) {
    server::Job first = store_->Submit("aa", "h1", "replay", 100);
    server::Job second = store_->Submit("bb", "h1", "replay", 101);
    EXPECT_EQ(first.id, second.id);
    // The first to submit stays the owner. The second submitter gets the existing job back, not a
    // new one under their own name.
    EXPECT_EQ(second.playerId, "aa");
    EXPECT_EQ(second.state, JobState::kPending);
}

TEST_P(StoreTest, AReplayQueuedAlreadyHeldIsNobodyElses) {
    std::optional<server::Job> mine = store_->SubmitClaimed("aa", "h1", "replay", 100, "w1", 30);
    ASSERT_TRUE(mine);
    // Being held is not a state of its own: a claimed job stays pending until its verdict.
    EXPECT_EQ(mine->state, JobState::kPending);
    // The same replay from anyone, here or on another server, finds the job already held.
    EXPECT_FALSE(store_->SubmitClaimed("bb", "h1", "replay", 101, "w2", 30));
    // Even the same player and the same worker get nothing, because the lease taken at 100 for 30
    // seconds still runs at 101.
    EXPECT_FALSE(store_->SubmitClaimed("aa", "h1", "replay", 101, "w1", 30));
    EXPECT_FALSE(store_->Claim(mine->id, "w2", 110, 30));
    EXPECT_FALSE(store_->ClaimAbandoned("w2", 110, 30));
    // At 111 the holder is within its lease, which ends at 130, so its verdict counts.
    EXPECT_TRUE(store_->FinishVerified(mine->id, "w1", "r1", {5, -1, 60}, 111));
    EXPECT_EQ(store_->JobByReplayHash("h1")->runId, "r1");
    // Its holder died: once the lease is over another server plays it.
    std::optional<server::Job> left = store_->SubmitClaimed("cc", "h2", "replay 2", 200, "w1", 30);
    ASSERT_TRUE(left);
    // The lease from 200 ends at 230, so at 231 the job counts as abandoned.
    std::optional<server::Job> taken = store_->ClaimAbandoned("w2", 231, 30);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id, left->id);
}

TEST_P(StoreTest, OneWorkerHoldsAJobUntilItsLeaseEnds) {
    server::Job job = store_->Submit("aa", "h1", "replay", 100);
    EXPECT_TRUE(store_->Claim(job.id, "w1", 100, 30));
    // At 120 the lease of w1, which ends at 130, still shuts out others, whether they ask for this
    // job or for any abandoned one.
    EXPECT_FALSE(store_->Claim(job.id, "w2", 120, 30));
    EXPECT_FALSE(store_->ClaimAbandoned("w2", 120, 30));
    // w1 died: past its lease another takes the job, and w1's late verdict writes nothing.
    std::optional<server::Job> taken = store_->ClaimAbandoned("w2", 131, 30);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id, job.id);
    EXPECT_EQ(taken->replay, "replay");
    // w2 holds the job now, so the worker's name no longer matches and the call returns false.
    EXPECT_FALSE(store_->FinishVerified(job.id, "w1", "r1", {5, -1, 60}, 132));
    EXPECT_TRUE(store_->FinishVerified(job.id, "w2", "r2", {5, -1, 60}, 133));
    // A finished job cannot be claimed again, however long ago its lease ended.
    EXPECT_FALSE(store_->Claim(job.id, "w3", 1000, 30));
    // Even the rightful holder can finish a job only once. The run id stays r2, and the board
    // keeps its single entry.
    EXPECT_FALSE(store_->FinishVerified(job.id, "w2", "r3", {5, -1, 60}, 134));
    EXPECT_EQ(store_->Top(Board::kScore, 10).size(), 1u);
    EXPECT_EQ(store_->JobById(job.id)->runId, "r2");
}

TEST_P(StoreTest, ARejectedRunIsKeptWithItsAnswerAndRanksNothing) {
    server::Job job = store_->Submit("aa", "h1", "replay", 100);
    ASSERT_TRUE(store_->Claim(job.id, "w1", 100, 30));
    EXPECT_TRUE(store_->FinishRejected(job.id, "w1", 422, "scores 3, not 9", 101));
    // The rejected job stays findable by its hash, with its status and reason, so the same answer
    // can be given again.
    std::optional<server::Job> again = store_->JobByReplayHash("h1");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->state, JobState::kRejected);
    EXPECT_EQ(again->status, 422);
    EXPECT_EQ(again->reason, "scores 3, not 9");
    EXPECT_TRUE(store_->Top(Board::kScore, 10).empty());
}

TEST_P(StoreTest, AReleasedJobIsGoneSoTheSameReplayIsTriedAfresh) {
    server::Job job = store_->Submit("aa", "h1", "replay", 100);
    ASSERT_TRUE(store_->Claim(job.id, "w1", 100, 30));
    store_->Release(job.id, "w1");
    EXPECT_FALSE(store_->JobByReplayHash("h1"));
    // The new job must not take over the number of the released one, or a worker still holding the
    // old id could act on the new job.
    EXPECT_NE(store_->Submit("aa", "h1", "replay", 101).id, job.id);
}

TEST_P(StoreTest, TheScoreBoardHoldsEachPlayersBestOnce) {
    // Midnight UTC, so each added 86400 moves the run to the next date.
    const std::int64_t day1 = 1766620800;  // 2025-12-25
    Rank("aa", 10, -1, day1);
    const std::string best = Rank("aa", 30, -1, day1 + 86400);
    Rank("aa", 20, -1, day1 + 2 * 86400);  // lower: the best stays
    Rank("bb", 30, -1, day1 + 3 * 86400);  // a tie: the older best is ahead
    Rank("cc", 50, -1, day1 + 4 * 86400);

    auto top = store_->Top(Board::kScore, 10);
    // dd has no run and so no place, and the three runs of aa count as one entry.
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].player, "cc");
    EXPECT_EQ(top[1].player, "aa");
    EXPECT_EQ(top[1].value, 30);
    // The date belongs to the best run, not to the player's latest one, which was lower and came a
    // day later.
    EXPECT_EQ(top[1].date, "2025-12-26");
    EXPECT_EQ(top[1].name, "name-aa");
    EXPECT_EQ(top[2].player, "bb");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(top[i].rank, i + 1);
    EXPECT_EQ(store_->Top(Board::kScore, 1).size(), 1u);
    EXPECT_EQ(store_->EntryOf(Board::kScore, "bb")->rank, 3);
    EXPECT_FALSE(store_->EntryOf(Board::kScore, "dd"));
    // This is the replay text Rank composed from the player, score, time and caught creature of
    // the best run.
    EXPECT_EQ(store_->ReplayOfRun(best).value_or(""), "replay aa30/1766707200/-1");
    EXPECT_FALSE(store_->ReplayOfRun("nope"));
}

// The value is the number of different creatures caught, whatever the scores. aa has caught 3 and
// 5, so 2; the -1 stands for a run without a catch and adds nothing.
TEST_P(StoreTest, TheCreatureBoardCountsDifferentCreatures) {
    Rank("aa", 1, 3, 100);
    Rank("aa", 2, 3, 200);  // the same creature again
    Rank("aa", 3, 5, 300);
    Rank("aa", 4, -1, 400);
    Rank("bb", 5, 7, 150);
    auto top = store_->Top(Board::kCreatures, 10);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].player, "aa");
    EXPECT_EQ(top[0].value, 2);
    EXPECT_EQ(top[1].value, 1);
    EXPECT_FALSE(store_->EntryOf(Board::kCreatures, "cc"));
}

TEST_P(StoreTest, AroundShowsTheNeighboursAtTheEdgesToo) {
    for (int i = 0; i < 20; ++i) {
        const std::string id = "p" + std::to_string(100 + i);
        store_->CreatePlayer(id, id, "t" + id);
        // Scores fall from 1000 to 981 as the ids rise, so player p100 + i has rank i + 1.
        Rank(id, 1000 - i, -1, 100 + i);
    }
    auto middle = store_->Around(Board::kScore, "p110", 5);
    // Five on each side of rank 11 are the ranks 6 to 16, with the player in the middle at index
    // 5.
    ASSERT_EQ(middle.size(), 11u);
    EXPECT_EQ(middle.front().rank, 6);
    EXPECT_EQ(middle[5].player, "p110");
    EXPECT_EQ(middle[5].rank, 11);
    auto first = store_->Around(Board::kScore, "p100", 5);
    // At an edge the window is cut short, not shifted: rank 1 and the five below it. The last
    // player likewise gets ranks 15 to 20.
    ASSERT_EQ(first.size(), 6u);
    EXPECT_EQ(first.front().player, "p100");
    auto last = store_->Around(Board::kScore, "p119", 5);
    ASSERT_EQ(last.size(), 6u);
    EXPECT_EQ(last.back().rank, 20);
    EXPECT_TRUE(store_->Around(Board::kScore, "nobody", 5).empty());
}

TEST_P(StoreTest, AroundAgreesWithTheBoardThroughTies) {
    // Three players share each score; the older best is ahead, then the smaller id.
    for (int i = 0; i < 24; ++i) {
        // 7 and 24 share no factor, so this visits all 24 ids once but out of order. Ties sorted
        // by order of insertion instead of by id would show up.
        const std::string id = "q" + std::to_string(100 + (i * 7) % 24);
        store_->CreatePlayer(id, id, "t" + id);
        // The first three are q100 at 50, q107 at 51 and q114 at 50, all with score 100. The board
        // must put them as q100, q114, q107.
        Rank(id, 100 - i / 3, -1, 50 + (i % 2));
    }
    const auto board = store_->Top(Board::kScore, 100);
    ASSERT_EQ(board.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        const auto around = store_->Around(Board::kScore, board[i].player, 4);
        // The window is clamped to the board: place 2 sees 0 to 6, seven entries, and place 23
        // sees 19 to 23, five entries.
        const int first = std::max(0, i - 4), last = std::min(23, i + 4);
        ASSERT_EQ(around.size(), static_cast<std::size_t>(last - first + 1)) << i;
        for (int k = first; k <= last; ++k) {
            EXPECT_EQ(around[k - first].player, board[k].player) << i << " " << k;
            EXPECT_EQ(around[k - first].rank, k + 1);
        }
    }
}

// Every player's rank, as one entry and among its neighbours, is its place on the whole board.
void ExpectRanksMatchTheBoard(Store& store, Board board, std::size_t players) {
    // Top gives at most 100 entries here, so the check works for boards of up to 100 players.
    const auto top = store.Top(board, 100);
    // A failed ASSERT ends this helper only; the calling test goes on.
    ASSERT_EQ(top.size(), players);
    for (std::size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i].rank, static_cast<int>(i) + 1);
        const auto entry = store.EntryOf(board, top[i].player);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->rank, static_cast<int>(i) + 1) << top[i].player << " at " << top[i].value;
        for (const auto& near : store.Around(board, top[i].player, 2)) {
            // The rank is used as an index on the next line, so a rank below 1 has to stop the
            // check first.
            ASSERT_GE(near.rank, 1);
            EXPECT_EQ(near.player, top[near.rank - 1].player);
        }
    }
}

TEST_P(StoreTest, RanksHoldAcrossTheBlocksTheyAreCountedIn) {
    // Values and times on both sides of the blocks of values (256) and of times (65,536 s) the
    // rank is summed from, and players rising within a block and across blocks.
    struct Step {
        const char* player;
        int score;
        std::int64_t time;
    };
    // Some players come back with a higher score: p6 goes from 0 to 255 within one block of values
    // and then to 256 in the next, while p1 moves from 255 to 257. Their old place must be taken
    // out of the counts, or the ranks below them would be off.
    const Step steps[] = {
        {"p1", 255, 10},     {"p2", 256, 10},     {"p3", 256, 65535},  {"p4", 256, 65536},
        {"p5", 256, 65537},  {"p6", 0, 5},        {"p7", 511, 131072}, {"p8", 512, 131071},
        {"p1", 257, 200000}, {"p6", 255, 65540},  {"p9", 256, 65535},  {"p10", 100000, 7},
        {"p6", 256, 65536},  {"p11", 1, 1 << 20}, {"p12", 256, 65536}, {"p11", 767, 1 << 21},
    };
    std::set<std::string> players;
    for (const Step& step : steps) {
        // The insert succeeds only at a player's first step, so those who return are not created
        // twice.
        if (players.insert(step.player).second) {
            store_->CreatePlayer(step.player, step.player, std::string("t") + step.player);
        }
        // Creatures too: each step catches a new one, so counts rise and tie over time.
        Rank(step.player, step.score, static_cast<int>(players.size() + step.score % 7), step.time);
    }
    ExpectRanksMatchTheBoard(*store_, Board::kScore, players.size());
    // The caught number is at least 1 at each step, so every player is on this board as well.
    ExpectRanksMatchTheBoard(*store_, Board::kCreatures, players.size());
    EXPECT_EQ(store_->EntryOf(Board::kScore, "p10")->rank, 1);
    // Seven hold 256: the older first, then the smaller id.
    std::vector<std::string> at256;
    for (const auto& e : store_->Top(Board::kScore, 100)) {
        if (e.value == 256) at256.push_back(e.player);
    }
    // Ids compare as text, so p12 comes before p4 and p6, all three at time 65536.
    EXPECT_EQ(at256, (std::vector<std::string>{"p2", "p3", "p9", "p12", "p4", "p6", "p5"}));
}

TEST_P(StoreTest, ADatabaseOfTheOlderSchemaUpgradesWithItsBoards) {
    // A database as the server before the blocks left it: two migrations, rows ranked then.
    ScratchDb old(GetParam());
    {
        // Stops after the second migration. The block around it closes this connection before the
        // database is opened again for the upgrade.
        Store before(server::OpenDb(old.url()), {.upTo = 2});
        ASSERT_EQ(before.SchemaVersion(), 2);
        server::Db& db = before.db();
        for (const char* p : {"aa", "bb", "cc"}) {
            db.Query(
                "INSERT INTO players (id, name, token_hash, created_at) VALUES ($1, $1, $1, 0)",
                {std::string(p)});
        }
        const struct {
            const char* run;
            const char* player;
            int score, caught;
            std::int64_t at;
        } runs[] = {{"r1", "aa", 300, 3, 100000},
                    {"r2", "aa", 10, 5, 200000},
                    {"r3", "bb", 300, 1, 50},
                    {"r4", "cc", 20, -1, 70000}};
        // The job goes in first, because the insert into runs looks up its job id by the replay
        // hash, for which the run id serves here.
        for (const auto& r : runs) {
            db.Query(
                "INSERT INTO jobs (replay_hash, player_id, replay, state, run_id, score, status, "
                "created_at) VALUES ($1, $2, $3, 'verified', $1, $4, 201, $5)",
                {std::string(r.run), std::string(r.player), server::Blob{r.run},
                 std::int64_t{r.score}, r.at});
            db.Query(
                "INSERT INTO runs (id, job_id, player_id, score, caught, frames, verified_by, "
                "created_at, day) SELECT $1, id, $2, $3, $4, 60, 'old', $5, '1970-01-02' FROM jobs "
                "WHERE replay_hash = $1",
                {std::string(r.run), std::string(r.player), std::int64_t{r.score},
                 std::int64_t{r.caught}, r.at});
            // r4 has -1 and so gets no row, which is why cc is missing from the creature counts
            // below.
            if (r.caught >= 0) {
                db.Query(
                    "INSERT INTO caught_creatures (player_id, creature, run_id) "
                    "VALUES ($1, $2, $3)",
                    {std::string(r.player), std::int64_t{r.caught}, std::string(r.run)});
            }
        }
        // The best scores must agree with the runs above: aa keeps 300 from r1, not the later 10.
        // Time 100000 is past 86400 and so falls on the second day.
        db.Query(
            "INSERT INTO best_scores (player_id, score, run_id, achieved_at, day) VALUES "
            "('aa', 300, 'r1', 100000, '1970-01-02'), ('bb', 300, 'r3', 50, '1970-01-01'), "
            "('cc', 20, 'r4', 70000, '1970-01-01')");
        db.Query(
            "INSERT INTO creature_counts (player_id, count, reached_at, day) VALUES "
            "('aa', 2, 200000, '1970-01-03'), ('bb', 1, 50, '1970-01-01')");
        // Board 0 holds the scores and board 1 the creature counts. Two players share 300, one has
        // 20, and the creature counts 2 and 1 have one player each.
        db.Query(
            "INSERT INTO board_counts (board, value, players) VALUES (0, 300, 2), (0, 20, 1), "
            "(1, 2, 1), (1, 1, 1)");
    }
    // Opening without a limit runs the remaining migrations over the rows just written.
    Store store(server::OpenDb(old.url()));
    EXPECT_EQ(store.SchemaVersion(), server::LatestSchemaVersion());
    ExpectRanksMatchTheBoard(store, Board::kScore, 3);
    ExpectRanksMatchTheBoard(store, Board::kCreatures, 2);
    // aa and bb tie at 300, and bb reached it at 50, long before aa at 100000.
    EXPECT_EQ(store.Top(Board::kScore, 1)[0].player, "bb");
    // The creatures board names the run that added each player's newest creature.
    const auto creatures = store.Top(Board::kCreatures, 10);
    // The counts inserted above name no run. The second creature of aa came with r2, although its
    // best score is from r1.
    EXPECT_EQ(creatures[0].run, "r2");
    EXPECT_EQ(creatures[1].run, "r3");
    // Ranking goes on from the counts the upgrade made.
    server::Job job = store.Submit("cc", "h-new", "replay", 300000);
    ASSERT_TRUE(store.Claim(job.id, "w1", 300000, 30));
    // 301 beats both players at 300 and moves cc from 20 to the top. Creature 7 is its first, so
    // the creatures board grows to three players.
    ASSERT_TRUE(store.FinishVerified(job.id, "w1", "r5", {301, 7, 60}, 300000));
    EXPECT_EQ(store.EntryOf(Board::kScore, "cc")->rank, 1);
    ExpectRanksMatchTheBoard(store, Board::kScore, 3);
    ExpectRanksMatchTheBoard(store, Board::kCreatures, 3);
}

TEST_P(StoreTest, OnePlayersRunsRankedAtOnceOnManyConnectionsAllLand) {
    // As several servers verify one player's runs together: none may fail or be lost.
    constexpr int kConnections = 6, kRuns = 15;
    std::vector<std::thread> servers;
    std::atomic<int> failed{0};
    for (int c = 0; c < kConnections; ++c) {
        servers.emplace_back([&, c] {
            // An exception leaving a thread's function would end the whole test program, so it is
            // turned into a failure here.
            try {
                // Each thread opens its own connection, as separate servers would, so the runs
                // compete in the database itself.
                Store store(server::OpenDb(db_.url()));
                const std::string worker = "w" + std::to_string(c);
                for (int i = 0; i < kRuns; ++i) {
                    // Numbers the runs 0 to 89 without overlap: thread 2 has 30 to 44. Hashes and
                    // run ids are therefore unique, and no SubmitClaimed should come back empty.
                    const int n = c * kRuns + i;
                    std::optional<server::Job> job = store.SubmitClaimed(
                        "aa", "h" + std::to_string(n), "replay", 100 + n, worker, 30);
                    if (!job || !store.FinishVerified(job->id, worker, "r" + std::to_string(n),
                                                      {n, n % 9, 60}, 100 + n)) {
                        ++failed;
                    }
                }
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
                ++failed;
            }
        });
    }
    for (auto& t : servers) t.join();
    EXPECT_EQ(failed, 0);
    // The highest of the 90 scores is 89. An update based on an outdated best could leave a lower
    // one in place.
    EXPECT_EQ(store_->EntryOf(Board::kScore, "aa")->value, kConnections * kRuns - 1);
    // The remainders of 9 are 0 to 8, so nine creatures; number 0 is a creature like the others,
    // unlike -1.
    EXPECT_EQ(store_->EntryOf(Board::kCreatures, "aa")->value, 9);
    ExpectRanksMatchTheBoard(*store_, Board::kScore, 1);
}

TEST_P(StoreTest, BytesOfAnyKindComeBackAsTheyWent) {
    std::string bytes;
    // All 256 byte values, among them zero and sequences that are not valid UTF-8, so a replay may
    // be neither cut at a zero nor treated as text.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    server::Job job = store_->Submit("aa", "h1", bytes, 100);
    EXPECT_EQ(store_->JobById(job.id)->replay, bytes);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, testing::Values(Backend::kSqlite, Backend::kPostgres),
                         BackendName);

}  // namespace
}  // namespace server_test
