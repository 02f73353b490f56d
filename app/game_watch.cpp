// The game's replays: keeping each finished run, and watching one in place of the game.

#include <algorithm>

#include "app/game.hpp"
#include "app/replay_files.hpp"
#include "core/render.hpp"
#include "platform/server_leaderboard_provider.hpp"
#include "scenes/services_parts.hpp"

namespace app {

namespace {

// The end of a watched run stays on screen this long before the game comes back.
constexpr int kWatchEndFrames = 120;

}  // namespace

void Game::SetReplayDir(const std::string& dir) {
    replayDir_ = dir;
}

void Game::KeepRun(const replay::Replay& run, bool newBest) {
    // The server ranks a best and counts a catch; other runs have nothing to tell it.
    if (serverBoards_ && (newBest || run.result.caught >= 0))
        serverBoards_->SubmitRun(replay::Write(run));
    if (onRunRecorded) onRunRecorded(run, newBest);
    if (replayDir_.empty()) return;
    const std::string text = replay::Write(run);
    // Nothing reads a larger one, so none is kept in place of the last that fitted.
    if (text.size() > replay::kMaxBytes) {
        engine_.log().Warning("the replay of the run is larger than 1 MB and was not kept");
        return;
    }
    std::string error;
    if (!ReplayFiles(replayDir_).Keep(text, newBest, error))
        engine_.log().Warning("the replay of the run was not kept: " + error);
}

bool Game::Watch(const std::string& replayText, std::string& error) {
    replay::Replay run;
    if (!replay::Parse(replayText, run, error)) return false;
    if (run.build != replayBuild_) {
        error = "the replay comes from another build of the game (" + run.build.substr(0, 80) + ")";
        return false;
    }
    StopWatching();
    // The game underneath holds still and quiet; the replay plays with the player's switches.
    soundBeforeWatch_ = engine_.soundOn();
    musicBeforeWatch_ = engine_.musicOn();
    watch_ = std::make_unique<replay::Player>(run, data_, engine_.audio());
    watch_->engine().SetAudioSwitches(soundBeforeWatch_, musicBeforeWatch_);
    scenes::AddReplayCaption(watch_->engine());
    engine_.SetAudioSwitches(false, false);
    watchEndFrames_ = 0;
    return true;
}

void Game::StopWatching() {
    if (!watch_) return;
    watch_.reset();
    engine_.SetAudioSwitches(soundBeforeWatch_, musicBeforeWatch_);
    if (onWatchEnded) onWatchEnded();
}

void Game::WatchFrame(const core::PlatformInput& input) {
    const bool confirm =
        std::find(input.keys.begin(), input.keys.end(), core::UiKey::Confirm) != input.keys.end();
    if (input.tapBegan || input.togglePause || input.back || confirm) return StopWatching();
    if (!watch_->Step()) {
        watch_->Coast();
        if (++watchEndFrames_ >= kWatchEndFrames) StopWatching();
    }
}

void Game::WatchBestClimb() {
    std::string text, error;
    if (!ReplayFiles::Read(ReplayFiles(replayDir_).bestPath(), replay::kMaxBytes, text, error) ||
        !Watch(text, error))
        engine_.log().Warning("the best climb cannot be watched: " + error);
}

void Game::Render(core::RenderBackend& backend) {
    (watch_ ? watch_->engine() : engine_).Render(backend);
}

nlohmann::json Game::DumpWatch() {
    using nlohmann::json;
    core::Engine& e = watch_->engine();
    const replay::Result& r = watch_->result();
    json out;
    out["frame"] = engine_.clock().frameCount;
    out["scene"] = "replay";
    json controls = json::array();
    for (core::Button* b : e.ShownButtons()) {
        if (b->name().empty())
            controls = json::array();
        else
            controls.push_back(b->name());
    }
    out["controls"] = controls;
    json labels = json::object();
    for (core::Label* l : e.ShownLabels()) labels[l->gameObject().name] = l->text;
    out["labels"] = labels;
    out["replay"] = {{"frame", watch_->frame()}, {"over", watch_->finished()}, {"score", r.score},
                     {"coins", r.coins},         {"stars", r.stars},           {"caught", r.caught},
                     {"revived", r.revived},     {"paused", e.paused()}};
    return out;
}

}  // namespace app
