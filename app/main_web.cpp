// tumblet in the browser: the page's URL parameters are its command line (web/shell.html turns
// ?seed=5&scene=run&script=... into --seed 5 --scene run --headless --script FILE). Without a
// script the game plays on the browser's animation frames; with one, the script runs one frame
// per animation frame at the fixed step, drawn as it goes, and the page logs "script done".

#include <iostream>
#include <memory>
#include <random>
#include <sstream>

#include "app/game.hpp"
#include "app/options.hpp"
#include "app/script.hpp"
#include "app/settings.hpp"
#include "core/progress_store.hpp"
#include "platform/sdl_audio.hpp"
#include "platform/sdl_input.hpp"
#include "platform/sdl_render.hpp"
#include "platform/sdl_system.hpp"
#include "platform/web_page.hpp"
#include "platform/web_save.hpp"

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
};

std::unique_ptr<Session> gSession;

void PlayFrame(float seconds) {
    Session& s = *gSession;
    core::PlatformInput frame;
    s.input->Poll(frame);
    s.game->Frame(frame, seconds);
    s.game->engine().Render(*s.render);
    // Each committed write reaches the browser's storage at the end of its frame.
    platform::WebSave::FlushIfChanged();
}

int RunScripted(Session& s, const std::string& scriptText) {
    app::ScriptHooks hooks;
    hooks.savePng = [](const std::string&, std::string& why) {
        why = "shot is not available in the browser: take the page's screenshot instead";
        return false;
    };
    // Between two frames: show the last one, save what changed, wait for the browser.
    hooks.stopRequested = [&s] {
        s.game->engine().Render(*s.render);
        platform::WebSave::FlushIfChanged();
        platform::WebPage::WaitForAnimationFrame();
        return false;
    };
    std::istringstream in(scriptText);
    app::ScriptResult result = app::RunScript(in, std::cout, std::cerr, *s.game, hooks);
    s.game->engine().Render(*s.render);
    platform::WebSave::FlushIfChanged();
    return result.exitCode;
}

int Run(int argc, char** argv) {
    app::Options options;
    std::string error;
    if (!app::ParseOptions(argc, argv, options, error)) {
        std::cerr << app::Usage();
        return Fail(error, 2);
    }
    std::string scriptText;
    if (options.headless && !app::ReadScriptFile(options.script, scriptText, error))
        return Fail(error);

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

    if (!app::LoadGameData(scenes::DefaultTuningPath(), s.data, error)) return Fail(error);
    s.system = platform::SdlSystem::Create(false, error);
    if (!s.system) return Fail(error);
    s.render = platform::SdlRenderBackend::CreateWindow("Tumblet", error);
    if (!s.render) return Fail(error);
    s.render->SetKeepFrameCopy(false);

    // The page has no settings file of its own: the defaults, as on a fresh desktop.
    app::SettingsLoad settings = app::LoadSettings(app::DefaultSettingsPath());
    // A script plays silently, as on the desktop; the browser lets sound start at the first tap.
    const bool sound = !options.headless && settings.settings.sound;
    if (sound) s.audio = platform::SdlAudioBackend::Create(error);
    if (!s.audio) {
        if (sound) std::cerr << "tumblet: playing without sound: " << error << "\n";
        s.audio = std::make_unique<core::NullAudioBackend>();
    }

    uint64_t seed = options.seed ? *options.seed : std::random_device{}();
    s.game = std::make_unique<app::Game>(*s.save, *s.audio, seed, s.data, settings.settings,
                                         s.save->Connection());
    s.game->engine().log().SetSink([headless = options.headless](const core::Log::Line& line) {
        if (!headless || line.level == core::Log::Level::Warning)
            std::cerr << (line.level == core::Log::Level::Warning ? "warning: " : "") << line.text
                      << "\n";
    });
    for (const std::string& warning : settings.warnings) s.game->engine().log().Warning(warning);
    s.game->Start(options.scene == "home" ? app::kHomeScene : app::kRunScene);

    if (options.headless) {
        int code = RunScripted(s, scriptText);
        platform::WebSave::Settle();
        // The save closes as on the desktop, and its last state reaches the browser's storage
        // before the page says it is done.
        gSession.reset();
        platform::WebSave::FlushIfChanged();
        platform::WebSave::Settle();
        std::cout << "script done" << std::endl;
        return code;
    }
    s.input = std::make_unique<platform::SdlInput>(*s.render);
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
