#pragma once

// A fresh database for one test, on SQLite (a temporary file) or on the scratch PostgreSQL.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace server_test {

enum class Backend { kSqlite, kPostgres };

std::string BackendName(const testing::TestParamInfo<Backend>& info);

// The scratch PostgreSQL's address, or empty when there is none (the test then skips).
std::string PgServerUrl();

class ScratchDb {
  public:
    explicit ScratchDb(Backend backend);
    ~ScratchDb();
    ScratchDb(const ScratchDb&) = delete;
    ScratchDb& operator=(const ScratchDb&) = delete;
    bool available() const { return !url_.empty(); }
    const std::string& url() const { return url_; }

  private:
    Backend backend_;
    std::string url_;
    std::filesystem::path folder_;
};

// Skips the test when its database is not there.
#define TUMBLET_REQUIRE_DB(db)                                                     \
    do {                                                                           \
        if (!(db).available()) GTEST_SKIP() << "PostgreSQL is not installed here"; \
    } while (0)

// A free port in this test suite's range, held by nobody when returned.
int FreeTestPort();

}  // namespace server_test
