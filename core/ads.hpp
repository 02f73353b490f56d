#pragma once

// The rewarded video advertisement service the game asks for a second chance or a bonus, and
// the second advertisement network it only initialises. platform/ ships a house-ad provider;
// tests use their own or the null one here.

#include <functional>
#include <memory>
#include <string>

#include "core/engine.hpp"

namespace core {

// The most mature content an advertisement may have, set per request configuration.
enum class AdContentRating { General, Teen, Mature };

const char* AdContentRatingName(AdContentRating rating);

struct AdReward {
    std::string type;
    double amount = 0;
};

// The six events of one advertisement. Every provider raises them on the main thread.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void(const std::string& message)> failedToShow;
    std::function<void(const AdReward& reward)> userEarnedReward;
    std::function<void()> closed;
};

// One rewarded advertisement. Destroying it stops a load; a show that is already on screen
// still ends with its own events, so a reward is never lost to an early destroy.
class RewardedAd {
  public:
    virtual ~RewardedAd() = default;
    virtual void Subscribe(AdEvents events) = 0;
    // Loads with an empty request; `loaded` or `failedToLoad` follows.
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    // `opening` then, once watched and closed, `userEarnedReward` and `closed`; or
    // `failedToShow`.
    virtual void Show() = 0;
};

// One of the game's own advertisements: a full-screen card built under a UI root. Its tree holds
// a label named "adCountdownText", a "CloseAd" button and an unnamed full-screen button that
// catches the other taps; the provider binds both buttons.
struct HouseAdCard {
    std::string name;
    AdContentRating rating = AdContentRating::General;  // the least mature rating that may see it
    Template card;
};

class RewardedAdProvider {
  public:
    virtual ~RewardedAdProvider() = default;
    // The second network: only initialised.
    virtual void InitializeSecondNetwork(const std::string& gameId, bool testMode) = 0;
    // Takes effect for the requests made after it.
    virtual void SetMaxContentRating(AdContentRating rating) = 0;
    virtual void Initialize(std::function<void()> done) = 0;
    virtual std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;
};

// Serves nothing: every load fails. For engines that run without an advertisement service.
class NullAdProvider final : public RewardedAdProvider {
  public:
    void InitializeSecondNetwork(const std::string&, bool) override {}
    void SetMaxContentRating(AdContentRating) override {}
    void Initialize(std::function<void()> done) override {
        if (done) done();
    }
    std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;
};

}  // namespace core
