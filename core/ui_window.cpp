#include "core/ui_window.hpp"

#include "core/engine.hpp"
#include "core/ui_focus.hpp"

namespace core {

void UiWindow::OnLiveChanged(bool live) {
    engine().focus().RegisterWindow(this, live);
}

}  // namespace core
