#pragma once

// Marks an object as a window or menu for keyboard and gamepad play.

#include <string>

#include "core/object.hpp"

namespace core {

// While its object is shown, the arrows, Tab and the d-pad move a visible focus between the
// buttons under it, starting on the one named `mainControl` ("Restart", ...), and Confirm
// presses the focused one. Shown buttons outside every window join it, unless it is `modal`:
// then only its own controls take clicks and focus (the pause panel). The window on top is the
// one with the highest `layer`, the latest made among equals.
class UiWindow final : public Component {
  public:
    explicit UiWindow(std::string mainControl = "", int layer = 0, bool modal = false)
        : mainControl(std::move(mainControl)), layer(layer), modal(modal) {}
    std::string mainControl;
    int layer;
    bool modal;

  protected:
    void OnLiveChanged(bool live) override;
};

}  // namespace core
