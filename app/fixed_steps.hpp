#pragma once

// Real time paid out in the game's fixed steps. A run is only replayed exactly when every frame
// took the same step, so the window and the page advance the game by whole steps of 1/60 s,
// however long the display's frames are; a frame's input goes with the first step it pays for.
// Input that comes before a step is owed (a paused window only wakes for an event) takes one in
// advance, paid back by the frames after it, so no press waits for the next one.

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
        // The later steps of a frame get no events, but the pointer is still where it is: a drag
        // held through them goes on.
        core::PlatformInput held;
        held.pointerDown = pending_.pointerDown;
        held.pointerPosition = pending_.pointerPosition;
        while (owed_ >= kFixedStep * 0.75 && steps < kMaxSteps) {
            game.Frame(steps == 0 ? pending_ : held, kFixedStep);
            owed_ -= kFixedStep;
            ++steps;
        }
        if (steps == 0 && HasEvent(pending_)) {
            game.Frame(pending_, kFixedStep);
            owed_ -= kFixedStep;
            steps = 1;
        }
        if (steps > 0) pending_ = {};
    }

  private:
    static bool HasEvent(const core::PlatformInput& in) {
        return in.tapBegan || !in.keys.empty() || !in.digits.empty() || in.togglePause || in.back ||
               in.focusLost || in.quit;
    }

    void Merge(const core::PlatformInput& in) {
        if (in.tapBegan) {
            pending_.tapBegan = true;
            pending_.tapPosition = in.tapPosition;
        }
        pending_.keys.insert(pending_.keys.end(), in.keys.begin(), in.keys.end());
        pending_.digits.insert(pending_.digits.end(), in.digits.begin(), in.digits.end());
        pending_.togglePause = pending_.togglePause != in.togglePause;
        pending_.back = pending_.back || in.back;
        pending_.focusLost = pending_.focusLost || in.focusLost;
        pending_.quit = pending_.quit || in.quit;
        // Where the finger is now, not where it was: a drag follows the latest.
        pending_.pointerDown = in.pointerDown;
        pending_.pointerPosition = in.pointerPosition;
    }

    double owed_ = 0;
    core::PlatformInput pending_;
};

}  // namespace app
