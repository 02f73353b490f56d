#include "server/replay_verifier.hpp"

namespace server {
namespace {

// Until the replay player is in this build every run is refused, never ranked unseen.
class UnavailableVerifier final : public Verifier {
  public:
    Verification Check(std::string_view) override {
        return {VerifyOutcome::kOtherBuild, "this server cannot play replays yet", {}};
    }
    Verification Verify(std::string_view replay, const VerifyBudget&) override {
        return Check(replay);
    }
};

}  // namespace

std::unique_ptr<Verifier> MakeReplayVerifier() {
    return std::make_unique<UnavailableVerifier>();
}

}  // namespace server
