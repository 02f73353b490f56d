// tumblet: plays in a window, or headless driven by a script.

#include <cstdio>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "app/data_dir.hpp"
#include "app/game.hpp"
#include "app/log_file.hpp"
#include "app/options.hpp"
#include "app/replay_files.hpp"
#include "app/script.hpp"
#include "app/settings.hpp"
#include "app/stop_aware_stdin.hpp"
#include "app/stop_signals.hpp"
#include "app/window_loop.hpp"
#include "core/progress_store.hpp"
#include "platform/sdl_audio.hpp"
#include "platform/sdl_input.hpp"
#include "platform/sdl_render.hpp"
#include "platform/sdl_system.hpp"
#include "platform/sdl_web_browser.hpp"
#include "replay/replay.hpp"

namespace {

int Fail(const std::string& message, int code = 1) {
    std::cerr << "tumblet: " << message << "\n";
    return code;
}

// The status a shell gives a program ended by that signal. main returns it, so the save
// closes as on any other way out.
int StoppedBy(int signal) {
    return 128 + signal;
}

bool StopRequested() {
    return app::StopSignal() != 0;
}

platform::SdlRenderBackend::Placement PlacementOf(const app::Settings& s) {
    platform::SdlRenderBackend::Placement p;
    p.width = s.windowWidth;
    p.height = s.windowHeight;
    p.fullscreen = s.fullscreen;
    if (s.windowX && s.windowY) {
        p.x = *s.windowX;
        p.y = *s.windowY;
        p.positioned = true;
    }
    return p;
}

// Keeps what the player changed; a failure is a warning, never a reason to stop.
void KeepSettings(const std::string& path, const app::Settings& settings, core::Log& log) {
    std::string note, error;
    if (!app::SaveSettings(path, settings, note, error))
        log.Warning("the settings were not kept: " + error);
    if (!note.empty()) log.Warning(note);
}

// Runs the script against the game; each frame goes through `hooks.runFrame`.
app::ScriptResult RunScriptFrom(const app::Options& options, const std::string& scriptText,
                                app::Game& game, const app::ScriptHooks& hooks) {
    if (options.script == "-") {
        app::StopAwareStdin input;
        std::istream in(&input);
        return app::RunScript(in, std::cout, std::cerr, game, hooks);
    }
    std::istringstream file(scriptText);
    return app::RunScript(file, std::cout, std::cerr, game, hooks);
}

// The script's key, pad and focus commands go in as the machine's own events.
void HookInput(app::ScriptHooks& hooks, platform::SdlInput& input) {
    hooks.pushKey = [&input](const std::string& name, std::string& error) {
        return input.PushKey(name, error);
    };
    hooks.pushPad = [&input](const std::string& name, std::string& error) {
        return input.PushPadButton(name, error);
    };
    hooks.pushFocus = [&input](bool gained) { input.PushFocus(gained); };
    hooks.stopRequested = StopRequested;
}

int PlayInWindow(app::Game& game, const app::Options& options, const std::string& scriptText,
                 app::Settings& settings, const std::string& settingsPath,
                 const std::function<void()>& firstFrameShown) {
    std::string error;
    using Renderer = platform::SdlRenderBackend::Renderer;
    const Renderer renderer = settings.renderer == "software"      ? Renderer::Software
                              : settings.renderer == "accelerated" ? Renderer::Accelerated
                                                                   : Renderer::Auto;
    auto render =
        platform::SdlRenderBackend::CreateWindow("Tumblet", PlacementOf(settings), error, renderer);
    if (!render) return Fail(error);
    game.engine().log().Info("drawing with the renderer " + render->RendererName());
    const bool scripted = !options.script.empty();
    // Only a script takes screenshots; plain play skips the per-frame read-back.
    render->SetKeepFrameCopy(scripted);
    platform::SdlInput input(*render);
    app::WindowLoop loop(game, *render, input);
    auto keep = [&] {
        platform::SdlRenderBackend::Placement p = render->CurrentPlacement();
        settings.fullscreen = p.fullscreen;
        if (p.positioned) {
            settings.windowWidth = p.width;
            settings.windowHeight = p.height;
            settings.windowX = p.x;
            settings.windowY = p.y;
        }
        KeepSettings(settingsPath, settings, game.engine().log());
    };
    loop.onFullscreenChanged = keep;
    loop.onFirstFrameShown = firstFrameShown;

    int code = 0;
    if (scripted) {
        app::ScriptHooks hooks;
        HookInput(hooks, input);
        hooks.runFrame = [&](const core::PlatformInput& own) { return loop.Step(own, true); };
        hooks.savePng = [&](const std::string& path, std::string& why) {
            return render->SavePng(path, why);
        };
        code = RunScriptFrom(options, scriptText, game, hooks).exitCode;
    } else {
        loop.Run(StopRequested);
        char fps[32];
        std::snprintf(fps, sizeof fps, "%.1f", loop.FramesPerSecond());
        game.engine().log().Info(std::string("frames per second: ") + fps);
    }
    keep();
    return code;
}

int PlayHeadless(app::Game& game, const app::Options& options, const std::string& scriptText) {
    std::string error;
    auto offscreen = platform::SdlRenderBackend::CreateOffscreen(error);
    if (!offscreen) return Fail(error);
    platform::SdlInput input(*offscreen);
    app::ScriptHooks hooks;
    HookInput(hooks, input);
    hooks.runFrame = [&](const core::PlatformInput& own) {
        core::PlatformInput frame;
        input.Poll(frame);
        if (own.tapBegan && !frame.tapBegan) {
            frame.tapBegan = true;
            frame.tapPosition = own.tapPosition;
        }
        game.Frame(frame);
        return true;
    };
    hooks.savePng = [&](const std::string& path, std::string& why) {
        game.Render(*offscreen);
        return offscreen->SavePng(path, why);
    };
    return RunScriptFrom(options, scriptText, game, hooks).exitCode;
}

// The id of this build's replays: the game's version and its tuning file.
std::string ReplayBuild(const std::string& tuningPath) {
    std::string text, error;
    if (!app::ReplayFiles::Read(tuningPath, 16 << 20, text, error)) text = "no tuning file";
    return replay::BuildIdFor(text);
}

// --verify: plays the replay headless and prints one JSON line; touches no save and no window.
int Verify(const std::string& path) {
    std::string text, error;
    auto line = [](bool verified, const std::string& reason, const replay::Result& r) {
        std::cout << "{\"verified\": " << (verified ? "true" : "false");
        if (!reason.empty()) std::cout << ", \"reason\": " << nlohmann::json(reason).dump();
        std::cout << ", \"score\": " << r.score << ", \"coins\": " << r.coins
                  << ", \"frames\": " << r.frames << "}" << std::endl;
    };
    if (!app::ReplayFiles::Read(path, replay::kMaxBytes, text, error)) {
        line(false, "unreadable", {});
        return Fail(error, 2);
    }
    const std::string tuning = app::DataDir() + "/tuning.json";
    scenes::GameData data;
    if (!app::LoadGameData(tuning, data, error)) return Fail(error, 2);
    replay::Verdict v = replay::Verify(text, {}, data, ReplayBuild(tuning));
    switch (v.outcome) {
        case replay::Outcome::kVerified:
            line(true, "", v.result);
            return 0;
        case replay::Outcome::kMismatch:
            line(false, v.reason, v.result);
            return 1;
        case replay::Outcome::kMalformed:
            line(false, "malformed", v.result);
            return Fail(path + ": " + v.reason, 2);
        case replay::Outcome::kOtherBuild:
            line(false, "other build", v.result);
            return Fail(path + ": " + v.reason, 2);
    }
    return 2;
}

int Run(int argc, char** argv) {
    app::Options options;
    std::string error;
    if (!app::ParseOptions(argc, argv, options, error)) {
        std::cerr << "tumblet: " << error << "\n" << app::Usage();
        return 2;
    }
    if (options.help) {
        std::cout << app::Usage();
        return 0;
    }
    if (options.version) {
        std::cout << "tumblet " << TUMBLET_VERSION << "\n";
        return 0;
    }

    if (!options.verify.empty()) return Verify(options.verify);
    std::string replayText;
    if (!options.replay.empty() &&
        !app::ReplayFiles::Read(options.replay, replay::kMaxBytes, replayText, error))
        return Fail(error, 2);

    // A script file that cannot be read stops the game before anything starts.
    std::string scriptText;
    if (!options.script.empty() && options.script != "-" &&
        !app::ReadScriptFile(options.script, scriptText, error))
        return Fail(error);

    std::string saveDir =
        options.saveDir.empty() ? core::SqliteStore::DefaultDir() : options.saveDir;
    // A replay plays from its own start values: the save is not even opened.
    core::SqliteStore::OpenResult opened;
    core::MemoryStore watchStore;
    if (options.replay.empty()) {
        opened = core::SqliteStore::Open(saveDir, std::chrono::milliseconds(1000), StopRequested);
        // Asked to stop while another copy held the save: at once, as at any other moment.
        if (!opened.store && StopRequested()) return StoppedBy(app::StopSignal());
    }
    for (const std::string& damage : opened.errors)
        std::cerr << "tumblet: error: " << damage << "\n";
    for (const std::string& warning : opened.warnings)
        std::cerr << "tumblet: warning: " << warning << "\n";
    if (options.replay.empty() && !opened.store) return Fail(opened.error);
    core::ProgressStore& store =
        opened.store ? static_cast<core::ProgressStore&>(*opened.store) : watchStore;

    scenes::GameData data;
    if (!app::LoadGameData(app::DataDir() + "/tuning.json", data, error)) return Fail(error);
    // Sounds are synthesised beside the game once the garden's first frame is shown, so they take
    // nothing from the start (one played before is made when it is played); a run plays its
    // music at once, so a start in a run (or a replay) makes them beside the start-up. Headless,
    // nothing plays them. Joined before `data` goes.
    std::jthread prepareSounds;
    auto startPreparingSounds = [&prepareSounds, &data] {
        if (!prepareSounds.joinable())
            prepareSounds = std::jthread([&data] { scenes::PrepareSounds(data.sounds); });
    };
    if (!options.headless && (options.scene != "home" || !options.replay.empty()))
        startPreparingSounds();

    auto system = platform::SdlSystem::Create(options.headless, error);
    if (!system) return Fail(error);

    const std::string settingsPath = app::DefaultSettingsPath();
    app::SettingsLoad settings = app::LoadSettings(settingsPath);
    if (!options.leaderboardServer.empty())
        settings.settings.leaderboardServer = options.leaderboardServer;

    // The device is opened even with the sound switched off: the pause panel can switch it on.
    std::unique_ptr<core::AudioBackend> audio;
    if (!options.headless) audio = platform::SdlAudioBackend::Create(error);
    if (!audio) {
        if (!options.headless) std::cerr << "tumblet: playing without sound: " << error << "\n";
        audio = std::make_unique<core::NullAudioBackend>();
    }

    // The window's log goes to its file (and with --verbose to standard error); headless runs
    // read it in the dump, and their warnings are printed.
    app::LogFile logFile;
    if (!options.headless && !logFile.Open(app::LogFile::DefaultDir(), error))
        std::cerr << "tumblet: warning: " << error << "\n";

    uint64_t seed = options.seed ? *options.seed : std::random_device{}();
    app::Game game(store, *audio, seed, data, settings.settings,
                   opened.store ? opened.store->Connection() : core::SqliteConnection{});
    game.SetReplayBuild(ReplayBuild(app::DataDir() + "/tuning.json"));
    if (opened.store) game.SetReplayDir(saveDir + "/replays");
    game.engine().log().SetSink([&](const core::Log::Line& line) {
        const bool warning = line.level == core::Log::Level::Warning;
        logFile.Write(line);
        if (options.verbose || (options.headless && warning))
            std::cerr << (warning ? "warning: " : "") << line.text << "\n";
    });
    // A settings file that cannot be used is the one thing a player must hear about.
    for (const std::string& warning : settings.warnings) {
        if (!options.headless && !options.verbose)
            std::cerr << "tumblet: warning: " << warning << "\n";
        game.engine().log().Warning(warning);
    }
    game.SetAudioSwitches(settings.settings.sound, settings.settings.music);
    game.onSwitchesChanged = [&] {
        settings.settings.sound = game.engine().soundOn();
        settings.settings.music = game.engine().musicOn();
        KeepSettings(settingsPath, settings.settings, game.engine().log());
    };
    game.onAccountChanged = [&](const app::Settings& account) {
        settings.settings.leaderboardName = account.leaderboardName;
        settings.settings.leaderboardPlayer = account.leaderboardPlayer;
        settings.settings.leaderboardToken = account.leaderboardToken;
        KeepSettings(settingsPath, settings.settings, game.engine().log());
    };
    platform::SdlWebBrowser browser;
    if (!options.headless) game.SetWebBrowser(&browser);
    if (!options.replay.empty()) {
        // The window closes once the replay has been watched.
        if (!game.Watch(replayText, error)) return Fail(options.replay + ": " + error, 2);
        game.onWatchEnded = [&game] { game.RequestQuit(); };
    } else {
        game.Start(options.scene == "home" ? app::kHomeScene : app::kRunScene);
    }

    int code = options.headless ? PlayHeadless(game, options, scriptText)
                                : PlayInWindow(game, options, scriptText, settings.settings,
                                               settingsPath, startPreparingSounds);
    return StopRequested() ? StoppedBy(app::StopSignal()) : code;
}

}  // namespace

// A library's exception ends the game with one clear line instead of an abort, and unwinding
// closes the save properly on the way out.
int main(int argc, char** argv) {
    // Before SDL starts, so that SDL leaves the stop signals to the game.
    app::CatchStopSignals();
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "tumblet: error: stopped by an unexpected fault: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "tumblet: error: stopped by an unexpected fault\n";
    }
    return 1;
}
