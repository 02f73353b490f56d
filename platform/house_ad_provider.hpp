#pragma once

// The rewarded advertisements that ship with the game: our own full-screen cards about the
// garden and its creatures. A card counts down a few real seconds (the game clock is paused
// around it), then offers its close control; closing grants the reward. Events are queued and
// raised on the main thread in the next update pass, by a frame hook the provider keeps in the
// engine. A setting (or a test) can make every load or every show fail.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ads.hpp"
#include "core/engine.hpp"
#include "core/house_ad_screen.hpp"

namespace platform {

class HouseAdProvider final : public core::RewardedAdProvider {
  public:
    enum class Failure { None, Load, Show };

    HouseAdProvider(core::Engine& engine, std::vector<core::HouseAdCard> cards,
                    float countdownSeconds = 5);
    ~HouseAdProvider() override;
    HouseAdProvider(const HouseAdProvider&) = delete;
    HouseAdProvider& operator=(const HouseAdProvider&) = delete;

    void SetFailure(Failure failure) { failure_ = failure; }

    void InitializeSecondNetwork(const std::string& gameId, bool testMode) override;
    void SetMaxContentRating(core::AdContentRating rating) override;
    void Initialize(std::function<void()> done) override;
    std::unique_ptr<core::RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;

    // Once a frame (the frame hook calls it): the countdown on real time, then queued events.
    void Tick(float unscaledSeconds);

    bool showing() const;
    // Whole seconds left on the countdown shown (0 once the close control is up).
    int secondsLeft() const;
    // The card on screen, or the one the last load chose.
    const std::string& cardName() const { return cardName_; }

  private:
    struct AdState;
    class Ad;

    void Load(const std::shared_ptr<AdState>& ad);
    void Show(const std::shared_ptr<AdState>& ad);
    void CloseCard();
    void Queue(std::function<void()> event) { pending_.push_back(std::move(event)); }

    core::Engine& engine_;
    core::Ref<core::GameObject> hook_;
    std::vector<core::HouseAdCard> cards_;
    float countdownSeconds_;
    Failure failure_ = Failure::None;
    core::AdContentRating maxRating_ = core::AdContentRating::General;
    size_t nextCard_ = 0;
    std::string cardName_;
    std::vector<std::function<void()>> pending_;

    // The show on screen.
    std::shared_ptr<AdState> shown_;
    core::HouseAdScreen screen_{engine_};
};

}  // namespace platform
