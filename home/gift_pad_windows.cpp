/*
 * Lets one pad window be up at a time through the home manager's window slot. Open clones the
 * template only once TryOpenWindow grants the slot, and Close destroys the clone and gives the
 * slot back with WindowClosed. The button methods only choose which pad.
 */
#include "home/gift_pad_windows.hpp"

#include "common/save_keys.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "home/home_manager.hpp"

namespace home {

void GiftPadWindows::Start() {
    if (freeCoinButton && engine().store().HasKey(keys::kFreeCoins))
        freeCoinButton->SetActive(false);
}

void GiftPadWindows::Open(const core::Template& window, core::Ref<core::GameObject>& clone) {
    // TryOpenWindow is asked last because it claims the slot: a missing template must not leave it
    // taken.
    if (!window || !homeManager || !homeManager->TryOpenWindow()) return;
    clone = &engine().Instantiate(window, {}, parent.get());
    clone->SetLocalPosition({});
    clone->SetActive(true);
    homeManager->PlayTap();
}

void GiftPadWindows::Close(core::Ref<core::GameObject>& clone) {
    // Only a window still up closes: a second close does nothing.
    if (!clone || clone->destroyed()) return;
    engine().Destroy(*clone);
    clone = nullptr;
    if (!homeManager) return;
    homeManager->WindowClosed();
    homeManager->PlayTap();
}

void GiftPadWindows::OpenFreeWindow() {
    Open(freeWindow, clonedFreeWindow_);
}

void GiftPadWindows::CloseFreeWindow() {
    Close(clonedFreeWindow_);
}

void GiftPadWindows::OpenFreeWindow2() {
    Open(freeWindow2, clonedFreeWindow2_);
}

void GiftPadWindows::CloseFreeWindow2() {
    Close(clonedFreeWindow2_);
}

}  // namespace home
