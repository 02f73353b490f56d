/*
 * Plays a recorded run again in an engine of its own. The constructor restores the starting state
 * in a fixed order: store, engine, ads, services scene, clock, random numbers, then the run scene.
 * Each Step gathers one frame's inputs, answers the pause requests, runs the engine for kStep and
 * asks the probe whether the run goes on. Advertisement inputs go to AdPlayback, which raises them
 * from its own frame hook. The shared service managers are set aside meanwhile, and the destructor
 * puts them back.
 */
#include "replay/player.hpp"

#include "scenes/run_scene.hpp"
#include "scenes/services_parts.hpp"
#include "services/ad_manager.hpp"
#include "services/google_services_manager.hpp"

namespace replay {

namespace {

constexpr int kHome = 0, kRun = 1, kSession = 2;

// Every Player gets this same mutex, because each one swaps the shared manager instances for as
// long as it lives.
std::mutex& Turns() {
    static std::mutex turns;
    return turns;
}

}  // namespace

Player::Player(const Replay& replay, const scenes::GameData& data, core::AudioBackend& audio,
               bool drawn)
    : turn_(Turns()), frames_(replay.result.frames), leaderboards_(replay.start.signedIn) {
    std::vector<Input> adEvents;
    for (const Input& in : replay.inputs)
        (in.kind == InputKind::kAd ? adEvents : inputs_).push_back(in);
    for (const auto& [key, value] : replay.start.store) {
        if (const int* i = std::get_if<int>(&value))
            store_.SetInt(key, *i);
        else
            store_.SetString(key, std::get<std::string>(value));
    }
    // Set aside before the services scene below adds its own managers.
    outerAds_ = services::AdManager::ReplaceInstance(nullptr);
    outerGames_ = services::GoogleServicesManager::ReplaceInstance(nullptr);

    engine_ = std::make_unique<core::Engine>(store_, audio, replay.seed);
    if (!drawn) engine_->SkipDrawing();
    engine_->SetAudioSwitches(replay.start.sound, replay.start.music);
    // Made first, as the game makes its provider before any scene.
    ads_ = std::make_unique<AdPlayback>(*engine_, scenes::HouseAdCards(data), std::move(adEvents),
                                        replay.start.adLoaded, replay.start.frame);

    engine_->RegisterScene(kHome, "home", [](core::Engine&) {});
    engine_->RegisterScene(kSession, "session", [this](core::Engine& e) {
        scenes::ServiceProviders services;
        services.ads = ads_.get();
        services.leaderboards = &leaderboards_;
        scenes::AddServiceManagers(e, services);
    });
    engine_->RegisterScene(kRun, "run", [this, &data](core::Engine& e) {
        // Played again from the results it restarts into: that is another run.
        if (builtRun_) return;
        builtRun_ = true;
        // The game puts its Pause button first in every scene; a tap on it pauses, never hops.
        scenes::BuildPauseButton(e, [this] { Pause(); });
        scenes::BuildRunScene(e, data);
        scenes::PausePanelActions actions;
        actions.resume = [this] { Resume(); };
        actions.toggleSound = [this] {
            engine_->SetAudioSwitches(!engine_->soundOn(), engine_->musicOn());
            panel_.ShowSwitches(engine_->soundOn(), engine_->musicOn());
        };
        actions.toggleMusic = [this] {
            engine_->SetAudioSwitches(engine_->soundOn(), !engine_->musicOn());
            panel_.ShowSwitches(engine_->soundOn(), engine_->musicOn());
        };
        actions.returnHome = [this] {
            Resume();
            engine_->LoadScene(kHome);
        };
        actions.quit = [this] { quit_ = true; };
        panel_ = scenes::BuildPausePanel(e, actions);
        // The run scene loads after SetPaused(true) below, so a run recorded as paused needs its
        // panel shown here; Pause would return early.
        if (engine_->paused()) panel_.root->SetActive(true);
    });

    // The home scene made the managers long before the run; they are older than all of it.
    if (replay.start.services) engine_->LoadSceneNow(kSession);
    core::GameClock& clock = engine_->clock();
    clock.time = replay.start.time;
    clock.unscaledTime = replay.start.unscaledTime;
    clock.timeScale = replay.start.timeScale;
    clock.frameCount = replay.start.frame;
    if (replay.start.paused) engine_->SetPaused(true);
    // Seeded again so that draws made during the set-up above do not count; after skipping 12, the
    // run's next draw is the 13th.
    engine_->random().Seed(replay.seed);
    engine_->random().Skip(replay.start.draws);
    engine_->LoadSceneNow(kRun);
}

Player::~Player() {
    // The ads go first because their destructor uses the engine, and the engine goes before the
    // outer managers return.
    ads_.reset();
    engine_.reset();
    services::AdManager::ReplaceInstance(outerAds_);
    services::GoogleServicesManager::ReplaceInstance(outerGames_);
}

void Player::Pause() {
    if (engine_->paused()) return;
    engine_->SetPaused(true);
    panel_.ShowSwitches(engine_->soundOn(), engine_->musicOn());
    if (panel_.root) panel_.root->SetActive(true);
}

void Player::Resume() {
    if (!engine_->paused()) return;
    engine_->SetPaused(false);
    if (panel_.root) panel_.root->SetActive(false);
}

bool Player::Step() {
    if (finished_) return false;
    core::PlatformInput in;
    // Inputs of one frame are merged: keys are kept in order, but of two taps the later position
    // wins.
    while (next_ < inputs_.size() && inputs_[next_].frame == played_) {
        const Input& e = inputs_[next_++];
        switch (e.kind) {
            case InputKind::kTap:
                in.tapBegan = true;
                in.tapPosition = {e.x, e.y};
                break;
            case InputKind::kKey:
                in.keys.push_back(static_cast<core::UiKey>(e.key));
                break;
            case InputKind::kTogglePause:
                in.togglePause = true;
                break;
            case InputKind::kBack:
                in.back = true;
                break;
            case InputKind::kFocusLost:
                in.focusLost = true;
                break;
            case InputKind::kAd:
                break;
        }
    }
    // As the game answers the pause requests before its frame.
    if (in.focusLost) Pause();
    // When focus is lost and pause toggled in one frame, the line above pauses and this resumes,
    // so the frame runs unpaused.
    if (in.togglePause) {
        if (engine_->paused())
            Resume();
        else
            Pause();
    } else if (in.back && engine_->paused()) {
        Resume();
    }
    engine_->Frame(kStep, in);
    ++played_;
    // Read after the frame, since a tap in it may have set quit_; the probe is asked either way.
    over_ = !probe_.AfterFrame(*engine_, played_) || quit_;
    // With frames_ 3, the third call still plays its frame but returns false; a fourth plays
    // nothing.
    if (over_ || played_ >= frames_) finished_ = true;
    return !finished_;
}

// Runs a frame without inputs, leaving played_ and the probe as they were.
void Player::Coast() {
    engine_->Frame(kStep, {});
}

}  // namespace replay
