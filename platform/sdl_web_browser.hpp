#pragma once

// The player's own web browser, through SDL: no shell and no command line in between.

#include <string>

#include "core/platform.hpp"

namespace platform {

class SdlWebBrowser final : public core::WebBrowser {
  public:
    bool Open(const std::string& address, std::string& error) override;
};

}  // namespace platform
