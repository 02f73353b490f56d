#pragma once

// The browser page the game runs in (emscripten builds only): its frames, its visibility and a
// line of text over the game.

#include <functional>
#include <string>

namespace platform {

class WebPage {
  public:
    // From now on `frame` runs on every animation frame the browser gives, with the seconds
    // since the previous one (a long gap counts as 0.1 s). While the tab is hidden the frames
    // and the sound pause. Returns at once: the page goes on in the browser's callbacks.
    static void RunFrames(std::function<void(float seconds)> frame);

    // No more frames: the game has ended.
    static void StopFrames();

    // Waits for the browser's next animation frame; the page stays responsive meanwhile.
    static void WaitForAnimationFrame();

    // Shows `text` over the game, for the player (a second tab, a fault that stops the game).
    static void ShowMessage(const std::string& text);
};

}  // namespace platform
