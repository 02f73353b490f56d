#pragma once

// SDL events as a player's pointer makes them, for tests that push them into a real window.

#include <SDL2/SDL.h>

namespace testing_support {

// A left click on window `windowId` at `at` (window coordinates).
inline SDL_Event LeftClick(Uint32 windowId, SDL_Point at) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = windowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = at.x;
    e.button.y = at.y;
    return e;
}

}  // namespace testing_support
