#include "app/window_loop.hpp"

#include <algorithm>

#include "platform/sdl_system.hpp"

namespace app {

WindowLoop::WindowLoop(Game& game, platform::SdlRenderBackend& render, platform::SdlInput& input)
    : game_(game), render_(render), input_(input), last_(platform::NowSeconds()) {}

bool WindowLoop::Step(const core::PlatformInput& scripted, bool byScript) {
    // Nothing moves while paused and nothing shows while hidden: no reason to draw until the
    // player does something.
    if (!byScript && (game_.paused() || render_.Hidden()) && !input_.WaitForEvent(kIdleWaitMs)) {
        last_ = platform::NowSeconds();
        return true;  // nothing happened: nothing to draw
    }
    const double start = platform::NowSeconds();
    core::PlatformInput frame;
    input_.Poll(frame);
    if (frame.quit) return false;
    if (scripted.tapBegan && !frame.tapBegan) {
        frame.tapBegan = true;
        frame.tapPosition = scripted.tapPosition;
    }
    if (frame.toggleFullscreen) {
        render_.SetFullscreen(!render_.Fullscreen());
        if (onFullscreenChanged) onFullscreenChanged();
    }
    // A long stall (a dragged window, a wait) must not become one huge step.
    const float dt = byScript ? kFixedStep : static_cast<float>(std::min(start - last_, 0.1));
    last_ = start;
    game_.Frame(frame, dt);
    if (!render_.Hidden()) game_.Render(render_);
    if (!render_.Vsync() || render_.Hidden()) {
        const double budget = 1.0 / game_.engine().clock().targetFrameRate;
        const double spent = platform::NowSeconds() - start;
        if (spent < budget) platform::SleepSeconds(budget - spent);
    }
    return !game_.quitRequested();
}

void WindowLoop::Run(const std::function<bool()>& stopRequested) {
    core::PlatformInput none;
    while (!stopRequested() && Step(none, false)) {
    }
}

}  // namespace app
