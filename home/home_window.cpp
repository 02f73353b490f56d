/*
 * Opens and closes one window under the home manager's flag. Open must win the flag before it
 * shows anything and needs a manager; Close hides the window first, so that part works without
 * one.
 */
#include "home/home_window.hpp"

#include "core/engine.hpp"
#include "home/home_manager.hpp"

namespace home {

bool HomeWindow::Open() {
    if (!homeManager || !homeManager->TryOpenWindow()) return false;
    if (window) window->SetActive(true);
    if (homeManager->playButton) homeManager->playButton->SetActive(false);
    homeManager->PlayTap();
    return true;
}

void HomeWindow::Close() {
    if (window) window->SetActive(false);
    if (!homeManager) return;
    if (homeManager->playButton) homeManager->playButton->SetActive(true);
    homeManager->WindowClosed();
    homeManager->PlayTap();
}

bool HomeWindow::isOpen() const {
    return window && window->activeSelf();
}

}  // namespace home
