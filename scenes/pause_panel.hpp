#pragma once

// The pause panel: built into every scene, shown while the game is paused.

#include <functional>

#include "core/engine.hpp"
#include "core/render.hpp"

namespace scenes {

struct PausePanelActions {
    std::function<void()> resume, toggleSound, toggleMusic, returnHome, quit;
};

struct PausePanel {
    core::Ref<core::GameObject> root;  // switched off until the game pauses
    core::Ref<core::Label> soundCaption, musicCaption;

    // Shows the switches as they are now.
    void ShowSwitches(bool soundOn, bool musicOn) const;
};

// A modal window on top of every other: Resume (its main control), ToggleSound, ToggleMusic,
// ReturnHome and Quit.
PausePanel BuildPausePanel(core::Engine& engine, const PausePanelActions& actions);

// The small Pause button at the top right that opens it, for touch, which has no Escape key.
// Built before the scene's own interface, so every window the scene opens covers it.
core::Ref<core::GameObject> BuildPauseButton(core::Engine& engine, std::function<void()> pause);

}  // namespace scenes
