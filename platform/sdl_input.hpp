#pragma once

#include <memory>
#include <string>

#include "core/platform.hpp"
#include "platform/sdl_render.hpp"

namespace platform {

// Turns SDL's event queue into one frame of game input.
//
// A left click or a finger touching is a tap where it lands; one in the letterbox bars is
// nothing. Space, Return and a pad's A confirm; the arrows, Tab / Shift+Tab and the d-pad move
// the focus (the engine makes Confirm and Up the tap when no window is up). Escape, P and a pad's
// Start toggle the pause panel, a pad's B closes it; F11 and Alt+Return toggle fullscreen.
// Losing the keyboard focus, minimising or hiding the window is reported once. SDL_QUIT asks to
// quit. Pads plugged in at any time are opened as they arrive.
class SdlInput {
  public:
    // `render` is told when the graphics device was reset; it must outlive this.
    explicit SdlInput(SdlRenderBackend& render);
    ~SdlInput();

    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Call once per frame. Clears everything but `quit`, then reads every waiting event; with
    // several clicks in one frame, the first one's position is kept.
    void Poll(core::PlatformInput& input);
    // Sleeps until an event waits or `milliseconds` pass (the paused or hidden window's loop);
    // true when one waits.
    bool WaitForEvent(int milliseconds);

    // Queue the event a real key, pad button or focus change makes, so the next Poll reads it
    // through the same path (the script's `key`, `pad` and `focus`). `key` takes an SDL key
    // name ("Return", "Space", "F11", ...), optionally after "Shift+", "Alt+" or "Ctrl+"; `pad`
    // an SDL pad button name ("a", "start", "dpup", ...). False with `error` for an unknown name.
    bool PushKey(const std::string& name, std::string& error);
    bool PushPadButton(const std::string& name, std::string& error);
    void PushFocus(bool gained);

    size_t OpenPadCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
