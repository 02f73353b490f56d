#pragma once

// The online games service's leaderboards: score reports by leaderboard identifier and the
// service's own screen of all leaderboards. platform/ ships a local provider that keeps the
// boards beside the saved progress; tests use the null one or their own.

#include <cstdint>
#include <functional>
#include <string>

namespace core {

class LeaderboardProvider {
  public:
    virtual ~LeaderboardProvider() = default;
    // Signs the player in; true once signed in.
    virtual bool SignIn() = 0;
    virtual bool IsSignedIn() const = 0;
    // `done(ok, error)` reports the outcome on the main thread.
    virtual void ReportScore(int64_t score, const std::string& leaderboardId,
                             std::function<void(bool ok, const std::string& error)> done) = 0;
    virtual void ShowLeaderboardUI() = 0;
};

// Never signed in; for engines that run without a games service.
class NullLeaderboardProvider final : public LeaderboardProvider {
  public:
    bool SignIn() override { return false; }
    bool IsSignedIn() const override { return false; }
    void ReportScore(int64_t, const std::string&,
                     std::function<void(bool, const std::string&)> done) override {
        if (done) done(false, "not signed in");
    }
    void ShowLeaderboardUI() override {}
};

}  // namespace core
