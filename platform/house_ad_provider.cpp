/*
 * Plays rewarded advertisements from a list of built-in cards. Each ad's state is shared between
 * its handle, the queued events and the provider, so it lasts as long as one of them needs it.
 * `Load` picks a card in a queued event, `Show` opens it on the screen, and `CloseCard` ends it.
 * Events go into `pending_`, and `Tick` raises them, so a caller's handler doesn't run inside its
 * own call to `Load` or `Show`.
 */
#include "platform/house_ad_provider.hpp"

#include "core/frame_hook.hpp"
#include "core/render.hpp"

namespace platform {

// Moves from Idle through Loading, Loaded and Showing to Done. A failed load, or a loaded ad that
// fails to show, goes straight to Done, and nothing leads back from there: another try needs a new
// ad.
struct HouseAdProvider::AdState {
    enum class Status { Idle, Loading, Loaded, Showing, Done };
    core::AdEvents events;
    Status status = Status::Idle;
    // Its owner let it go: a load stops, a show on screen still finishes.
    bool released = false;
    // Index into `cards_`, set when a load succeeds and meaningful from Loaded on.
    size_t card = 0;
};

// The handle the caller owns. It refers to the provider, which must still exist when `Load` or
// `Show` is called; the destructor touches only the shared state.
class HouseAdProvider::Ad final : public core::RewardedAd {
  public:
    Ad(HouseAdProvider& provider, std::shared_ptr<AdState> state)
        : provider_(provider), state_(std::move(state)) {}
    ~Ad() override { state_->released = true; }
    void Subscribe(core::AdEvents events) override { state_->events = std::move(events); }
    void Load() override { provider_.Load(state_); }
    bool IsLoaded() const override { return state_->status == AdState::Status::Loaded; }
    void Show() override { provider_.Show(state_); }

  private:
    HouseAdProvider& provider_;
    std::shared_ptr<AdState> state_;
};

HouseAdProvider::HouseAdProvider(core::Engine& engine, std::vector<core::HouseAdCard> cards,
                                 float countdownSeconds)
    : engine_(engine), cards_(std::move(cards)), countdownSeconds_(countdownSeconds) {
    core::GameObject& hook = engine_.CreateObject("houseAdClock");
    engine_.KeepAcrossScenes(hook);
    hook.Add<core::FrameHook>([this](float seconds) { Tick(seconds); });
    hook_ = &hook;
}

HouseAdProvider::~HouseAdProvider() {
    // When the engine goes first, so has everything we put in it.
    if (hook_) engine_.Destroy(*hook_);
}

void HouseAdProvider::InitializeSecondNetwork(const std::string&, bool) {
    // The house cards need no second network; there is nothing to connect to.
}

// Read when a queued load runs, so a change made after `Load` but before the next tick still
// counts.
void HouseAdProvider::SetMaxContentRating(core::AdContentRating rating) {
    maxRating_ = rating;
}

void HouseAdProvider::Initialize(std::function<void()> done) {
    if (done) Queue(std::move(done));
}

std::unique_ptr<core::RewardedAd> HouseAdProvider::CreateRewardedAd(const std::string&) {
    return std::make_unique<Ad>(*this, std::make_shared<AdState>());
}

// Loads an ad once; a second call does nothing. The event holds its own reference to the state, so
// the handle may be gone when it runs.
void HouseAdProvider::Load(const std::shared_ptr<AdState>& ad) {
    if (ad->status != AdState::Status::Idle) return;
    ad->status = AdState::Status::Loading;
    Queue([this, ad] {
        if (ad->released) return;
        std::string problem;
        if (failure_ == Failure::Load) problem = "the house advertisement was set to fail to load";
        // Take turns among the cards the rating allows.
        size_t found = cards_.size();
        // Starts at `nextCard_` and wraps: with three cards and `nextCard_` at 2 it tries 2, 0, 1.
        // With no cards the loop doesn't run, so there is no remainder by zero.
        for (size_t tried = 0; problem.empty() && tried < cards_.size(); ++tried) {
            size_t i = (nextCard_ + tried) % cards_.size();
            if (cards_[i].rating <= maxRating_ && cards_[i].card) {
                found = i;
                break;
            }
        }
        if (problem.empty() && found == cards_.size())
            problem = "no house advertisement fits the content rating";
        if (!problem.empty()) {
            ad->status = AdState::Status::Done;
            if (ad->events.failedToLoad) ad->events.failedToLoad(problem);
            return;
        }
        // May equal the number of cards; the remainder in the search takes it back to 0.
        nextCard_ = found + 1;
        ad->card = found;
        cardName_ = cards_[found].name;
        // Set before the event, so its handler can call `Show` right away.
        ad->status = AdState::Status::Loaded;
        if (ad->events.loaded) ad->events.loaded();
    });
}

// Opens the card at once, while the outcome, `opening` or `failedToShow`, is queued.
void HouseAdProvider::Show(const std::shared_ptr<AdState>& ad) {
    std::string problem;
    if (ad->status != AdState::Status::Loaded)
        problem = "the advertisement is not loaded";
    else if (shown_)
        problem = "another advertisement is on screen";
    else if (failure_ == Failure::Show)
        problem = "the house advertisement was set to fail to show";
    if (!problem.empty()) {
        // Only a loaded ad is used up by the failure. One that is still loading keeps its state,
        // so showing it too early doesn't spoil the load.
        if (ad->status == AdState::Status::Loaded) ad->status = AdState::Status::Done;
        Queue([ad, problem] {
            if (ad->events.failedToShow) ad->events.failedToShow(problem);
        });
        return;
    }

    ad->status = AdState::Status::Showing;
    // Keeps the state alive if the owner drops its handle during the show.
    shown_ = ad;
    // Set again because a later load of another ad may have changed the name.
    cardName_ = cards_[ad->card].name;
    screen_.Open(cards_[ad->card], countdownSeconds_, [this] { CloseCard(); });
    Queue([ad] {
        if (ad->events.opening) ad->events.opening();
    });
}

// Does nothing while the countdown runs, so the reward can't be had early, and nothing once the
// card has closed, so it is granted once per show.
void HouseAdProvider::CloseCard() {
    if (!shown_ || screen_.countingDown()) return;
    // Copied before the reset, as `shown_` may hold the last reference.
    std::shared_ptr<AdState> ad = shown_;
    shown_.reset();
    ad->status = AdState::Status::Done;
    screen_.Close();
    // Watched to the end: the reward, then the close.
    Queue([ad] {
        if (ad->events.userEarnedReward) ad->events.userEarnedReward({"coins", 1});
    });
    Queue([ad] {
        if (ad->events.closed) ad->events.closed();
    });
}

bool HouseAdProvider::showing() const {
    return shown_ != nullptr;
}

int HouseAdProvider::secondsLeft() const {
    return shown_ ? screen_.secondsLeft() : 0;
}

// The screen goes first, so events it queues are raised in this same call.
void HouseAdProvider::Tick(float unscaledSeconds) {
    screen_.Tick(unscaledSeconds);
    // Events queued by these handlers wait for the next frame.
    std::vector<std::function<void()>> now;
    // The list is emptied by the swap before the handlers run, because a handler that queues would
    // otherwise grow the vector being walked.
    now.swap(pending_);
    for (auto& event : now) event();
}

}  // namespace platform
