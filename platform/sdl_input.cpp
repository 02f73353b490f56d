#include "platform/sdl_input.hpp"

#include <SDL.h>

#include <unordered_map>

namespace platform {

namespace {

constexpr core::Vec2 kScreenCentre{core::kScreenWidth / 2, core::kScreenHeight / 2};

void Tap(core::PlatformInput& input, core::Vec2 at) {
    if (input.tapBegan) return;  // the first press of the frame wins
    input.tapBegan = true;
    input.tapPosition = at;
}

}  // namespace

struct SdlInput::Impl {
    SdlRenderBackend& render;
    std::unordered_map<SDL_JoystickID, SDL_GameController*> pads;

    explicit Impl(SdlRenderBackend& r) : render(r) {}
    ~Impl() {
        for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
    }

    void Handle(const SDL_Event& e, core::PlatformInput& input) {
        core::Vec2 at;
        switch (e.type) {
            case SDL_QUIT:
                input.quit = true;
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat != 0) break;  // a held key is one press
                switch (e.key.keysym.sym) {
                    case SDLK_ESCAPE:
                    case SDLK_AC_BACK:
                        input.quit = true;
                        break;
                    case SDLK_SPACE:
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        Tap(input, kScreenCentre);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL also reports each touch as a click from SDL_TOUCH_MOUSEID; the finger
                // event already counts it.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                if (render.WindowToLogical(e.button.x, e.button.y, at)) Tap(input, at);
                break;
            case SDL_FINGERDOWN:
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // a click dressed as a touch
                if (render.TouchToLogical(e.tfinger.x, e.tfinger.y, at)) Tap(input, at);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) Tap(input, kScreenCentre);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    const SDL_JoystickID id =
                        SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    auto [it, added] = pads.emplace(id, pad);
                    if (!added) SDL_GameControllerClose(pad);  // already open: drop the extra ref
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED: {
                auto it = pads.find(e.cdevice.which);
                if (it != pads.end()) {
                    SDL_GameControllerClose(it->second);
                    pads.erase(it);
                }
                break;
            }
            case SDL_RENDER_DEVICE_RESET:
                render.DropTextCache();  // their textures went with the device
                break;
            default:
                break;
        }
    }
};

SdlInput::SdlInput(SdlRenderBackend& render) : impl_(std::make_unique<Impl>(render)) {}
SdlInput::~SdlInput() = default;

void SdlInput::Poll(core::PlatformInput& input) {
    input.tapBegan = false;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) impl_->Handle(e, input);
}

}  // namespace platform
