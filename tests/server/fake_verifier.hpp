#pragma once

// A stand-in for the replay player, so the API's tests choose each verdict: a "replay" here is
// JSON {"build": "test", "claimed": N, "plays": N, "caught": C, "salt": S}; it reproduces when
// what it plays equals what it claims.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "server/verifier.hpp"

namespace server_test {

class FakeVerifier final : public server::Verifier {
  public:
    server::Verification Check(std::string_view replay) override {
        const auto j = nlohmann::json::parse(replay, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("claimed")) {
            return {server::VerifyOutcome::kMalformed, "no result", {}};
        }
        if (j.value("build", "") != "test") {
            return {server::VerifyOutcome::kOtherBuild, "made by another build", {}};
        }
        return {server::VerifyOutcome::kVerified, "", {}};
    }
    server::Verification Verify(std::string_view replay, const server::VerifyBudget&) override {
        ++played;
        if (delay.count() > 0) std::this_thread::sleep_for(delay);
        server::Verification v = Check(replay);
        if (v.outcome != server::VerifyOutcome::kVerified) return v;
        const auto j = nlohmann::json::parse(replay);
        if (j.value("overBudget", false)) return {server::VerifyOutcome::kOverBudget, "slow", {}};
        // For the worker processes: a replay that hangs the game, or stops it.
        if (j.value("hang", false)) std::this_thread::sleep_for(std::chrono::seconds(30));
        if (j.value("crash", false)) std::abort();
        const int claimed = j["claimed"].get<int>();
        const int plays = j.value("plays", claimed);
        if (plays != claimed) {
            return {
                server::VerifyOutcome::kMismatch,
                "the replay scores " + std::to_string(plays) + ", not " + std::to_string(claimed),
                {}};
        }
        v.result.score = plays;
        v.result.caught = j.value("caught", -1);
        v.result.frames = 600;
        return v;
    }

    std::atomic<int> played{0};
    std::chrono::milliseconds delay{0};
};

inline std::string FakeReplay(int claimed, int salt, int caught = -1, int plays = -1) {
    nlohmann::json j{{"build", "test"}, {"claimed", claimed}, {"salt", salt}, {"caught", caught}};
    if (plays >= 0) j["plays"] = plays;
    return j.dump();
}

}  // namespace server_test
