#pragma once

// One order for what is drawn and what is tapped on the screen.
//
// The screen is a stack of levels: each UI root, each child of a root and each window. A level
// sits where it was made or, later, where it was last switched on, so a window that opens lies
// over what was there before it; a window's `layer` lifts it over every level of a lower layer
// beside it (the pause panel). Inside a level, parts keep their creation order. Sprites and
// labels are drawn, and buttons take taps, from the bottom of this order to its top.

#include <cstdint>
#include <vector>

#include "core/object.hpp"

namespace core {

class UiStackKey {
  public:
    // The place of a part of `object` made `componentOrder`-th, or of the level `object` itself
    // (componentOrder 0: below everything inside it).
    static UiStackKey Of(const GameObject& object, uint64_t componentOrder = 0);

    friend bool operator<(const UiStackKey& a, const UiStackKey& b) { return a.steps_ < b.steps_; }
    friend bool operator==(const UiStackKey& a, const UiStackKey& b) = default;
    // Lies inside the level `outer` (or is it).
    bool Within(const UiStackKey& outer) const;
    // Drawn over `other` and not part of it: what `other` would be covered by.
    bool Covers(const UiStackKey& other) const { return other < *this && !Within(other); }

  private:
    struct Step {
        int layer;
        uint64_t stamp;
        friend auto operator<=>(const Step&, const Step&) = default;
    };
    std::vector<Step> steps_;  // outermost level first; the part's own order last
};

// Whether `object` is a level of the stack: a UI root, a root's child, or a window.
bool IsUiStackLevel(const GameObject& object);

}  // namespace core
