// The server tests' main: also starts and stops the scratch PostgreSQL for CTest's fixture, and
// for a run by hand starts one of its own.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "server/verifier_pool.hpp"
#include "tests/server/fake_verifier.hpp"
#include "tests/server/pg_scratch.hpp"

namespace {

// Starts a PostgreSQL for the whole run unless the environment already names one, and removes only
// what it started itself.
class OwnPostgres : public testing::Environment {
  public:
    void SetUp() override {
        const char* dir = std::getenv("TUMBLET_TEST_PG_DIR");
        // A server from outside is in use. state_ stays empty, which tells TearDown to leave that
        // one alone.
        if (dir && *dir) return;
        // The process id keeps test programs running at the same time apart.
        state_ = (std::filesystem::temp_directory_path() /
                  ("tumblet-pg-state-" + std::to_string(getpid())))
                     .string();
        std::string why;
        if (!server_test::StartPgScratch(state_, why)) {
            std::cerr << "PostgreSQL tests skip: " << why << "\n";
        }
        setenv("TUMBLET_TEST_PG_DIR", state_.c_str(), 1);
    }
    void TearDown() override {
        if (state_.empty()) return;
        server_test::StopPgScratch(state_);
        // With an error code, a failed removal is ignored instead of thrown during teardown.
        std::error_code ec;
        std::filesystem::remove_all(state_, ec);
    }

  private:
    std::string state_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--pg-scratch-start") == 0) {
        std::string why;
        if (!server_test::StartPgScratch(argv[2], why)) {
            // Not installed is not a failure: the PostgreSQL cases skip.
            std::cerr << "no scratch PostgreSQL: " << why << "\n";
            // CTest sees success when PostgreSQL is just not installed, and a failure for other
            // reasons.
            return why.find("not installed") != std::string::npos ? 0 : 1;
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--pg-scratch-stop") == 0) {
        server_test::StopPgScratch(argv[2]);
        return 0;
    }
    // The verifier pool tests start this same program again as their worker, so this mode must
    // return before any test runs.
    if (argc == 2 && std::strcmp(argv[1], "--fake-verify-worker") == 0) {
        server_test::FakeVerifier verifier;
        return server::RunVerifyWorker(verifier);
    }
    testing::InitGoogleTest(&argc, argv);
    // GoogleTest takes ownership of the environment and deletes it.
    testing::AddGlobalTestEnvironment(new OwnPostgres);
    return RUN_ALL_TESTS();
}
