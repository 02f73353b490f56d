// tumblet: plays in a window, or headless driven by a script.

#include <cstdio>
#include <iostream>
#include <random>
#include <sstream>

#include "app/game.hpp"
#include "app/options.hpp"
#include "app/script.hpp"
#include "app/settings.hpp"
#include "app/stop_aware_stdin.hpp"
#include "app/stop_signals.hpp"
#include "core/progress_store.hpp"
#include "platform/sdl_audio.hpp"
#include "platform/sdl_input.hpp"
#include "platform/sdl_render.hpp"
#include "platform/sdl_system.hpp"

namespace {

int Fail(const std::string& message, int code = 1) {
    std::cerr << "tumblet: " << message << "\n";
    return code;
}

int PlayInWindow(app::Game& game, platform::SdlSystem& system) {
    std::string error;
    auto render = platform::SdlRenderBackend::CreateWindow("Tumblet", error);
    if (!render) return Fail(error);
    // Screenshots come from the headless script; the window skips the per-frame read-back.
    render->SetKeepFrameCopy(false);
    platform::SdlInput input(*render);
    double last = platform::NowSeconds();
    for (;;) {
        core::PlatformInput frame;
        input.Poll(frame);
        if (frame.quit || app::StopSignal() != 0) break;
        double now = platform::NowSeconds();
        // A long stall (a dragged window) must not become one huge step.
        float dt = static_cast<float>(std::min(now - last, 0.1));
        last = now;
        game.Frame(frame, dt);
        game.engine().Render(*render);
        double spent = platform::NowSeconds() - now;
        double budget = 1.0 / game.engine().clock().targetFrameRate;
        if (spent < budget) platform::SleepSeconds(budget - spent);
    }
    (void)system;
    return 0;
}

// The status a shell gives a program ended by that signal. main returns it, so the save
// closes as on any other way out.
int StoppedBy(int signal) {
    return 128 + signal;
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

    // A script file that cannot be read stops the game before anything starts.
    std::string scriptText;
    if (options.headless && options.script != "-" &&
        !app::ReadScriptFile(options.script, scriptText, error))
        return Fail(error);

    std::string saveDir =
        options.saveDir.empty() ? core::SqliteStore::DefaultDir() : options.saveDir;
    auto opened = core::SqliteStore::Open(saveDir);
    for (const std::string& damage : opened.errors)
        std::cerr << "tumblet: error: " << damage << "\n";
    for (const std::string& warning : opened.warnings)
        std::cerr << "tumblet: warning: " << warning << "\n";
    if (!opened.store) return Fail(opened.error);

    scenes::GameData data;
    if (!app::LoadGameData(scenes::DefaultTuningPath(), data, error)) return Fail(error);

    auto system = platform::SdlSystem::Create(options.headless, error);
    if (!system) return Fail(error);

    app::SettingsLoad settings = app::LoadSettings(app::DefaultSettingsPath());

    std::unique_ptr<core::AudioBackend> audio;
    if (!options.headless && settings.settings.sound)
        audio = platform::SdlAudioBackend::Create(error);
    if (!audio) {
        if (!options.headless && settings.settings.sound)
            std::cerr << "tumblet: playing without sound: " << error << "\n";
        audio = std::make_unique<core::NullAudioBackend>();
    }

    uint64_t seed = options.seed ? *options.seed : std::random_device{}();
    app::Game game(*opened.store, *audio, seed, data, settings.settings,
                   opened.store->Connection());
    game.engine().log().SetSink([&](const core::Log::Line& line) {
        if (!options.headless || line.level == core::Log::Level::Warning)
            std::cerr << (line.level == core::Log::Level::Warning ? "warning: " : "") << line.text
                      << "\n";
    });
    for (const std::string& warning : settings.warnings) game.engine().log().Warning(warning);
    game.Start(options.scene == "home" ? app::kHomeScene : app::kRunScene);

    if (!options.headless) {
        int code = PlayInWindow(game, *system);
        return app::StopSignal() != 0 ? StoppedBy(app::StopSignal()) : code;
    }

    auto offscreen = platform::SdlRenderBackend::CreateOffscreen(error);
    if (!offscreen) return Fail(error);
    auto savePng = [&](const std::string& path, std::string& why) {
        game.engine().Render(*offscreen);
        return offscreen->SavePng(path, why);
    };
    app::ScriptHooks hooks;
    hooks.savePng = savePng;
    hooks.stopRequested = [] { return app::StopSignal() != 0; };
    app::ScriptResult result;
    if (options.script == "-") {
        app::StopAwareStdin input;
        std::istream in(&input);
        result = app::RunScript(in, std::cout, std::cerr, game, hooks);
    } else {
        std::istringstream file(scriptText);
        result = app::RunScript(file, std::cout, std::cerr, game, hooks);
    }
    if (app::StopSignal() != 0) return StoppedBy(app::StopSignal());
    return result.exitCode;
}

}  // namespace

// A library's exception ends the game with one clear line instead of an abort, and unwinding
// closes the save properly on the way out.
int main(int argc, char** argv) {
    // Before SDL starts, so that SDL leaves SIGINT and SIGTERM to the game.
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
