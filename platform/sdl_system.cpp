#include "platform/sdl_system.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <atomic>

#include "platform/quiet_stderr.hpp"

namespace platform {

namespace {
std::atomic<bool> gAlive{false};
}

std::unique_ptr<SdlSystem> SdlSystem::Create(bool headless, std::string& error) {
    if (gAlive.exchange(true)) {
        error = "SDL is already started by another SdlSystem";
        return nullptr;
    }
    // SDL would otherwise turn mouse clicks into touches (and touches into clicks); the input
    // layer wants each physical press exactly once.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Text textures are drawn scaled by the letterbox; smooth beats blocky.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // In the browser SDL would hand the page a turn inside every present, so the page's events (a
    // lost drawing context, a touch) could fall in the middle of a frame; the browser gives the
    // frames already.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");

    const Uint32 required = headless ? SDL_INIT_EVENTS : (SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (SDL_Init(required) != 0) {
        error = std::string("SDL could not start: ") + SDL_GetError();
        gAlive = false;
        return nullptr;
    }
    std::unique_ptr<SdlSystem> system(new SdlSystem(headless));
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf could not start: ") + TTF_GetError();
        return nullptr;  // the destructor undoes SDL_Init
    }

    if (!headless) {
        // A missing pad driver or sound card must not stop the game from starting.
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            system->hasAudio_ = true;
        } else {
            system->audioError_ = SDL_GetError();
        }
    }
    return system;
}

SdlSystem::~SdlSystem() {
    if (TTF_WasInit() > 0) TTF_Quit();
    SDL_Quit();
    gAlive = false;
}

double NowSeconds() {
    static const double kFrequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / kFrequency;
}

void SleepSeconds(double seconds) {
    if (seconds > 0) SDL_Delay(static_cast<Uint32>(seconds * 1000));
}

}  // namespace platform
