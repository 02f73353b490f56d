#pragma once

#include <memory>

#include "core/platform.hpp"
#include "platform/sdl_render.hpp"

namespace platform {

// Turns SDL's event queue into one frame of game input. A tap is a left click, a finger
// touching, Space / Return / keypad Enter, or a pad's A button; keys and pads tap the screen
// centre. SDL_QUIT, Escape and the Back key ask to quit.
class SdlInput {
  public:
    // `render` maps window coordinates to the logical screen; it must outlive this.
    explicit SdlInput(SdlRenderBackend& render);
    ~SdlInput();

    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Call once per frame. Clears tapBegan, then reads every waiting event; with several
    // presses in one frame, the first one's position is kept. `quit` is never cleared.
    void Poll(core::PlatformInput& input);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
