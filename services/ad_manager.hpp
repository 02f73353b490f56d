#pragma once

// The game's only contact with advertising: one instance for the life of the app, made in the
// home scene and kept across scenes. It rates the advertisements by the saved age, keeps one
// rewarded advertisement loaded, and grants the revive or the bonus when one has been watched,
// pausing the run around it.

#include <map>
#include <memory>
#include <string>

#include "core/ads.hpp"
#include "core/object.hpp"

namespace run {
class ManagerGame;
}

namespace services {

class AdManager : public core::Behaviour {
  public:
    // Settings: the second network's game identifier and the rewarded advertisement unit.
    std::string GooglePlay_ID;
    std::string adUnitId;
    // The service behind the advertisements (scene data).
    core::RewardedAdProvider* provider = nullptr;
    // Set by the run manager just before it asks for an advertisement.
    core::Ref<run::ManagerGame> gameManager;
    bool toRevive = false;

    // The single instance, or nullptr.
    static AdManager* Instance();
    // Another engine in the same process (a replay being watched) holds the single instance for
    // a while: sets it and returns the one it replaces, to be put back afterwards.
    static core::Ref<AdManager> ReplaceInstance(core::Ref<AdManager> next);

    // Becomes the single instance and is kept across scenes, or destroys its object when there
    // is one already.
    void Awake() override;
    // Once per app run: the networks, the content rating from "Age", the first request.
    void Start() override;

    void RequestRewardedAd();
    // Shows the loaded advertisement; otherwise asks for a new one and logs "Not Ready".
    void ShowRewardedVideo();

    // The rating chosen at start-up (General until then).
    core::AdContentRating rating() const { return rating_; }
    // The rating for an age in years; 0 (asked, not confirmed) is a child's.
    static core::AdContentRating RatingForAge(int age);
    bool loaded() const { return rewardedAd_ && rewardedAd_->IsLoaded(); }
    bool showing() const;

  private:
    // What one advertisement has done so far: each of its events acts at most once, and none
    // acts out of turn (a late `opening` must not pause a finished show).
    struct Progress {
        bool opened = false;
        bool finished = false;  // closed or failed to show
        bool closed = false;
        bool rewarded = false;
    };

    void HandleRewardedAdLoaded(int ad);
    void HandleRewardedAdFailedToLoad(int ad, const std::string& message);
    void HandleRewardedAdOpening(int ad);
    void HandleRewardedAdFailedToShow(int ad, const std::string& message);
    void HandleRewardedAdClosed(int ad);
    void HandleUserEarnedReward(int ad, const core::AdReward& reward);
    // A new request after the show, unless one has been made since this advertisement.
    void RequestAfter(int ad);
    run::ManagerGame* RunManager() const;

    std::unique_ptr<core::RewardedAd> rewardedAd_;
    int adSerial_ = 0;
    // Kept for every advertisement of the session (a few bytes each): a late event of an old one
    // must still find what it already did.
    std::map<int, Progress> progress_;
    core::AdContentRating rating_ = core::AdContentRating::General;

    static core::Ref<AdManager> instance_;
};

}  // namespace services
