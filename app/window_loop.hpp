#pragma once

// The loop of the game in a window: the machine's events in, a frame, a picture out.

#include <functional>

#include "app/fixed_steps.hpp"
#include "app/game.hpp"
#include "platform/sdl_input.hpp"
#include "platform/sdl_render.hpp"

namespace app {

class WindowLoop {
  public:
    // While paused or hidden the loop sleeps this long at most between looks at the events (and
    // at a stop signal); a look that finds none draws nothing.
    static constexpr int kIdleWaitMs = 250;

    // All three must outlive the loop.
    WindowLoop(Game& game, platform::SdlRenderBackend& render, platform::SdlInput& input);

    // One frame: reads the window's events (adding the script's own tap, if any), answers
    // F11 / Alt+Return, runs the game and draws it. Real play pays the time that passed in fixed
    // steps (so its runs replay) and, paused or hidden, first waits for an event instead of drawing
    // at full rate; a script steps by the fixed 1/60 s so it replays as it does headless. Presents
    // with the display's vsync, or paces itself to 60 Hz without it. False when the game must end
    // (the window was closed or the pause panel's Quit pressed).
    bool Step(const core::PlatformInput& scripted, bool byScript);
    // Plays until Step says to end or `stopRequested` (a signal) is true.
    void Run(const std::function<bool()>& stopRequested);

    // Frames drawn per second of real time since the first one was drawn (0 before two).
    double FramesPerSecond() const;

    // Called after the player switched fullscreen on or off.
    std::function<void()> onFullscreenChanged;
    // Called once the first frame is on screen: work the player does not see yet starts here.
    std::function<void()> onFirstFrameShown;

  private:
    Game& game_;
    platform::SdlRenderBackend& render_;
    platform::SdlInput& input_;
    double last_;
    double nextFrameAt_ = 0;  // when the next frame is due, paced without vsync
    long long drawn_ = 0;
    double firstDrawnAt_ = 0, lastDrawnAt_ = 0;
    FixedSteps steps_;
};

}  // namespace app
