#include "course/ground_layout.hpp"

#include "core/render.hpp"
#include "course/tags.hpp"

namespace course {

namespace {
// A ground built without the expected layout yields nullptr rather than a read past its ends.
core::GameObject* ChildOrNull(core::GameObject* parent, int index) {
    if (!parent || parent->childCount() <= index) return nullptr;
    return parent->child(index);
}
}  // namespace

core::GameObject* PerfectLineOf(core::GameObject& ground) {
    const int index =
        ground.tag == tags::kClosedGround ? GroundLayout::kClosedLine : GroundLayout::kNormalLine;
    return ChildOrNull(ChildOrNull(&ground, GroundLayout::kLines), index);
}

core::SpriteRenderer* LineSpriteOf(core::GameObject& line) {
    core::GameObject* picture = ChildOrNull(ChildOrNull(&line, 0), 0);
    return picture ? picture->Get<core::SpriteRenderer>() : nullptr;
}

core::GameObject* SpikeHolderOf(core::GameObject& ground) {
    return ChildOrNull(&ground, GroundLayout::kSpikeHolder);
}

}  // namespace course
