// tumblet in the browser: the page's URL parameters are its command line (web/shell.html turns
// ?seed=5&scene=run&script=... into --seed 5 --scene run --script FILE). Without a script the
// game plays on the browser's animation frames; with one, the script drives the page as it
// drives a desktop window: one fixed 1/60 s step per animation frame through the real input
// path, drawn as it goes. The page logs "script done" when it ends. A page with a script (or
// ?save=NAME) plays on a test save of its own, never on the player's save and settings.

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "app/data_dir.hpp"
#include "app/fixed_steps.hpp"
#include "app/game.hpp"
#include "app/options.hpp"
#include "app/replay_files.hpp"
#include "app/script.hpp"
#include "app/settings.hpp"
#include "core/progress_store.hpp"
#include "platform/late_audio.hpp"
#include "platform/sdl_audio.hpp"
#include "platform/sdl_input.hpp"
#include "platform/sdl_render.hpp"
#include "platform/sdl_system.hpp"
#include "platform/web_browser.hpp"
#include "platform/web_page.hpp"
#include "platform/web_save.hpp"
#include "replay/replay.hpp"

namespace {

// The player's folder, kept in IndexedDB: the save and the settings beside it.
constexpr const char* kSaveDir = "/save";
// Test saves, one folder (and database) each.
constexpr const char* kTestSaveDir = "/test-saves/";
constexpr size_t kTestSaveNameMax = 40;
// Only in the page's memory, never in the browser's storage (see Rehearse).
constexpr const char* kRehearsalFile = "/tmp/rehearsal.db";

// Letters, digits, '-' and '_': the name becomes a folder and a lock name, nothing more.
bool UsableTestSaveName(const std::string& name) {
    if (name.empty() || name.size() > kTestSaveNameMax) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

int Fail(const std::string& message, int code = 1) {
    std::cerr << "tumblet: " << message << "\n";
    platform::WebPage::ShowMessage(message);
    return code;
}

// Everything a game in the page holds. It outlives main, which returns once the browser's
// frames drive the game.
struct Session {
    app::Options options;
    std::string scriptText;
    std::string saveDir;
    std::unique_ptr<core::SqliteStore> save;
    // Until the save is claimed (see Rehearse).
    std::unique_ptr<core::SqliteRehearsal> rehearsal;
    scenes::GameData data;
    std::unique_ptr<platform::SdlSystem> system;
    std::unique_ptr<platform::SdlRenderBackend> render;
    // Opened once the first frame is shown (see OpenSound).
    platform::LateAudioBackend audio;
    std::unique_ptr<platform::SdlInput> input;
    std::unique_ptr<app::Game> game;
    app::FixedSteps steps;
    platform::WebPageBrowser browser;
    app::Settings settings;
    std::string settingsPath;
    bool drawingLost = false;  // the game was paused for it
    // A scripted page's script, played one animation frame at a time (it holds the game).
    std::istringstream scriptIn;
    app::ScriptHooks hooks;
    std::unique_ptr<app::ScriptRun> script;
};

std::unique_ptr<Session> gSession;

// What the page does on each animation frame: wait for the save, then play or run the script.
void (*gFrame)(float seconds) = nullptr;

// Closes the save, and its last state reaches the browser's storage; the page stays as it is.
void EndSession() {
    gSession.reset();
    platform::WebSave::FlushIfChanged();
}

// Stops the page for good with `message` shown over it.
void Stop(const std::string& message) {
    platform::WebPage::StopFrames();
    Fail(message);
}

// Whether the frame can be drawn. The moment the browser takes the drawing context away, the
// window, its renderer and every texture are let go (freeing them asks nothing of a lost
// context); once it gives the context back they are made again, and every picture and label is
// made anew from its recipe as it is drawn.
bool DrawingReady(Session& s) {
    if (platform::WebPage::DrawingLost()) {
        s.render->ReleaseWindow();
        return false;
    }
    // Back, or lost and back between two frames: what was made before is gone either way.
    if (platform::WebPage::TakeDrawingRestored() || s.render->WindowReleased()) {
        std::string error;
        if (!s.render->RemakeWindow(error)) {
            // Lost again while it was being made: the next return makes it.
            if (platform::WebPage::DrawingLost()) return false;
            platform::WebPage::ShowMessage("The picture could not be restored: " + error +
                                           ". Reload the page to play on.");
            platform::WebPage::StopFrames();
            return false;
        }
        std::cerr << "tumblet: the drawing context is back\n";
        platform::WebPage::CheckShadersSoon();
    }
    return true;
}

void Draw(Session& s) {
    if (!DrawingReady(s)) return;
    s.game->Render(*s.render);
    platform::WebPage::FirstFrameShown();
}

// The audio device opens on the frame after the first one shown: opening it takes as long as
// the rest of the start, and the browser lets nothing be heard before the player's first
// gesture anyway. The device is opened even with the sound switched off: the pause panel can
// switch it on.
void OpenSound(Session& s) {
    if (s.audio.opened() || !platform::WebPage::FirstFrameWasShown()) return;
    std::string error;
    std::unique_ptr<core::AudioBackend> device = platform::SdlAudioBackend::Create(error);
    if (!device) {
        s.game->engine().log().Warning("playing without sound: " + error);
        device = std::make_unique<core::NullAudioBackend>();
    }
    s.audio.Open(std::move(device));
}

void PlayFrame(float seconds) {
    Session& s = *gSession;
    OpenSound(s);
    core::PlatformInput frame;
    s.input->Poll(frame);
    // Back from another app or tab: the player finds the game paused.
    if (platform::WebPage::TakeWasHidden()) frame.focusLost = true;
    // Without its picture the game pauses and then stands still, as a hidden tab does: nothing
    // happens that the player cannot see, no touch on the blank page lands, and the pause panel
    // is there when the picture returns.
    if (platform::WebPage::DrawingLost()) {
        s.render->ReleaseWindow();
        if (!s.drawingLost) {
            core::PlatformInput pause;
            pause.focusLost = true;
            s.steps.Advance(*s.game, pause, seconds);
            s.drawingLost = true;
        }
        platform::WebSave::FlushIfChanged();
        return;
    }
    s.drawingLost = false;
    s.steps.Advance(*s.game, frame, seconds);
    Draw(s);
    // Each committed write reaches the browser's storage at the end of its frame.
    platform::WebSave::FlushIfChanged();
    // The pause panel's Quit: a page cannot close itself, so the game stops and says so.
    if (s.game->quitRequested()) {
        platform::WebPage::StopFrames();
        EndSession();
        platform::WebPage::ShowMessage("Tumblet has stopped. Reload the page to play again.");
    }
}

// A scripted page after its last line: the save's last copy is finished, the save is closed and
// its final state copied too, and only then does the page say it is done.
enum class ScriptEnd { kPlaying, kSettling, kClosed };
ScriptEnd gScriptEnd = ScriptEnd::kPlaying;

void ScriptFrame(float) {
    if (gScriptEnd == ScriptEnd::kPlaying) {
        if (gSession->script->Advance()) return;
        gScriptEnd = ScriptEnd::kSettling;
    }
    if (!platform::WebSave::Settled()) return;
    if (gScriptEnd == ScriptEnd::kSettling) {
        EndSession();
        gScriptEnd = ScriptEnd::kClosed;
        if (!platform::WebSave::Settled()) return;
    }
    platform::WebPage::StopFrames();
    std::cout << "script done" << std::endl;
}

void StartScript(Session& s) {
    platform::SdlInput& input = *s.input;
    s.hooks.savePng = [](const std::string&, std::string& why) {
        why = "shot is not available in the browser: take the page's screenshot instead";
        return false;
    };
    s.hooks.pushKey = [&input](const std::string& name, std::string& error) {
        return input.PushKey(name, error);
    };
    s.hooks.pushPad = [&input](const std::string& name, std::string& error) {
        return input.PushPadButton(name, error);
    };
    s.hooks.pushFocus = [&input](bool gained) { input.PushFocus(gained); };
    // One frame a turn of the browser: the page's own events with the script's tap, the fixed
    // step, the picture, the save; the browser's next animation frame plays the next.
    s.hooks.runFrame = [&s](const core::PlatformInput& scripted) {
        OpenSound(s);
        core::PlatformInput frame;
        s.input->Poll(frame);
        if (scripted.tapBegan && !frame.tapBegan) {
            frame.tapBegan = true;
            frame.tapPosition = scripted.tapPosition;
        }
        s.game->Frame(frame);
        Draw(s);
        platform::WebSave::FlushIfChanged();
        return !s.game->quitRequested();
    };
    s.scriptIn.str(std::move(s.scriptText));
    s.script = std::make_unique<app::ScriptRun>(s.scriptIn, std::cout, std::cerr, *s.game, s.hooks);
}

// The rest of the start, once the save is this tab's and loaded: the save, the settings beside
// it and the game. False when the page cannot play (the reason is shown).
bool StartGame(Session& s) {
    std::string error;
    const app::Options& options = s.options;
    const bool scripted = !options.script.empty();
    auto opened = core::SqliteStore::Open(s.saveDir);
    for (const std::string& damage : opened.errors)
        std::cerr << "tumblet: error: " << damage << "\n";
    for (const std::string& warning : opened.warnings)
        std::cerr << "tumblet: warning: " << warning << "\n";
    // A damaged save moved aside, or a fresh one made: the browser's copy follows.
    platform::WebSave::FlushIfChanged();
    if (!opened.store) {
        Fail(opened.error);
        return false;
    }
    s.save = std::move(opened.store);

    // The settings the player changes (sound, music) and the score server's account are kept
    // beside the save; a missing file is the defaults, as on a fresh desktop.
    s.settingsPath = s.saveDir + "/settings.json";
    app::SettingsLoad settings = app::LoadSettings(s.settingsPath);
    s.settings = settings.settings;
    // A server named in the address is this visit's only: it is not written back.
    if (!options.leaderboardServer.empty())
        settings.settings.leaderboardServer = options.leaderboardServer;

    uint64_t seed = options.seed ? *options.seed : std::random_device{}();
    s.game = std::make_unique<app::Game>(*s.save, s.audio, seed, s.data, settings.settings,
                                         s.save->Connection());
    // The console is the page's log: warnings always, everything with ?verbose.
    s.game->engine().log().SetSink([verbose = options.verbose](const core::Log::Line& line) {
        // Standard error is the console's warnings and errors, standard output its plain lines.
        if (line.level == core::Log::Level::Warning)
            std::cerr << "warning: " << line.text << "\n";
        else if (verbose)
            std::cout << line.text << "\n";
    });
    for (const std::string& warning : settings.warnings) s.game->engine().log().Warning(warning);
    s.game->SetAudioSwitches(settings.settings.sound, settings.settings.music);
    // The replays are kept beside the save, in the browser's storage with it.
    s.game->SetReplayDir(s.saveDir + "/replays");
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
    // One file holds both, so each write carries the other's latest values.
    const auto keepSettings = [&s] {
        std::string note, why;
        // Reaches the browser's storage with the frame's other writes.
        if (!app::SaveSettings(s.settingsPath, s.settings, note, why))
            s.game->engine().log().Warning("the settings were not kept: " + why);
        if (!note.empty()) s.game->engine().log().Warning(note);
    };
    s.game->onSwitchesChanged = [&s, keepSettings] {
        s.settings.sound = s.game->engine().soundOn();
        s.settings.music = s.game->engine().musicOn();
        keepSettings();
    };
    s.game->onAccountChanged = [&s, keepSettings](const app::Settings& account) {
        s.settings.leaderboardName = account.leaderboardName;
        s.settings.leaderboardPlayer = account.leaderboardPlayer;
        s.settings.leaderboardToken = account.leaderboardToken;
        keepSettings();
        platform::WebSave::FlushIfChanged();
    };
    s.game->SetWebBrowser(&s.browser);
    s.game->Start(options.scene == "home" ? app::kHomeScene : app::kRunScene);

    s.input = std::make_unique<platform::SdlInput>(*s.render);
    if (scripted) {
        StartScript(s);
        gFrame = ScriptFrame;
    } else {
        platform::WebPage::ExposeDump([] {
            return gSession && gSession->game ? gSession->game->Dump().dump() : std::string("null");
        });
        gFrame = PlayFrame;
    }
    return true;
}

// The first animation frames: the browser is still loading the save.
void ClaimFrame(float) {
    std::string error;
    switch (platform::WebSave::Claimed(error)) {
        case platform::WebSave::Claim::kWaiting:
            return;
        case platform::WebSave::Claim::kOtherTab:
            gSession.reset();
            Stop(
                "Tumblet is already open in another tab. Play on there, or close it and reload "
                "this page.");
            return;
        case platform::WebSave::Claim::kFailed:
            gSession.reset();
            Stop(error);
            return;
        case platform::WebSave::Claim::kClaimed:
            break;
    }
    if (!StartGame(*gSession)) {
        platform::WebPage::StopFrames();
        return;
    }
    // The first picture in this same turn of the browser; the start took no time of the game.
    platform::WebPage::SkipElapsed();
    gFrame(0);
}

// Every animation frame; a fault nothing else caught stops the page with its reason shown.
void PageFrame(float seconds) {
    try {
        gFrame(seconds);
    } catch (const std::exception& e) {
        Stop(std::string("error: stopped by an unexpected fault: ") + e.what());
    } catch (...) {
        Stop("error: stopped by an unexpected fault");
    }
}

// The browser compiles each function of the game's code at its first call, and opening the save
// is mostly SQLite's parser and engine meeting their first statements. While the browser is still
// reading the save from its storage, the page rehearses those statements on a scratch file in
// its memory, a step a turn, so that the save opens with that code compiled; the claim's answer
// never waits behind more than one step.
void Rehearse() {
    if (!gSession) return;
    Session& s = *gSession;
    std::string error;
    const bool waiting = gFrame == ClaimFrame &&
                         platform::WebSave::Claimed(error) == platform::WebSave::Claim::kWaiting;
    if (waiting && s.rehearsal && s.rehearsal->Step()) {
        platform::WebPage::Soon(Rehearse);
        return;
    }
    s.rehearsal.reset();
}

// The rest of the start once the data is read: the window, then the frames, which start the game
// as soon as the save is claimed.
void OpenWindowNow() {
    Session& s = *gSession;
    std::string error;
    s.system = platform::SdlSystem::Create(false, error);
    if (!s.system) return Stop(error);
    // The page's canvas fills the browser window and SDL follows its size.
    s.render = platform::SdlRenderBackend::CreateWindow("Tumblet", {}, error);
    if (!s.render) return Stop(error);
    s.render->SetKeepFrameCopy(false);

    gFrame = ClaimFrame;
    platform::WebSave::OnClaimAnswered([] {
        if (gFrame == ClaimFrame) PageFrame(0);
    });
    platform::WebPage::RunFrames(PageFrame);
    // The save may be loaded by now; else the claim's answer starts the game.
    PageFrame(0);
    if (gFrame == ClaimFrame) {
        s.rehearsal = std::make_unique<core::SqliteRehearsal>(kRehearsalFile);
        platform::WebPage::Soon(Rehearse);
    }
}

void OpenWindow() {
    try {
        OpenWindowNow();
    } catch (const std::exception& e) {
        Stop(std::string("error: stopped by an unexpected fault: ") + e.what());
    } catch (...) {
        Stop("error: stopped by an unexpected fault");
    }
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
    gSession = std::make_unique<Session>();
    Session& s = *gSession;
    if (!options.script.empty() && !app::ReadScriptFile(options.script, s.scriptText, error))
        return Fail(error);

    s.saveDir = kSaveDir;
    std::string lock = "tumblet-save";
    if (std::optional<std::string> name = platform::WebPage::TestSaveName()) {
        const std::string& testSave = *name;
        if (!UsableTestSaveName(testSave))
            return Fail("the test save's name must be 1 to " + std::to_string(kTestSaveNameMax) +
                            " letters, digits, '-' or '_', not \"" + testSave + "\"",
                        2);
        s.saveDir = kTestSaveDir + testSave;
        lock = "tumblet-test-save:" + testSave;
    }
    // The browser loads the save while the game's data, the window and the sound get ready.
    platform::WebSave::BeginClaim(s.saveDir, lock);
    s.options = std::move(options);

    if (!app::LoadGameData(app::DataDir() + "/tuning.json", s.data, error)) return Fail(error);
    // The claim goes on in the browser's turns, and none comes while the page's code runs: the
    // window is made in a turn of its own, after whatever part of the claim is due.
    platform::WebPage::Soon(OpenWindow);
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
