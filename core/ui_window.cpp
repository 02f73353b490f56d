/*
 * Passes a window's showing and hiding on to the focus and the UI stack.
 */
#include "core/ui_window.hpp"

#include "core/engine.hpp"
#include "core/ui_focus.hpp"

namespace core {

void UiWindow::OnLiveChanged(bool live) {
    if (live) shownAt_ = engine().realTime();
    engine().focus().RegisterWindow(this, live);
    engine().UiStackChanged();
}

}  // namespace core
