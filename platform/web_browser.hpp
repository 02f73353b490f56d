#pragma once

// The browser the page runs in as the game's web browser (emscripten builds only): a link opens
// in a new tab.

#include <string>

#include "core/platform.hpp"

namespace platform {

class WebPageBrowser final : public core::WebBrowser {
  public:
    // Only https:// addresses; false with `error` set when the browser refused the new tab (a
    // pop-up blocker).
    bool Open(const std::string& address, std::string& error) override;
};

}  // namespace platform
