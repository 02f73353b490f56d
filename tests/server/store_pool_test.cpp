#include "server/store_pool.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

#include "tests/server/scratch_db.hpp"

namespace server_test {
namespace {

class StorePoolTest : public testing::TestWithParam<Backend> {
  protected:
    ScratchDb db_{GetParam()};
};

TEST_P(StorePoolTest, AReadNeverWaitsForAWriter) {
    TUMBLET_REQUIRE_DB(db_);
    server::StorePool pool(db_.url(), 1, 1);
    pool.Acquire()->CreatePlayer("aa", "Ada", "hash-aa");
    // The only writing connection is held, inside a write transaction that has not committed.
    std::optional<server::StorePool::Lease> writer;
    writer.emplace(pool.Acquire());
    std::optional<server::Transaction> tx;
    tx.emplace((*writer)->db());
    (*writer)->CreatePlayer("bb", "Bob", "hash-bb");

    auto read = std::async(std::launch::async, [&pool] {
        auto reader = pool.AcquireReader();
        return std::pair(reader->PlayerById("aa").has_value(),
                         reader->PlayerById("bb").has_value());
    });
    const bool answered = read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    tx.reset();
    writer.reset();
    EXPECT_TRUE(answered) << "the read waited for the writer";
    const auto [committed, uncommitted] = read.get();
    EXPECT_TRUE(committed);
    EXPECT_FALSE(uncommitted);
}

TEST_P(StorePoolTest, AReadingConnectionWritesNothing) {
    TUMBLET_REQUIRE_DB(db_);
    server::StorePool pool(db_.url(), 1, 1);
    EXPECT_THROW(pool.AcquireReader()->CreatePlayer("aa", "Ada", "hash-aa"), server::DbError);
    EXPECT_FALSE(pool.AcquireReader()->PlayerById("aa"));
    // The pool opens a fresh reader in place of the one that failed.
    pool.Acquire()->CreatePlayer("aa", "Ada", "hash-aa");
    EXPECT_TRUE(pool.AcquireReader()->PlayerById("aa"));
}

INSTANTIATE_TEST_SUITE_P(Backends, StorePoolTest,
                         testing::Values(Backend::kSqlite, Backend::kPostgres), BackendName);

// A database in memory is each connection's own, so its reads go through the writer's.
TEST(StorePoolMemoryTest, ReadsShareTheConnectionOfADatabaseInMemory) {
    server::StorePool pool("sqlite::memory:", 1, 4);
    pool.Acquire()->CreatePlayer("aa", "Ada", "hash-aa");
    EXPECT_TRUE(pool.AcquireReader()->PlayerById("aa"));
}

}  // namespace
}  // namespace server_test
