#pragma once

// The character menu's and the store's lists: entries under one parent that pages by easing the
// parent, shown only while wholly inside the list's band.

#include <initializer_list>
#include <vector>

#include "core/object.hpp"

namespace home {

class PagedList {
  public:
    // Eases `list` a frame toward the position of `page` (counted from 1); a page without a
    // position leaves the list where it is, and false is returned.
    static bool EaseToPage(core::GameObject& list, std::initializer_list<float> pagePositions,
                           int page, float deltaTime);

    // UI has no clipping: an entry shows only while it lies wholly inside [minY, maxY] of the
    // list's own parent, so scrolling never spills over the panel.
    struct Band {
        float minY, maxY, entryHalfHeight;
    };
    template <class Entry>
    static void ClipToBand(const core::GameObject& list,
                           const std::vector<core::Ref<Entry>>& entries, Band band) {
        const float offset = list.localPosition().y;
        for (const auto& entry : entries)
            if (entry) Show(entry->gameObject(), offset, band);
    }

  private:
    static void Show(core::GameObject& entry, float listOffset, Band band);
};

}  // namespace home
