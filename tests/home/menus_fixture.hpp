#pragma once

// The real home scene with its menus: the character menu, the turtle store, the gift-code pads
// and the credits, reached through their buttons as a player does.

#include <gtest/gtest.h>

#include <string>

#include "app/settings.hpp"
#include "home/character_menu.hpp"
#include "home/character_select.hpp"
#include "home/gift_pad_windows.hpp"
#include "home/home_window.hpp"
#include "home/store_select.hpp"
#include "home/turtle_store.hpp"
#include "tests/home/home_fixture.hpp"

namespace home::fixture {

class MenusHome : public RealHome {
  protected:
    // Gift codes of the test's own, as a settings file would give them.
    static constexpr const char* kCoinsCode = "385172";
    static constexpr const char* kCreatureCode = "746291";

    void StartMenus(uint64_t seed = 7) {
        app::Settings settings;
        settings.giftCodeCoins = kCoinsCode;
        settings.giftCodeCreature = kCreatureCode;
        game = std::make_unique<app::Game>(store, audio, seed, run::fixture::SharedGameData(),
                                           settings);
        game->engine().clock().SetLocalBase(now);
        game->Start(app::kHomeScene);
        Frames(engine(), 1);
        // The intro brings the camera down into the garden.
        Advance(3);
    }

    CharacterMenu& menu() { return *engine().FindRoot("characterMenu")->Get<CharacterMenu>(); }
    TurtleStore& shop() { return *engine().FindRoot("turtleStore")->Get<TurtleStore>(); }
    GiftPadWindows& pads() { return *engine().FindRoot("giftPads")->Get<GiftPadWindows>(); }
    CharacterSelect& entry(int i) { return *menu().characterSelections.at(static_cast<size_t>(i)); }

    int TapSounds(size_t from = 0) {
        return run::fixture::CountPlayed(audio, run::fixture::SharedGameData().sounds.button->name,
                                         from);
    }
    bool Pressed(const std::string& control) { return Press(engine(), control); }
    bool IsShown(const std::string& control) { return Shown(engine(), control); }
};

}  // namespace home::fixture
