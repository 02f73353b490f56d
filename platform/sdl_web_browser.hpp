#pragma once

// The player's own web browser, through SDL: no shell and no command line in between.

#include <string>

#include "core/platform.hpp"

namespace platform {

class SdlWebBrowser final : public core::WebBrowser {
  public:
    // How long a start is watched for a browser that could not be found (Linux).
    static constexpr int kWatchMilliseconds = 500;
    // False with `error` set when no browser could be started.
    bool Open(const std::string& address, std::string& error) override;
};

}  // namespace platform
