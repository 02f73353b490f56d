#pragma once

// The browser page the game runs in (emscripten builds only): its frames, its visibility and a
// line of text over the game.

#include <functional>
#include <optional>
#include <string>

namespace platform {

class WebPage {
  public:
    // From now on `frame` runs on every animation frame the browser gives, with the seconds
    // since the previous one (a long gap counts as 0.1 s). While the tab is hidden the frames
    // and the sound pause. Returns at once: the page goes on in the browser's callbacks.
    static void RunFrames(std::function<void(float seconds)> frame);

    // The time since the last frame is no step of the game (it went on the game's start).
    static void SkipElapsed();

    // Whether the tab was hidden since the last call: the game pauses on its return.
    static bool TakeWasHidden();

    // The browser took the drawing context away (a GPU reset, too many pages): nothing drawn
    // shows until it gives it back.
    static bool DrawingLost();
    // Whether it came back since the last call; every texture made before it was lost is gone,
    // also when the loss was never seen.
    static bool TakeDrawingRestored();

    // The page's test save (its ?save=NAME, or "script" with a ?script=), if it has one.
    static std::optional<std::string> TestSaveName();

    // `dump` gives the live game's dump to the console and the browser test:
    // UTF8ToString(_tumbletDump()).
    static void ExposeDump(std::function<std::string()> dump);

    // No more frames: the game has ended.
    static void StopFrames();

    // The game's first picture is on the canvas: the page's loading text goes, and the console
    // is told how long it took. Later calls do nothing.
    static void FirstFrameShown();
    // The renderer's shaders compile without being waited for (web/library.js); this asks after
    // them in an idle moment and names on the console any that failed. Called for the first
    // frame, and again for a renderer made anew.
    static void CheckShadersSoon();
    static bool FirstFrameWasShown();

    // Runs `task` in a turn of the browser's own, once what is due before it has run.
    static void Soon(void (*task)());

    // Shows `text` over the game, for the player (a second tab, a fault that stops the game).
    static void ShowMessage(const std::string& text);
};

}  // namespace platform
