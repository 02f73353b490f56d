#include "scenes/pause_panel.hpp"

#include "art/art.hpp"
#include "scenes/scene_kit.hpp"

namespace scenes {

namespace {

// Above every window a scene makes, so the focus stays on the panel while it is up.
constexpr int kPauseLayer = 100;

std::string Switch(const char* what, bool on) {
    return std::string(what) + (on ? ": on" : ": off");
}

}  // namespace

void PausePanel::ShowSwitches(bool soundOn, bool musicOn) const {
    if (soundCaption) soundCaption->text = Switch("Sound", soundOn);
    if (musicCaption) musicCaption->text = Switch("Music", musicOn);
}

core::Ref<core::GameObject> BuildPauseButton(core::Engine& engine, std::function<void()> pause) {
    // Below the garden's top row and its seven-digit coin total, clear of the run's counters.
    core::GameObject& corner = engine.CreateUiRoot("pauseCorner");
    corner.SetLocalScale({kCanvasScale, kCanvasScale, 1});
    // Escape, P and a pad's Start pause from the keys, so the focus passes it by.
    core::GameObject& button = MakeButton(
        corner, "Pause", {1005, 215}, {110, 110}, kBlue, Shared([] { return art::IconPause(56); }),
        "",
        [pause] {
            if (pause) pause();
        },
        /*focusable=*/false);
    return &button;
}

PausePanel BuildPausePanel(core::Engine& engine, const PausePanelActions& actions) {
    auto call = [](const std::function<void()>& f) {
        return [f] {
            if (f) f();
        };
    };
    core::GameObject& ui = engine.CreateUiRoot("pausePanel");
    ui.SetLocalScale({kCanvasScale, kCanvasScale, 1});
    // Nothing under the panel takes a tap while it is up, and the dump lists only its controls.
    TapCatcher(ui, nullptr);
    Sprite(ui, "shade", FullScreen(art::kPauseShade), {540, 960, 0});
    Sprite(ui, "panel", Shared([] { return art::Panel(760, 1120, kPanel); }), {540, 960, 0});
    Text(ui, "pauseTitle", "Paused", {540, 520}, 96, kInk);

    const core::Vec2 wide{560, 130};
    MakeButton(ui, "Resume", {540, 700}, wide, kGreen, Shared([] { return art::IconPlay(60); }),
               "Resume", call(actions.resume));
    core::GameObject& sound = MakeButton(ui, "ToggleSound", {540, 870}, wide, kBlue, nullptr, "",
                                         call(actions.toggleSound));
    core::GameObject& music = MakeButton(ui, "ToggleMusic", {540, 1040}, wide, kBlue, nullptr, "",
                                         call(actions.toggleMusic));
    MakeButton(ui, "ReturnHome", {540, 1210}, wide, kOrange,
               Shared([] { return art::IconHome(60); }), "Home", call(actions.returnHome));
    MakeButton(ui, "Quit", {540, 1380}, wide, kRose, Shared([] { return art::IconClose(52); }),
               "Quit", call(actions.quit));

    PausePanel panel;
    panel.root = &ui;
    panel.soundCaption = &Text(sound, "soundCaption", "", {0, -2}, 48, kCream);
    panel.musicCaption = &Text(music, "musicCaption", "", {0, -2}, 48, kCream);
    panel.ShowSwitches(engine.soundOn(), engine.musicOn());
    ui.Add<core::UiWindow>({.mainControl = "Resume", .layer = kPauseLayer, .modal = true});
    ui.SetActive(false);
    return panel;
}

}  // namespace scenes
