#pragma once

// The home scene's menus and extras: the character menu, the turtle store, the two gift-code
// pads and the credits, with the buttons that open them.

#include <string>

#include "core/engine.hpp"
#include "core/platform.hpp"
#include "scenes/game_data.hpp"

namespace home {
class HomeManager;
}

namespace scenes {

// What the menus take from outside the scene data: the browser the credits link opens and the
// two gift codes (settings; never shown or logged).
struct HomeExtras {
    core::WebBrowser* browser = nullptr;
    std::string giftCodeCoins;
    std::string giftCodeCreature;
};

// The credits link's address.
inline constexpr const char* kCreditsAddress = "https://tumblet.example/";

// Adds the windows and their buttons to the home scene's interface `ui`. Call after the home
// manager exists, so the menus start after it.
void BuildHomeMenus(core::Engine& engine, core::GameObject& ui, const GameData& data,
                    home::HomeManager& manager, const HomeExtras& extras);

}  // namespace scenes
