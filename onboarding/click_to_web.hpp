#pragma once

// A link that opens a web address of the scene data in the player's browser. Only a plain
// https:// address is handed to the platform; anything else is refused with a warning.

#include <string>

#include "core/object.hpp"
#include "core/platform.hpp"

namespace onboarding {

class ClickToWeb : public core::Behaviour {
  public:
    std::string webHTML;  // the address, from the scene data
    core::WebBrowser* browser = nullptr;

    // An https:// address with a host, no user name before it, and only the characters a URL
    // may hold unescaped (no spaces, quotes or control characters).
    static bool AcceptableAddress(const std::string& address);

    // Opens the address (also bound to the link's button).
    void OnTap() override;
};

}  // namespace onboarding
