#pragma once

// One of the home scene's windows that cover the garden (the character menu, the turtle store,
// the credits). Only one home window is open at a time: opening goes through the home manager's
// window-open flag, and the play button hides while the window is up.

#include "core/object.hpp"

namespace home {

class HomeManager;

class HomeWindow : public core::Behaviour {
  public:
    core::Ref<HomeManager> homeManager;
    core::Ref<core::GameObject> window;

    // Shows the window and plays the tap sound; false, and nothing happens, while another home
    // window is open.
    bool Open();
    // Hides the window, gives the flag back and plays the tap sound.
    void Close();
    bool isOpen() const;
};

}  // namespace home
