/*
 * Turns a live run into a Replay. BeginRun snapshots what the run starts from, BeforeFrame appends
 * the player's input, the wrapped advertisement callbacks append their events through NoteAdEvent,
 * and AfterFrame lets the probe decide when the run is over and copies its result. All of them
 * share recording_, and input and events are dropped while it is false. Frames are counted from
 * startFrame_, so BeginRun has to come before anything is noted.
 */
#include "replay/recorder.hpp"

#include <cmath>

#include "common/save_keys.hpp"
#include "core/progress_store.hpp"
#include "services/ad_manager.hpp"
#include "services/google_services_manager.hpp"

namespace replay {

// Forwards to the game's provider and tells the recorder of every event, with the
// advertisement's serial (the order the manager asked for them).
class Recorder::Ads final : public core::RewardedAdProvider {
  public:
    Ads(Recorder& recorder, core::RewardedAdProvider& inner) : recorder_(recorder), inner_(inner) {}

    void InitializeSecondNetwork(const std::string& gameId, bool testMode) override {
        inner_.InitializeSecondNetwork(gameId, testMode);
    }
    void SetMaxContentRating(core::AdContentRating rating) override {
        inner_.SetMaxContentRating(rating);
    }
    void Initialize(std::function<void()> done) override { inner_.Initialize(std::move(done)); }
    std::unique_ptr<core::RewardedAd> CreateRewardedAd(const std::string& adUnitId) override {
        // The serial is raised before use, so the first advertisement is number 1 and a serial of
        // 0 means none has been asked for yet.
        return std::make_unique<Ad>(recorder_, inner_.CreateRewardedAd(adUnitId), ++serial_);
    }
    int serial() const { return serial_; }

  private:
    class Ad final : public core::RewardedAd {
      public:
        Ad(Recorder& recorder, std::unique_ptr<core::RewardedAd> inner, int serial)
            : recorder_(recorder), inner_(std::move(inner)), serial_(serial) {}
        void Subscribe(core::AdEvents events) override {
            // The callbacks capture the recorder and the serial by value, not this wrapper, so
            // they don't depend on the wrapper still being there. The recorder itself must outlive
            // them.
            Recorder* r = &recorder_;
            const int n = serial_;
            core::AdEvents noted;
            // Each event is noted before it is passed on, so whatever the game's handler sets off
            // in turn is listed after it. The game may leave a callback empty; the event is noted
            // all the same.
            noted.loaded = [r, n, on = events.loaded] {
                r->NoteAdEvent(n, AdEvent::kLoaded);
                if (on) on();
            };
            noted.failedToLoad = [r, n, on = events.failedToLoad](const std::string& message) {
                r->NoteAdEvent(n, AdEvent::kFailedToLoad, message);
                if (on) on(message);
            };
            noted.opening = [r, n, on = events.opening] {
                r->NoteAdEvent(n, AdEvent::kOpening);
                if (on) on();
            };
            noted.failedToShow = [r, n, on = events.failedToShow](const std::string& message) {
                r->NoteAdEvent(n, AdEvent::kFailedToShow, message);
                if (on) on(message);
            };
            noted.userEarnedReward = [r, n, on = events.userEarnedReward](const core::AdReward& w) {
                r->NoteAdEvent(n, AdEvent::kReward, w.type, w.amount);
                if (on) on(w);
            };
            noted.closed = [r, n, on = events.closed] {
                r->NoteAdEvent(n, AdEvent::kClosed);
                if (on) on();
            };
            inner_->Subscribe(std::move(noted));
        }
        void Load() override { inner_->Load(); }
        bool IsLoaded() const override { return inner_->IsLoaded(); }
        void Show() override { inner_->Show(); }

      private:
        Recorder& recorder_;
        std::unique_ptr<core::RewardedAd> inner_;
        int serial_;
    };

    Recorder& recorder_;
    core::RewardedAdProvider& inner_;
    int serial_ = 0;
};

Recorder::Recorder(core::Engine& engine, core::RewardedAdProvider* ads, std::string build)
    : engine_(engine), build_(std::move(build)) {
    if (ads) ads_ = std::make_unique<Ads>(*this, *ads);
}

// Defined here because Ads is only a complete type in this file, and the unique_ptr to it needs
// that to delete it.
Recorder::~Recorder() = default;

core::RewardedAdProvider* Recorder::adProvider() {
    return ads_.get();
}

void Recorder::BeginRun(bool paused) {
    // Clears the last run's replay and probe, so what finished() returned before is gone from here
    // on.
    replay_ = {};
    probe_ = {};
    recording_ = true;
    replay_.version = kVersion;
    replay_.build = build_;
    // Where the session's generator stands: the run's randomness follows from it.
    Start& s = replay_.start;
    replay_.seed = engine_.random().seed();
    s.draws = engine_.random().draws();
    for (auto& [key, value] : engine_.store().All()) s.store.emplace_back(key, value);
    const core::GameClock& clock = engine_.clock();
    s.time = clock.time;
    s.unscaledTime = clock.unscaledTime;
    s.timeScale = clock.timeScale;
    s.frame = clock.frameCount;
    startFrame_ = clock.frameCount;
    services::AdManager* ads = services::AdManager::Instance();
    services::GoogleServicesManager* games = services::GoogleServicesManager::Instance();
    s.services = ads && games;
    s.adLoaded = ads && ads->loaded();
    s.signedIn = games && games->isConnectedToGoogleServices;
    s.paused = paused;
    s.sound = engine_.soundOn();
    s.music = engine_.musicOn();
    // The latest serial handed out belongs to the advertisement held now. It stays 0 without a
    // provider or before the first request, and NoteAdEvent then records nothing for the whole
    // run.
    adBase_ = ads_ ? ads_->serial() : 0;
    bestBefore_ = engine_.store().GetInt(keys::kHighscore);
}

void Recorder::BeforeFrame(core::PlatformInput& input) {
    if (!recording_) return;
    const std::int64_t frame = static_cast<std::int64_t>(engine_.frameNumber() - startFrame_);
    if (input.tapBegan) {
        // Rounded in the caller's input, not just in the copy, so the live run takes the very
        // position the replay stores.
        input.tapPosition.x = std::round(input.tapPosition.x);
        input.tapPosition.y = std::round(input.tapPosition.y);
        Input in{.frame = frame};
        in.x = input.tapPosition.x;
        in.y = input.tapPosition.y;
        replay_.inputs.push_back(in);
    }
    for (core::UiKey key : input.keys) {
        Input in{.frame = frame, .kind = InputKind::kKey};
        in.key = static_cast<int>(key);
        replay_.inputs.push_back(in);
    }
    if (input.togglePause)
        replay_.inputs.push_back({.frame = frame, .kind = InputKind::kTogglePause});
    if (input.back) replay_.inputs.push_back({.frame = frame, .kind = InputKind::kBack});
    if (input.focusLost) replay_.inputs.push_back({.frame = frame, .kind = InputKind::kFocusLost});
}

void Recorder::NoteAdEvent(int serial, AdEvent event, std::string text, double amount) {
    // Events of advertisements the manager let go before the run are not the run's.
    if (!recording_ || serial < adBase_ || adBase_ == 0) return;
    // One less than the count BeforeFrame uses: an event arriving when the engine stands 5 frames
    // past the start is put down to frame 4.
    Input in{.frame = static_cast<std::int64_t>(engine_.frameNumber() - startFrame_) - 1,
             .kind = InputKind::kAd};
    // Counted from the advertisement held at the start: with a base of 3, serial 3 becomes 0 and
    // serial 4 becomes 1.
    in.ad = serial - adBase_;
    in.event = event;
    // Kept to what a replay may hold: one short line.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    in.text = text.substr(0, 256);
    // JSON has no way to write an infinity or a NaN, and the reader takes only finite amounts.
    in.amount = std::isfinite(amount) ? amount : 0;
    replay_.inputs.push_back(std::move(in));
}

bool Recorder::AfterFrame(bool quit) {
    if (!recording_) return false;
    const std::int64_t played = static_cast<std::int64_t>(engine_.frameNumber() - startFrame_);
    // The frame whose end built the run is not the run's.
    if (played == 0 && !quit) return false;
    // The probe is asked first even when the game is closing, so the last frame is in the result.
    // It answers true while the run goes on; a quit ends the recording anyway.
    if (probe_.AfterFrame(engine_, played) && !quit) return false;
    recording_ = false;
    replay_.result = probe_.result();
    return true;
}

}  // namespace replay
