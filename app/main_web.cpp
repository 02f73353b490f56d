// tumblet in the browser: the page's URL parameters are its command line (web/shell.html turns
// ?seed=5&scene=run&script=... into --seed 5 --scene run --script FILE). Without a script the
// game plays on the browser's animation frames; with one, the script drives the page as it
// drives a desktop window: one fixed 1/60 s step per animation frame through the real input
// path, drawn as it goes. The page logs "script done" when it ends.

#include <iostream>
#include <memory>
#include <random>
#include <sstream>

#include "app/data_dir.hpp"
#include "app/fixed_steps.hpp"
#include "app/game.hpp"
#include "app/options.hpp"
#include "app/replay_files.hpp"
#include "app/script.hpp"
#include "app/settings.hpp"
#include "core/progress_store.hpp"
#include "platform/sdl_audio.hpp"
#include "platform/sdl_input.hpp"
#include "platform/sdl_render.hpp"
#include "platform/sdl_system.hpp"
#include "platform/web_page.hpp"
#include "platform/web_save.hpp"
#include "replay/replay.hpp"

namespace {

// The page's own folder, kept in IndexedDB.
constexpr const char* kSaveDir = "/save";

int Fail(const std::string& message, int code = 1) {
    std::cerr << "tumblet: " << message << "\n";
    platform::WebPage::ShowMessage(message);
    return code;
}

// Everything a game in the page holds. It outlives main, which returns once the browser's
// frames drive the game.
struct Session {
    std::unique_ptr<core::SqliteStore> save;
    scenes::GameData data;
    std::unique_ptr<platform::SdlSystem> system;
    std::unique_ptr<platform::SdlRenderBackend> render;
    std::unique_ptr<core::AudioBackend> audio;
    std::unique_ptr<platform::SdlInput> input;
    std::unique_ptr<app::Game> game;
    app::FixedSteps steps;
};

std::unique_ptr<Session> gSession;

// Closes the save, and its last state reaches the browser's storage; the page stays as it is.
void EndSession() {
    gSession.reset();
    platform::WebSave::FlushIfChanged();
}

void PlayFrame(float seconds) {
    Session& s = *gSession;
    core::PlatformInput frame;
    s.input->Poll(frame);
    s.steps.Advance(*s.game, frame, seconds);
    s.game->Render(*s.render);
    // Each committed write reaches the browser's storage at the end of its frame.
    platform::WebSave::FlushIfChanged();
    // The pause panel's Quit: a page cannot close itself, so the game stops and says so.
    if (s.game->quitRequested()) {
        platform::WebPage::StopFrames();
        EndSession();
        platform::WebPage::ShowMessage("Tumblet has stopped. Reload the page to play again.");
    }
}

int RunScripted(Session& s, const std::string& scriptText) {
    platform::SdlInput& input = *s.input;
    app::ScriptHooks hooks;
    hooks.savePng = [](const std::string&, std::string& why) {
        why = "shot is not available in the browser: take the page's screenshot instead";
        return false;
    };
    hooks.pushKey = [&input](const std::string& name, std::string& error) {
        return input.PushKey(name, error);
    };
    hooks.pushPad = [&input](const std::string& name, std::string& error) {
        return input.PushPadButton(name, error);
    };
    hooks.pushFocus = [&input](bool gained) { input.PushFocus(gained); };
    // One frame a turn of the browser: the page's own events with the script's tap, the fixed
    // step, the picture, the save, then the wait for the next animation frame.
    hooks.runFrame = [&s](const core::PlatformInput& scripted) {
        core::PlatformInput frame;
        s.input->Poll(frame);
        if (scripted.tapBegan && !frame.tapBegan) {
            frame.tapBegan = true;
            frame.tapPosition = scripted.tapPosition;
        }
        s.game->Frame(frame);
        s.game->Render(*s.render);
        platform::WebSave::FlushIfChanged();
        platform::WebPage::WaitForAnimationFrame();
        return !s.game->quitRequested();
    };
    std::istringstream in(scriptText);
    return app::RunScript(in, std::cout, std::cerr, *s.game, hooks).exitCode;
}

int Run(int argc, char** argv) {
    app::Options options;
    std::string error;
    if (!app::ParseOptions(argc, argv, options, error)) {
        std::cerr << app::Usage();
        return Fail(error, 2);
    }
    if (options.headless) return Fail("the page always shows the game: leave out headless", 2);
    if (!options.verify.empty()) {
        // The same check as the desktop's --verify, in the page's own build of the game.
        std::string text, tuning;
        if (!app::ReplayFiles::Read(options.verify, replay::kMaxBytes, text, error))
            return Fail(error, 2);
        scenes::GameData data;
        const std::string tuningPath = app::DataDir() + "/tuning.json";
        if (!app::LoadGameData(tuningPath, data, error)) return Fail(error, 2);
        if (!app::ReplayFiles::Read(tuningPath, 16 << 20, tuning, error)) return Fail(error, 2);
        replay::Verdict v = replay::Verify(text, {}, data, replay::BuildIdFor(tuning));
        const bool ok = v.outcome == replay::Outcome::kVerified;
        std::cout << "{\"verified\": " << (ok ? "true" : "false")
                  << (ok ? "" : ", \"reason\": " + nlohmann::json(v.reason).dump())
                  << ", \"score\": " << v.result.score << ", \"coins\": " << v.result.coins
                  << ", \"frames\": " << v.result.frames << "}" << std::endl;
        std::cout << "verify done" << std::endl;
        return ok ? 0 : v.outcome == replay::Outcome::kMismatch ? 1 : 2;
    }
    const bool scripted = !options.script.empty();
    std::string scriptText;
    if (scripted && !app::ReadScriptFile(options.script, scriptText, error)) return Fail(error);

    bool otherTab = false;
    if (!platform::WebSave::Claim(kSaveDir, otherTab, error)) {
        if (otherTab)
            return Fail(
                "Tumblet is already open in another tab. Play on there, or close it and reload "
                "this page.");
        return Fail(error);
    }

    gSession = std::make_unique<Session>();
    Session& s = *gSession;
    auto opened = core::SqliteStore::Open(kSaveDir);
    for (const std::string& damage : opened.errors)
        std::cerr << "tumblet: error: " << damage << "\n";
    for (const std::string& warning : opened.warnings)
        std::cerr << "tumblet: warning: " << warning << "\n";
    // A damaged save moved aside, or a fresh one made: the browser's copy follows.
    platform::WebSave::FlushIfChanged();
    if (!opened.store) return Fail(opened.error);
    s.save = std::move(opened.store);

    if (!app::LoadGameData(app::DataDir() + "/tuning.json", s.data, error)) return Fail(error);
    s.system = platform::SdlSystem::Create(false, error);
    if (!s.system) return Fail(error);
    // The page's canvas fills the browser window and SDL follows its size.
    s.render = platform::SdlRenderBackend::CreateWindow("Tumblet", {}, error);
    if (!s.render) return Fail(error);
    s.render->SetKeepFrameCopy(false);

    // The page keeps no settings but the score server's account, beside the save (so in the
    // browser's storage); otherwise the defaults, as on a fresh desktop.
    const std::string accountPath = std::string(kSaveDir) + "/settings.json";
    app::SettingsLoad settings = app::LoadSettings(accountPath);
    if (!options.leaderboardServer.empty())
        settings.settings.leaderboardServer = options.leaderboardServer;
    // The browser lets the sound start at the first tap or key. The device is opened even with
    // the sound switched off: the pause panel can switch it on.
    s.audio = platform::SdlAudioBackend::Create(error);
    if (!s.audio) {
        std::cerr << "tumblet: playing without sound: " << error << "\n";
        s.audio = std::make_unique<core::NullAudioBackend>();
    }

    uint64_t seed = options.seed ? *options.seed : std::random_device{}();
    s.game = std::make_unique<app::Game>(*s.save, *s.audio, seed, s.data, settings.settings,
                                         s.save->Connection());
    // The console is the page's log: warnings always, everything with ?verbose.
    s.game->engine().log().SetSink([verbose = options.verbose](const core::Log::Line& line) {
        const bool warning = line.level == core::Log::Level::Warning;
        if (verbose || warning) std::cerr << (warning ? "warning: " : "") << line.text << "\n";
    });
    for (const std::string& warning : settings.warnings) s.game->engine().log().Warning(warning);
    s.game->SetAudioSwitches(settings.settings.sound, settings.settings.music);
    // The replays are kept beside the save, in the browser's storage with it.
    s.game->SetReplayDir(std::string(kSaveDir) + "/replays");
    {
        std::string tuning;
        if (app::ReplayFiles::Read(app::DataDir() + "/tuning.json", 16 << 20, tuning, error))
            s.game->SetReplayBuild(replay::BuildIdFor(tuning));
    }
    // A scripted page prints each finished run's replay on the console, to be checked elsewhere.
    if (scripted)
        s.game->onRunRecorded = [](const replay::Replay& run, bool) {
            std::cout << "replay " << replay::Write(run) << std::endl;
        };
    s.game->onAccountChanged = [accountPath](const app::Settings& account) {
        std::string note, error;
        if (!app::SaveSettings(accountPath, account, note, error))
            std::cerr << "tumblet: warning: the score server's account was not kept: " << error
                      << "\n";
        platform::WebSave::FlushIfChanged();
    };
    s.game->Start(options.scene == "home" ? app::kHomeScene : app::kRunScene);

    s.input = std::make_unique<platform::SdlInput>(*s.render);
    if (scripted) {
        int code = RunScripted(s, scriptText);
        platform::WebSave::Settle();
        EndSession();
        // The page says it is done once the save's last state is in the browser's storage.
        platform::WebSave::Settle();
        std::cout << "script done" << std::endl;
        return code;
    }
    platform::WebPage::RunFrames(PlayFrame);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        return Fail(std::string("error: stopped by an unexpected fault: ") + e.what());
    } catch (...) {
        return Fail("error: stopped by an unexpected fault");
    }
}
