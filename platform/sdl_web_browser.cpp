#include "platform/sdl_web_browser.hpp"

#include <SDL.h>

namespace platform {

bool SdlWebBrowser::Open(const std::string& address, std::string& error) {
    if (SDL_OpenURL(address.c_str()) == 0) return true;
    error = SDL_GetError();
    return false;
}

}  // namespace platform
