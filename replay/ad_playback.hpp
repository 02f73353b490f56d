#pragma once

// The advertisements of a run played again: their events come from the replay at the frames
// they came in the run, and a shown advertisement puts up the game's own card, which takes the
// taps while it is up and closes after the same countdown, so the run's taps land where they did.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ads.hpp"
#include "core/engine.hpp"
#include "core/house_ad_screen.hpp"
#include "replay/replay.hpp"

namespace replay {

class AdPlayback final : public core::RewardedAdProvider {
  public:
    // `events` are the replay's advertisement inputs; `startLoaded` whether the advertisement
    // held at the run's start was loaded. Makes its frame hook in `engine` now, so it updates
    // before every object made after it, as the game's provider does.
    AdPlayback(core::Engine& engine, std::vector<core::HouseAdCard> cards,
               std::vector<Input> events, bool startLoaded, std::uint64_t startFrame,
               float countdownSeconds = 5);
    ~AdPlayback() override;
    AdPlayback(const AdPlayback&) = delete;
    AdPlayback& operator=(const AdPlayback&) = delete;

    void InitializeSecondNetwork(const std::string&, bool) override {}
    void SetMaxContentRating(core::AdContentRating) override {}
    void Initialize(std::function<void()> done) override;
    std::unique_ptr<core::RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;

    bool showing() const { return screen_.open(); }

  private:
    struct AdState {
        core::AdEvents events;
        bool loaded = false;
    };
    class Ad;

    void Tick(float unscaledSeconds);
    void Show(AdState& ad);
    void CloseCard();
    void Raise(const Input& event);

    core::Engine& engine_;
    core::Ref<core::GameObject> hook_;
    std::vector<core::HouseAdCard> cards_;
    std::vector<Input> events_;
    std::size_t next_ = 0;
    bool startLoaded_;
    std::uint64_t startFrame_;
    float countdownSeconds_;
    // By their place in the run: 0 is the one the manager made first.
    std::vector<std::shared_ptr<AdState>> ads_;
    std::size_t nextCard_ = 0;
    core::HouseAdScreen screen_{engine_};
};

}  // namespace replay
