#pragma once

// The game itself, apart from the machine: the engine with both scenes registered, the data
// they are built from, and the headless dump. The window loop and the script both drive it.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/save_notice.hpp"
#include "app/settings.hpp"
#include "core/engine.hpp"
#include "core/http.hpp"
#include "core/sqlite_connection.hpp"
#include "home/home_session.hpp"
#include "replay/player.hpp"
#include "replay/recorder.hpp"
#include "scenes/game_data.hpp"
#include "scenes/pause_panel.hpp"
#include "scenes/services_parts.hpp"

namespace platform {
class HouseAdProvider;
class LocalLeaderboardProvider;
class ServerLeaderboardProvider;
}  // namespace platform

namespace home {
class HomeManager;
}

namespace app {

constexpr int kHomeScene = 0;
constexpr int kRunScene = 1;
constexpr float kFixedStep = 1.0f / 60;

// Reads the tuning file and makes the pictures and sounds; false with `error` naming the field.
bool LoadGameData(const std::string& tuningPath, scenes::GameData& out, std::string& error);

class Game {
  public:
    // The leaderboards live in `db`, the save file's connection; without one they are kept in
    // memory for the session. With a `leaderboardServer` set they are also the server's, reached
    // through `http` (the machine's client when none is given).
    Game(core::ProgressStore& store, core::AudioBackend& audio, uint64_t seed,
         const scenes::GameData& data, const Settings& settings = {},
         core::SqliteConnection db = {}, std::unique_ptr<core::HttpClient> http = nullptr);
    ~Game();

    core::Engine& engine() { return engine_; }
    platform::HouseAdProvider& houseAds() { return *houseAds_; }
    platform::LocalLeaderboardProvider& leaderboards() { return *leaderboards_; }
    // The score server's boards, while a `leaderboardServer` is set.
    platform::ServerLeaderboardProvider* serverBoards() { return serverBoards_.get(); }
    // The score server registered the player (or forgot it): the account fields of the settings
    // to keep.
    std::function<void(const Settings&)> onAccountChanged;
    void Start(int scene);
    // One frame. Before the engine's, the frame's pause requests are answered: a lost window
    // focus pauses, Escape / P / Start toggle the pause, a pad's B resumes.
    void Frame(const core::PlatformInput& input, float seconds = kFixedStep);

    // Pausing stops the game clock and every voice and shows the pause panel.
    void Pause();
    void Resume();
    bool paused() const { return engine_.paused(); }
    // The panel's Quit was pressed: the loop ends as when the window is closed.
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }

    // The player's sound and music switches; the panel flips them and then calls
    // `onSwitchesChanged` so they can be kept.
    void SetAudioSwitches(bool soundOn, bool musicOn);
    std::function<void()> onSwitchesChanged;

    // Every run is recorded; when one ends, this hears of it (`newBest`: it set the saved best).
    std::function<void(const replay::Replay& run, bool newBest)> onRunRecorded;
    // The id recorded runs carry: this build's, for the tuning file the game was given.
    void SetReplayBuild(const std::string& build);
    // Keeps last.replay and best.replay in `dir` (none are kept without one), and offers Watch
    // on the leaderboard screen while a best replay is there.
    void SetReplayDir(const std::string& dir);

    // ---- watching a replay ----
    // Plays the replay in place of the game (as it looked, with its sounds) until it has ended,
    // a tap or Escape; nothing is saved meanwhile. False with `error` for a replay this build
    // cannot play.
    bool Watch(const std::string& replayText, std::string& error);
    bool watching() const { return watch_ != nullptr; }
    void StopWatching();
    // Called when watching ends.
    std::function<void()> onWatchEnded;
    // Draws the game, or the replay being watched.
    void Render(core::RenderBackend& backend);

    // The state the headless script prints; `log` holds the lines since the previous dump.
    nlohmann::json Dump();

    // What the home scene hands to scenes::AddServiceManagers.
    scenes::ServiceProviders Services();

    // The browser the credits link opens; without one (headless play, tests) the addresses are
    // only recorded. Set before Start; it must outlive the game.
    void SetWebBrowser(core::WebBrowser* browser) { browser_ = browser; }
    const core::RecordingWebBrowser& recordedAddresses() const { return recordingBrowser_; }

  private:
    // The sections of `dump`, each absent when there is nothing to show.
    std::optional<nlohmann::json> DumpStore();
    std::optional<nlohmann::json> DumpLog();
    std::optional<nlohmann::json> DumpControls();
    std::optional<nlohmann::json> DumpLabels();
    std::optional<nlohmann::json> DumpAd();
    std::optional<nlohmann::json> DumpAudio();
    std::optional<nlohmann::json> DumpLeaderboard();
    std::optional<nlohmann::json> DumpScoreServerSection();
    std::optional<nlohmann::json> DumpRun();
    std::optional<nlohmann::json> DumpHomeSection();
    nlohmann::json DumpHome(home::HomeManager& manager);
    nlohmann::json DumpWatch();
    nlohmann::json DumpScoreServer();
    void WatchFrame(const core::PlatformInput& input);
    // A run ended: handed to `onRunRecorded`, queued for the score server when it set a new best
    // or caught a creature, and kept as last.replay (and best.replay).
    void KeepRun(const replay::Replay& run, bool newBest);
    void WatchBestClimb();
    // The menus' part of `home`: pages, the selection, the store's items, the open pad.
    void DumpMenus(nlohmann::json& home);
    // The score server's provider beside the device's boards.
    void AddScoreServer(core::SqliteConnection db, std::unique_ptr<core::HttpClient> http);
    // Every scene gets the pause panel on top of what its builder makes.
    void RegisterScene(int index, const std::string& name, core::Engine::SceneBuilder build);

    const scenes::GameData& data_;
    Settings settings_;
    // Made before the engine and gone after it: the engine's objects call into them to the end.
    std::unique_ptr<platform::HouseAdProvider> houseAds_;
    std::unique_ptr<platform::LocalLeaderboardProvider> leaderboards_;
    std::unique_ptr<core::HttpClient> http_;
    std::unique_ptr<platform::ServerLeaderboardProvider> serverBoards_;
    core::WebBrowser* browser_ = nullptr;
    core::RecordingWebBrowser recordingBrowser_;
    core::Engine engine_;
    SaveNotice saveNotice_{engine_};
    std::unique_ptr<replay::Recorder> recorder_;
    std::string replayBuild_;
    std::string replayDir_;
    std::unique_ptr<replay::Player> watch_;
    int watchEndFrames_ = 0;
    bool soundBeforeWatch_ = true, musicBeforeWatch_ = true;
    // The splash and the greeting come once per launch of the game, not per visit home.
    home::HomeSession homeSession_;
    scenes::PausePanel panel_;
    bool quitRequested_ = false;
    size_t logCursor_ = 0;
};

}  // namespace app
