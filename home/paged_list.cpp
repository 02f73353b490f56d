/*
 * Moves a list toward its page and hides the entries sticking out of the band. Callers ease first
 * and clip after, because visibility depends on the list's new offset.
 */
#include "home/paged_list.hpp"

#include "core/math.hpp"

namespace home {

bool PagedList::EaseToPage(core::GameObject& list, std::initializer_list<float> pagePositions,
                           int page, float deltaTime) {
    if (page < 1 || page > static_cast<int>(pagePositions.size())) return false;
    const float target = *(pagePositions.begin() + (page - 1));
    core::Vec3 p = list.localPosition();
    list.SetLocalPosition({p.x, core::PageEase(p.y, target, deltaTime), p.z});
    return true;
}

void PagedList::Show(core::GameObject& entry, float listOffset, Band band) {
    // Entries sit relative to the list: offset 2.7 and entry y -2.7 give 0.
    const float y = listOffset + entry.localPosition().y;
    const bool inside =
        y - band.entryHalfHeight >= band.minY && y + band.entryHalfHeight <= band.maxY;
    if (entry.activeSelf() != inside) entry.SetActive(inside);
}

}  // namespace home
