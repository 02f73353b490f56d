#pragma once

// Marks an object as a window or menu for keyboard and gamepad play.

#include <string>

#include "core/object.hpp"

namespace core {

// While its object is shown, the arrows, Tab and the d-pad move a visible focus between the
// buttons under it, starting on the one named `mainControl` ("Restart", ...), and Confirm
// presses the focused one. Shown buttons outside every window join it, unless it is `modal`:
// then only its own controls take clicks and focus (the pause panel). The window on top is the
// one drawn over the others (core/ui_stack.hpp): the highest `layer`, then the latest shown.
// For half a second after it appears its focused control takes no Confirm, so a hop key pressed
// as it comes up presses nothing by mistake; the arrows and Tab work at once.
struct UiWindowDef {
    std::string mainControl{};
    int layer = 0;
    bool modal = false;
};

class UiWindow final : public Component {
  public:
    using Def = UiWindowDef;

    explicit UiWindow(UiWindowDef def = {}) : def_(std::move(def)) {}
    const std::string& mainControl() const { return def_.mainControl; }
    int layer() const { return def_.layer; }
    bool modal() const { return def_.modal; }

    static constexpr double kSettleSeconds = 0.5;
    // The engine's real time (seconds) when it was last shown.
    double shownAt() const { return shownAt_; }

  protected:
    void OnLiveChanged(bool live) override;

  private:
    const UiWindowDef def_;
    double shownAt_ = 0;
};

}  // namespace core
