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
        const double now = platform::NowSeconds();
        game_.engine().PassIdleTime(now - last_);
        last_ = now;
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
    if (byScript)
        game_.Frame(frame, kFixedStep);
    else
        steps_.Advance(game_, frame, start - last_);
    last_ = start;
    if (!render_.Hidden()) {
        game_.Render(render_);
        lastDrawnAt_ = platform::NowSeconds();
        if (drawn_++ == 0) {
            firstDrawnAt_ = lastDrawnAt_;
            // The start's end as the player sees it; the window benchmark waits for this line.
            game_.engine().log().Info("first frame shown");
            if (onFirstFrameShown) onFirstFrameShown();
        }
    }
    if (!render_.Vsync() || render_.Hidden()) {
        // Frames are due on a fixed beat, so a sleep that overslept shortens the next one and the
        // rate holds at 60 on a busy machine; a beat missed by more than a frame is let go.
        const double budget = 1.0 / game_.engine().clock().targetFrameRate;
        const double now = platform::NowSeconds();
        nextFrameAt_ = nextFrameAt_ + budget < now - budget ? now : nextFrameAt_ + budget;
        if (nextFrameAt_ > now) platform::SleepSeconds(nextFrameAt_ - now);
    }
    return !game_.quitRequested();
}

double WindowLoop::FramesPerSecond() const {
    const double span = lastDrawnAt_ - firstDrawnAt_;
    return drawn_ >= 2 && span > 0 ? static_cast<double>(drawn_ - 1) / span : 0;
}

void WindowLoop::Run(const std::function<bool()>& stopRequested) {
    core::PlatformInput none;
    while (!stopRequested() && Step(none, false)) {
    }
}

}  // namespace app
