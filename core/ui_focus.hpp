#pragma once

// The keyboard and gamepad focus: which control of the window on top Confirm presses.

#include <vector>

#include "core/object.hpp"
#include "core/platform.hpp"

namespace core {

class Engine;
class Button;
class UiWindow;

class UiFocus {
  public:
    explicit UiFocus(Engine& engine) : engine_(engine) {}
    UiFocus(const UiFocus&) = delete;
    UiFocus& operator=(const UiFocus&) = delete;

    // The shown window on top, or nullptr.
    UiWindow* TopWindow() const;
    // The controls the focus moves between, in reading order: rows from the top, each from the
    // left. Empty when no window is up.
    std::vector<Button*> Controls() const;
    // A window with at least one control is up: keys move the focus instead of tapping.
    bool WindowUp() const { return !Controls().empty(); }
    // The focused control, or nullptr. A window that has just come up focuses its main control;
    // a focused control that went away hands the focus back to it.
    Button* Focused();

    // Moves the focus by `key`; for Confirm returns the control to press. Nothing happens and
    // nullptr comes back when no window is up.
    Button* Apply(UiKey key);
    // A click pressed `button`: the focus follows it when it is one of the window's controls.
    void Clicked(Button& button);
    // Whether a click may press `button`: under a modal window only its own controls can.
    bool Clickable(Button& button) const;

    // Draws the ring around the focused control, over everything else, once a key or a pad has
    // been used: a player with a mouse or a finger sees no ring.
    void DrawHighlight(RenderBackend& backend);
    // A key or pad moved or pressed the focus (true), or the pointer tapped (false).
    void SetRingShown(bool shown) { ringShown_ = shown; }
    bool ringShown() const { return ringShown_; }

    void RegisterWindow(UiWindow* window, bool live);

  private:
    UiWindow* FindTopWindow() const;
    UiWindow* WindowOf(const Button& button) const;
    void Refresh(const std::vector<Button*>& controls);

    Engine& engine_;
    std::vector<UiWindow*> windows_;
    // TopWindow's answer and the UI stack's version it was found at.
    mutable UiWindow* top_ = nullptr;
    mutable uint64_t topVersion_ = 0;
    mutable bool topKnown_ = false;
    Ref<UiWindow> window_;  // the window the focus belongs to
    Ref<Button> focused_;
    bool ringShown_ = false;
    std::vector<ScreenVertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace core
