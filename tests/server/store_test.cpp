#include "server/store.hpp"

#include <gtest/gtest.h>

#include "server/db.hpp"
#include "tests/server/scratch_db.hpp"

namespace server_test {
namespace {

using server::Board;
using server::JobState;
using server::RunResult;
using server::Store;

class StoreTest : public testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        TUMBLET_REQUIRE_DB(db_);
        store_ = std::make_unique<Store>(server::OpenDb(db_.url()));
        for (const char* p : {"aa", "bb", "cc", "dd"}) {
            store_->CreatePlayer(p, std::string("name-") + p, std::string("hash-") + p);
        }
    }
    // Queues, claims and ranks one run; its run id.
    std::string Rank(const std::string& player, int score, int caught, std::int64_t now) {
        const std::string hash = player + std::to_string(score) + "/" + std::to_string(now) + "/" +
                                 std::to_string(caught);
        server::Job job = store_->Submit(player, hash, "replay " + hash, now);
        EXPECT_TRUE(store_->Claim(job.id, "w1", now, 30));
        const std::string run = "r" + std::to_string(job.id);
        EXPECT_TRUE(store_->FinishVerified(job.id, "w1", run, {score, caught, 60}, now));
        return run;
    }

    ScratchDb db_{GetParam()};
    std::unique_ptr<Store> store_;
};

TEST_P(StoreTest, MigratesOnceAndRefusesANewerSchema) {
    EXPECT_EQ(store_->SchemaVersion(), server::LatestSchemaVersion());
    // A second open finds everything in place and keeps the data.
    Store again(server::OpenDb(db_.url()));
    EXPECT_EQ(again.SchemaVersion(), server::LatestSchemaVersion());
    EXPECT_TRUE(again.PlayerById("aa"));

    again.db().Query("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, 0)",
                     {std::int64_t{server::LatestSchemaVersion() + 1}});
    EXPECT_THROW(Store(server::OpenDb(db_.url())), server::DbError);
}

TEST_P(StoreTest, FindsPlayersByTheirTokenHashOnly) {
    ASSERT_TRUE(store_->PlayerByTokenHash("hash-bb"));
    EXPECT_EQ(store_->PlayerByTokenHash("hash-bb")->id, "bb");
    EXPECT_FALSE(store_->PlayerByTokenHash("bb"));
    EXPECT_FALSE(store_->PlayerByTokenHash("' OR 1=1 --"));
    // Two players never share a token.
    EXPECT_THROW(store_->CreatePlayer("ee", "x", "hash-aa"), server::DbError);
}

TEST_P(StoreTest, TheSameReplayIsOneJob) {
    server::Job first = store_->Submit("aa", "h1", "replay", 100);
    server::Job second = store_->Submit("bb", "h1", "replay", 101);
    EXPECT_EQ(first.id, second.id);
    EXPECT_EQ(second.playerId, "aa");
    EXPECT_EQ(second.state, JobState::kPending);
}

TEST_P(StoreTest, OneWorkerHoldsAJobUntilItsLeaseEnds) {
    server::Job job = store_->Submit("aa", "h1", "replay", 100);
    EXPECT_TRUE(store_->Claim(job.id, "w1", 100, 30));
    EXPECT_FALSE(store_->Claim(job.id, "w2", 120, 30));
    EXPECT_FALSE(store_->ClaimAbandoned("w2", 120, 30));
    // w1 died: past its lease another takes the job, and w1's late verdict writes nothing.
    std::optional<server::Job> taken = store_->ClaimAbandoned("w2", 131, 30);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->id, job.id);
    EXPECT_EQ(taken->replay, "replay");
    EXPECT_FALSE(store_->FinishVerified(job.id, "w1", "r1", {5, -1, 60}, 132));
    EXPECT_TRUE(store_->FinishVerified(job.id, "w2", "r2", {5, -1, 60}, 133));
    EXPECT_FALSE(store_->Claim(job.id, "w3", 1000, 30));
    EXPECT_FALSE(store_->FinishVerified(job.id, "w2", "r3", {5, -1, 60}, 134));
    EXPECT_EQ(store_->Top(Board::kScore, 10).size(), 1u);
    EXPECT_EQ(store_->JobById(job.id)->runId, "r2");
}

TEST_P(StoreTest, ARejectedRunIsKeptWithItsAnswerAndRanksNothing) {
    server::Job job = store_->Submit("aa", "h1", "replay", 100);
    ASSERT_TRUE(store_->Claim(job.id, "w1", 100, 30));
    EXPECT_TRUE(store_->FinishRejected(job.id, "w1", 422, "scores 3, not 9", 101));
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
    EXPECT_NE(store_->Submit("aa", "h1", "replay", 101).id, job.id);
}

TEST_P(StoreTest, TheScoreBoardHoldsEachPlayersBestOnce) {
    const std::int64_t day1 = 1766620800;  // 2025-12-25
    Rank("aa", 10, -1, day1);
    const std::string best = Rank("aa", 30, -1, day1 + 86400);
    Rank("aa", 20, -1, day1 + 2 * 86400);  // lower: the best stays
    Rank("bb", 30, -1, day1 + 3 * 86400);  // a tie: the older best is ahead
    Rank("cc", 50, -1, day1 + 4 * 86400);

    auto top = store_->Top(Board::kScore, 10);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].player, "cc");
    EXPECT_EQ(top[1].player, "aa");
    EXPECT_EQ(top[1].value, 30);
    EXPECT_EQ(top[1].date, "2025-12-26");
    EXPECT_EQ(top[1].name, "name-aa");
    EXPECT_EQ(top[2].player, "bb");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(top[i].rank, i + 1);
    EXPECT_EQ(store_->Top(Board::kScore, 1).size(), 1u);
    EXPECT_EQ(store_->EntryOf(Board::kScore, "bb")->rank, 3);
    EXPECT_FALSE(store_->EntryOf(Board::kScore, "dd"));
    EXPECT_EQ(store_->ReplayOfRun(best).value_or(""), "replay aa30/1766707200/-1");
    EXPECT_FALSE(store_->ReplayOfRun("nope"));
}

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
        Rank(id, 1000 - i, -1, 100 + i);
    }
    auto middle = store_->Around(Board::kScore, "p110", 5);
    ASSERT_EQ(middle.size(), 11u);
    EXPECT_EQ(middle.front().rank, 6);
    EXPECT_EQ(middle[5].player, "p110");
    EXPECT_EQ(middle[5].rank, 11);
    auto first = store_->Around(Board::kScore, "p100", 5);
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
        const std::string id = "q" + std::to_string(100 + (i * 7) % 24);
        store_->CreatePlayer(id, id, "t" + id);
        Rank(id, 100 - i / 3, -1, 50 + (i % 2));
    }
    const auto board = store_->Top(Board::kScore, 100);
    ASSERT_EQ(board.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        const auto around = store_->Around(Board::kScore, board[i].player, 4);
        const int first = std::max(0, i - 4), last = std::min(23, i + 4);
        ASSERT_EQ(around.size(), static_cast<std::size_t>(last - first + 1)) << i;
        for (int k = first; k <= last; ++k) {
            EXPECT_EQ(around[k - first].player, board[k].player) << i << " " << k;
            EXPECT_EQ(around[k - first].rank, k + 1);
        }
    }
}

TEST_P(StoreTest, BytesOfAnyKindComeBackAsTheyWent) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    server::Job job = store_->Submit("aa", "h1", bytes, 100);
    EXPECT_EQ(store_->JobById(job.id)->replay, bytes);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, testing::Values(Backend::kSqlite, Backend::kPostgres),
                         BackendName);

}  // namespace
}  // namespace server_test
