#pragma once

// Real time paid out in the game's fixed steps. A run is only replayed exactly when every frame
// took the same step, so the window and the page advance the game by whole steps of 1/60 s,
// however long the display's frames are; a frame's input goes with the first step it pays for,
// or waits for the next display frame that pays one.

#include <algorithm>

#include "app/game.hpp"

namespace app {

class FixedSteps {
  public:
    // Up to this many steps for one display frame: a longer stall is let go.
    static constexpr int kMaxSteps = 6;

    // Runs the steps `seconds` of real time have paid for, the first with `input`.
    void Advance(Game& game, const core::PlatformInput& input, double seconds) {
        Merge(input);
        owed_ = std::min(owed_ + seconds, static_cast<double>(kFixedStep) * kMaxSteps);
        // A quarter step either way absorbs the jitter of a display at 60 Hz: one step a frame.
        int steps = 0;
        while (owed_ >= kFixedStep * 0.75 && steps < kMaxSteps) {
            game.Frame(steps == 0 ? pending_ : core::PlatformInput{}, kFixedStep);
            owed_ -= kFixedStep;
            ++steps;
        }
        if (steps > 0) pending_ = {};
    }

  private:
    void Merge(const core::PlatformInput& in) {
        if (in.tapBegan) {
            pending_.tapBegan = true;
            pending_.tapPosition = in.tapPosition;
        }
        pending_.keys.insert(pending_.keys.end(), in.keys.begin(), in.keys.end());
        pending_.togglePause = pending_.togglePause != in.togglePause;
        pending_.back = pending_.back || in.back;
        pending_.focusLost = pending_.focusLost || in.focusLost;
        pending_.quit = pending_.quit || in.quit;
    }

    double owed_ = 0;
    core::PlatformInput pending_;
};

}  // namespace app
