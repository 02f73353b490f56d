#pragma once

// What the server asks of a replay: is it well formed and of this build (cheap, before it is
// queued), and does playing it again give the result it claims (the real work).

#include <cstdint>
#include <string>
#include <string_view>

#include "server/store.hpp"

namespace server {

enum class VerifyOutcome { kVerified, kMismatch, kMalformed, kOtherBuild, kOverBudget };

struct Verification {
    VerifyOutcome outcome = VerifyOutcome::kMalformed;
    std::string reason;
    RunResult result;
};

struct VerifyBudget {
    std::int64_t maxFrames = 60 * 60 * 60;  // an hour of play
    double maxSeconds = 20;
};

class Verifier {
  public:
    virtual ~Verifier() = default;
    // kVerified here only means "worth playing": well formed and of this build.
    virtual Verification Check(std::string_view replay) = 0;
    virtual Verification Verify(std::string_view replay, const VerifyBudget& budget) = 0;
};

}  // namespace server
