#pragma once

// Opens and closes the two gift-code pads. Each opening clones the pad's window afresh, so a pad
// always starts from no key pressed; the play button stays. The first pad's button hides for
// good once its gift was claimed ("FreeCoins").

#include "core/engine.hpp"
#include "core/object.hpp"

namespace home {

class HomeManager;

class GiftPadWindows : public core::Behaviour {
  public:
    core::Ref<HomeManager> homeManager;
    core::Ref<core::GameObject> freeCoinButton;
    // The pads' windows, cloned under `parent` (the home scene's interface).
    core::Template freeWindow, freeWindow2;
    core::Ref<core::GameObject> parent;

    void Start() override;

    // ---- buttons (the pads' close keys call the close operations too) ----
    void OpenFreeWindow();
    void CloseFreeWindow();
    void OpenFreeWindow2();
    void CloseFreeWindow2();

    // The open clone of each pad's window, if any.
    core::GameObject* clonedFreeWindow() const { return clonedFreeWindow_.get(); }
    core::GameObject* clonedFreeWindow2() const { return clonedFreeWindow2_.get(); }

  private:
    void Open(const core::Template& window, core::Ref<core::GameObject>& clone);
    void Close(core::Ref<core::GameObject>& clone);

    core::Ref<core::GameObject> clonedFreeWindow_, clonedFreeWindow2_;
};

}  // namespace home
