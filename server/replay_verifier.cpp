#include "server/replay_verifier.hpp"

#include <chrono>

#include "replay/replay.hpp"

namespace server {
namespace {

// The game's own replay layer: parses, checks the build, and plays the run again headless.
class ReplayVerifier final : public Verifier {
  public:
    Verification Check(std::string_view text) override {
        replay::Replay r;
        return Check(text, r);
    }

    Verification Verify(std::string_view text, const VerifyBudget& budget) override {
        // Parsed once: the play takes the replay as the check read it.
        replay::Replay r;
        Verification v = Check(text, r);
        if (v.outcome != VerifyOutcome::kVerified) return v;
        const auto began = std::chrono::steady_clock::now();
        const replay::Verdict verdict = replay::Verify(r, {budget.maxFrames, budget.maxSeconds});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        v.result = {verdict.result.score, verdict.result.caught, verdict.result.frames};
        v.reason = verdict.reason;
        switch (verdict.outcome) {
            case replay::Outcome::kVerified:
                v.outcome = VerifyOutcome::kVerified;
                break;
            case replay::Outcome::kMismatch:
                v.outcome = VerifyOutcome::kMismatch;
                v.reason = Mismatch(r, verdict);
                break;
            case replay::Outcome::kOtherBuild:
                v.outcome = VerifyOutcome::kOtherBuild;
                break;
            case replay::Outcome::kMalformed:
                // Parsed above, so what is left is a limit: the frames (known before it plays,
                // so for good) or the time (this machine's, so not held against the run).
                v.outcome = seconds >= budget.maxSeconds ? VerifyOutcome::kOverBudget
                                                         : VerifyOutcome::kMismatch;
                break;
        }
        return v;
    }

  private:
    static Verification Check(std::string_view text, replay::Replay& r) {
        std::string error;
        if (!replay::Parse(text, r, error)) return {VerifyOutcome::kMalformed, error, {}};
        const std::string& build = Build();
        if (r.build != build) {
            return {
                VerifyOutcome::kOtherBuild,
                "the replay comes from another build of the game (this server plays " + build + ")",
                {}};
        }
        return {VerifyOutcome::kVerified, "", {}};
    }

    static const std::string& Build() {
        static const std::string build = replay::BuildId();
        return build;
    }
    // Says which of the claims the run did not come to, and what it came to instead.
    static std::string Mismatch(const replay::Replay& claimed, const replay::Verdict& verdict) {
        const std::string& field = verdict.reason;
        auto pair = [&](long long played, long long claim) {
            return "the replay does not reproduce its " + field + ": it plays to " +
                   std::to_string(played) + ", not " + std::to_string(claim);
        };
        const replay::Result& p = verdict.result;
        const replay::Result& c = claimed.result;
        if (field == "score") return pair(p.score, c.score);
        if (field == "coins") return pair(p.coins, c.coins);
        if (field == "stars") return pair(p.stars, c.stars);
        if (field == "caught") return pair(p.caught, c.caught);
        if (field == "frames") return pair(p.frames, c.frames);
        return "the replay does not reproduce its result (" + field + ")";
    }
};

}  // namespace

std::unique_ptr<Verifier> MakeReplayVerifier() {
    return std::make_unique<ReplayVerifier>();
}

}  // namespace server
