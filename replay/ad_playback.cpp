/*
 * Acts as an advertisement provider fed from recorded events. Each ad handed out shares its state
 * with `ads_`, where an event finds its target by order of creation. A frame hook drives the
 * playback: a tick advances the card on screen, then raises the events due. Show and CloseCard
 * handle only the card; what a subscriber hears comes from the recorded events.
 */
#include "replay/ad_playback.hpp"

#include "core/frame_hook.hpp"
#include "core/render.hpp"

namespace replay {

class AdPlayback::Ad final : public core::RewardedAd {
  public:
    Ad(AdPlayback& provider, std::shared_ptr<AdState> state)
        : provider_(provider), state_(std::move(state)) {}
    void Subscribe(core::AdEvents events) override { state_->events = std::move(events); }
    // Whether it loads is in the replay.
    void Load() override {}
    bool IsLoaded() const override { return state_->loaded; }
    void Show() override { provider_.Show(*state_); }

  private:
    // The provider must outlive the ads it hands out, as Show goes through this reference.
    AdPlayback& provider_;
    std::shared_ptr<AdState> state_;
};

AdPlayback::AdPlayback(core::Engine& engine, std::vector<core::HouseAdCard> cards,
                       std::vector<Input> events, bool startLoaded, std::uint64_t startFrame,
                       float countdownSeconds)
    : engine_(engine),
      cards_(std::move(cards)),
      events_(std::move(events)),
      startLoaded_(startLoaded),
      startFrame_(startFrame),
      countdownSeconds_(countdownSeconds) {
    core::GameObject& hook = engine_.CreateObject("houseAdClock");
    engine_.KeepAcrossScenes(hook);
    hook.Add<core::FrameHook>([this](float seconds) { Tick(seconds); });
    hook_ = &hook;
}

AdPlayback::~AdPlayback() {
    // The hook's function captures `this`, so it must not outlive the provider, and the engine
    // must still exist here.
    if (hook_) engine_.Destroy(*hook_);
}

void AdPlayback::Initialize(std::function<void()> done) {
    // The game's provider answers in the next update pass; the manager's answer does nothing.
    (void)done;
}

std::unique_ptr<core::RewardedAd> AdPlayback::CreateRewardedAd(const std::string&) {
    auto state = std::make_shared<AdState>();
    if (ads_.empty()) state->loaded = startLoaded_;
    ads_.push_back(state);
    return std::make_unique<Ad>(*this, state);
}

void AdPlayback::Show(AdState& ad) {
    // Not loaded, or another on screen: the run's own failedToShow follows from the replay.
    if (!ad.loaded || screen_.open() || cards_.empty()) return;
    ad.loaded = false;
    // Cards take turns: with 3 cards, the fourth showing has nextCard_ 3, and 3 % 3 = 0 is the
    // first card again.
    screen_.Open(cards_[nextCard_ % cards_.size()], countdownSeconds_, [this] { CloseCard(); });
    ++nextCard_;
}

void AdPlayback::CloseCard() {
    if (!screen_.open() || screen_.countingDown()) return;
    screen_.Close();
}

void AdPlayback::Raise(const Input& e) {
    if (e.ad < 0 || static_cast<std::size_t>(e.ad) >= ads_.size()) return;
    // The copied pointer keeps the state reachable even if a callback creates another ad and
    // `ads_` reallocates.
    std::shared_ptr<AdState> ad = ads_[e.ad];
    const core::AdEvents& on = ad->events;
    switch (e.event) {
        case AdEvent::kLoaded:
            // Set before the callback, so a handler that calls Show at once finds the ad loaded.
            ad->loaded = true;
            if (on.loaded) on.loaded();
            break;
        case AdEvent::kFailedToLoad:
            ad->loaded = false;
            if (on.failedToLoad) on.failedToLoad(e.text);
            break;
        case AdEvent::kOpening:
            if (on.opening) on.opening();
            break;
        case AdEvent::kFailedToShow:
            ad->loaded = false;
            if (on.failedToShow) on.failedToShow(e.text);
            break;
        case AdEvent::kReward:
            if (on.userEarnedReward) on.userEarnedReward({e.text, e.amount});
            break;
        case AdEvent::kClosed:
            if (on.closed) on.closed();
            break;
    }
}

void AdPlayback::Tick(float unscaledSeconds) {
    screen_.Tick(unscaledSeconds);
    // This frame's events, in the order the run had them.
    const std::int64_t frame = static_cast<std::int64_t>(engine_.frameNumber() - startFrame_) - 1;
    while (next_ < events_.size() && events_[next_].frame < frame) ++next_;
    while (next_ < events_.size() && events_[next_].frame == frame) Raise(events_[next_++]);
}

}  // namespace replay
