/*
 * Checks the pool that has replays verified by worker processes, and the environment those workers
 * are given. The workers are this test program itself, started again with an option that makes it
 * serve a fake verifier. Its replays are small JSON texts that can ask a worker to hang or crash,
 * so failures come on demand and without the real game.
 */
#include "server/verifier_pool.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "tests/server/fake_verifier.hpp"

namespace server_test {
namespace {

using server::VerifyOutcome;

std::string SelfPath() {
    // Linux shows the running program as this link. readlink adds no closing zero, so the string
    // is cut by the returned length; on failure it is empty.
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, n > 0 ? static_cast<std::size_t>(n) : 0);
}

class VerifierPoolTest : public testing::Test {
  protected:
    // Two workers, plus a function that runs the same fake check within this process.
    VerifierPoolTest()
        : pool_({SelfPath(), "--fake-verify-worker"}, 2,
                [](std::string_view r) { return FakeVerifier().Check(r); }) {
        pool_.set_margin(0.5);
    }
    server::VerifierPool pool_;
    server::VerifyBudget budget_{1000, 0.5};
};

TEST_F(VerifierPoolTest, WorkersGiveTheVerdictsOfThePlayer) {
    auto ok = pool_.Verify(FakeReplay(12, 1, 4), budget_);
    EXPECT_EQ(ok.outcome, VerifyOutcome::kVerified);
    EXPECT_EQ(ok.result.score, 12);
    EXPECT_EQ(ok.result.caught, 4);
    // The replay claims 30 but plays to 3, as the reason below spells out.
    auto forged = pool_.Verify(FakeReplay(30, 2, -1, 3), budget_);
    EXPECT_EQ(forged.outcome, VerifyOutcome::kMismatch);
    EXPECT_EQ(forged.reason, "the replay scores 3, not 30");
    EXPECT_EQ(pool_.Verify("junk", budget_).outcome, VerifyOutcome::kMalformed);
    // Malformed input counts as played too, so three calls make 3.
    EXPECT_EQ(pool_.played(), 3);
}

TEST_F(VerifierPoolTest, AHungOrCrashedWorkerCostsOnlyItself) {
    nlohmann::json hang = nlohmann::json::parse(FakeReplay(1, 1));
    hang["hang"] = true;
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(pool_.Verify(hang.dump(), budget_).outcome, VerifyOutcome::kOverBudget);
    // The hung worker must be given up soon after its budget, not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));
    nlohmann::json crash = nlohmann::json::parse(FakeReplay(1, 2));
    crash["crash"] = true;
    // A crash gives the same outcome as a hang, so callers cannot tell the two apart.
    EXPECT_EQ(pool_.Verify(crash.dump(), budget_).outcome, VerifyOutcome::kOverBudget);
    // Fresh workers take the next replays, several at once.
    std::vector<std::thread> threads;
    std::atomic<int> verified{0};
    // Six replays for two workers, so some calls must wait their turn, and both places emptied
    // above have to be usable again.
    for (int i = 0; i < 6; ++i) {
        threads.emplace_back([&, i] {
            if (pool_.Verify(FakeReplay(i, 10 + i), budget_).outcome == VerifyOutcome::kVerified) {
                ++verified;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(verified, 6);
}

struct EnvironmentCase {
    const char* name;
    std::vector<const char*> given;
    std::vector<std::string> expected;
};

class WorkerEnvironmentOf : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(WorkerEnvironmentOf, KeepsTheServersAndAddsTheAllocatorCache) {
    std::vector<const char*> given = GetParam().given;
    // WorkerEnvironment reads up to a null pointer, as in environ. The parameter is const, so the
    // null is added to a copy.
    given.push_back(nullptr);
    EXPECT_EQ(server::WorkerEnvironment(given.data()), GetParam().expected);
}

// The cache setting is added as a variable of its own, or joined with a colon to tunables already
// there; an empty value gets no leading colon. A cache count already given stays as it is, even 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerEnvironmentOf,
    testing::Values(
        EnvironmentCase{"Untuned",
                        {"HOME=/h", "PATH=/bin"},
                        {"HOME=/h", "PATH=/bin", "GLIBC_TUNABLES=glibc.malloc.tcache_count=4096"}},
        EnvironmentCase{"OtherTunables",
                        {"GLIBC_TUNABLES=glibc.malloc.arena_max=2"},
                        {"GLIBC_TUNABLES=glibc.malloc.arena_max=2:glibc.malloc.tcache_count=4096"}},
        EnvironmentCase{"EmptyTunables",
                        {"GLIBC_TUNABLES="},
                        {"GLIBC_TUNABLES=glibc.malloc.tcache_count=4096"}},
        EnvironmentCase{"CacheGiven",
                        {"GLIBC_TUNABLES=glibc.malloc.tcache_count=0"},
                        {"GLIBC_TUNABLES=glibc.malloc.tcache_count=0"}}),
    [](const testing::TestParamInfo<EnvironmentCase>& info) { return info.param.name; });

}  // namespace
}  // namespace server_test
