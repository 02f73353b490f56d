/*
 * Hands the engine clock's unscaled delta to the stored callback.
 */
#include "core/frame_hook.hpp"

#include "core/engine.hpp"

namespace core {

// An empty callback is skipped, since calling one throws.
void FrameHook::Update() {
    if (onFrame_) onFrame_(engine().clock().unscaledDeltaTime);
}

}  // namespace core
