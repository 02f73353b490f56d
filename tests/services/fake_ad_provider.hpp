/*
 * Stands in for the advertisement and leaderboard services, recording each request where a test
 * can read it. CreateRewardedAd makes one shared FakeAd record, keeps it in the provider's list
 * and hands the caller a Handle that writes to the same record. Subscribe stores the caller's
 * callbacks there, and Raise later runs them, so loading or showing an advertisement raises no
 * event by itself. Completions for start-up and for score reports, in contrast, run before the
 * call returns.
 */
#pragma once

// A rewarded-ad service the tests drive by hand: each advertisement records what was asked of
// it, and the test raises its events in whatever order it wants.

#include <memory>
#include <string>
#include <vector>

#include "core/ads.hpp"

namespace services::testing {

// Owned jointly by the provider's list and the Handle, so a test can still read it, or raise
// events on it, after the Handle is gone.
struct FakeAd {
    std::string adUnitId;
    core::AdEvents events;
    // Set by a Loaded event and cleared by Show, so one load allows one show.
    bool loaded = false;
    int loads = 0;
    int shows = 0;
    bool destroyed = false;
};

enum class AdEvent { Loaded, FailedToLoad, Opening, FailedToShow, Reward, Closed };

// The callback runs inside this call, so its effects can be checked as soon as it returns. An
// event with no callback is skipped.
inline void Raise(FakeAd& ad, AdEvent event) {
    switch (event) {
        case AdEvent::Loaded:
            // Set before the callback, so a handler that asks IsLoaded() already gets true.
            ad.loaded = true;
            if (ad.events.loaded) ad.events.loaded();
            break;
        case AdEvent::FailedToLoad:
            if (ad.events.failedToLoad) ad.events.failedToLoad("no fill");
            break;
        case AdEvent::Opening:
            if (ad.events.opening) ad.events.opening();
            break;
        case AdEvent::FailedToShow:
            if (ad.events.failedToShow) ad.events.failedToShow("screen busy");
            break;
        case AdEvent::Reward:
            // The amount here is 1, while the bonus tests expect 500 coins, so the grant isn't
            // taken from this value.
            if (ad.events.userEarnedReward) ad.events.userEarnedReward({"coins", 1});
            break;
        case AdEvent::Closed:
            if (ad.events.closed) ad.events.closed();
            break;
    }
}

class FakeAdProvider final : public core::RewardedAdProvider {
  public:
    void InitializeSecondNetwork(const std::string& id, bool test) override {
        gameId = id;
        testMode = test;
    }
    void SetMaxContentRating(core::AdContentRating r) override {
        rating = r;
        ratingSet = true;
    }
    void Initialize(std::function<void()> done) override {
        ++initialized;
        if (done) done();
    }
    std::unique_ptr<core::RewardedAd> CreateRewardedAd(const std::string& adUnitId) override {
        auto ad = std::make_shared<FakeAd>();
        ad->adUnitId = adUnitId;
        ads.push_back(ad);
        return std::make_unique<Handle>(ad);
    }

    std::vector<std::shared_ptr<FakeAd>> ads;
    std::string gameId;
    // Begins as the opposite of what the tests expect, so that a missing call shows up.
    bool testMode = true;
    core::AdContentRating rating = core::AdContentRating::Mature;
    bool ratingSet = false;
    int initialized = 0;

  private:
    class Handle final : public core::RewardedAd {
      public:
        explicit Handle(std::shared_ptr<FakeAd> ad) : ad_(std::move(ad)) {}
        ~Handle() override { ad_->destroyed = true; }
        void Subscribe(core::AdEvents events) override { ad_->events = std::move(events); }
        void Load() override { ++ad_->loads; }
        bool IsLoaded() const override { return ad_->loaded; }
        void Show() override {
            ++ad_->shows;
            // Only the flag changes; the test decides whether Opening, FailedToShow or anything
            // else follows.
            ad_->loaded = false;
        }

      private:
        std::shared_ptr<FakeAd> ad_;
    };
};

// Records reports and screens, signed in or not as the test says.
class FakeLeaderboards final : public core::LeaderboardProvider {
  public:
    struct Report {
        int64_t score;
        std::string id;
    };
    // The single equals sign is meant: the outcome is stored and returned in one step.
    bool SignIn() override { return signedIn = canSignIn; }
    bool IsSignedIn() const override { return signedIn; }
    void ReportScore(int64_t score, const std::string& id,
                     std::function<void(bool, const std::string&)> done) override {
        // Recorded before the outcome is decided, so a report that fails is still counted as an
        // attempt.
        reports.push_back({score, id});
        if (done) done(!failReports, failReports ? "offline" : "");
    }
    void ShowLeaderboardUI() override { ++screens; }

    bool canSignIn = true;
    bool signedIn = false;
    bool failReports = false;
    std::vector<Report> reports;
    int screens = 0;
};

}  // namespace services::testing
