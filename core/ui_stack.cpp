/*
 * Builds the key that drawing and tapping sort by: one step of layer and order for each level from
 * the outermost in, compared as a list, so an outer level decides before an inner one.
 */
#include "core/ui_stack.hpp"

#include <algorithm>
#include <limits>

#include "core/ui_window.hpp"

namespace core {

bool IsUiStackLevel(const GameObject& object) {
    if (!object.screenSpace()) return false;
    if (!object.parent() || !object.parent()->parent()) return true;
    return object.Get<UiWindow>() != nullptr;
}

UiStackKey UiStackKey::Of(const GameObject& object, uint64_t componentOrder) {
    UiStackKey key;
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        if (!IsUiStackLevel(*o)) continue;
        const UiWindow* window = o->Get<UiWindow>();
        key.steps_.push_back({window ? window->layer() : 0, o->raisedOrder()});
    }
    // The world lies under every screen.
    if (!object.screenSpace()) key.steps_.push_back({std::numeric_limits<int>::min(), 0});
    std::reverse(key.steps_.begin(), key.steps_.end());
    // Added after the reverse to come last; a level's own key, a prefix of this one, sorts before
    // it.
    if (componentOrder != 0) key.steps_.push_back({0, componentOrder});
    return key;
}

bool UiStackKey::Within(const UiStackKey& outer) const {
    return outer.steps_.size() <= steps_.size() &&
           std::equal(outer.steps_.begin(), outer.steps_.end(), steps_.begin());
}

}  // namespace core
