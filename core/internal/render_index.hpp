#pragma once

// Where the live sprites are, so a frame draws only what the camera can see. For core's own .cpp
// files.

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "core/math.hpp"
#include "core/platform.hpp"
#include "core/ui_stack.hpp"

namespace core {

class SpriteRenderer;
class Label;
class Engine;

namespace internal {

// A live sprite's place: its height bucket (or the UI list) and its index there.
struct SpriteSlot {
    int bucket = 0;
    int index = -1;
    bool ui = false;
};

}  // namespace internal

class RenderIndex {
  public:
    void Add(SpriteRenderer& sprite);
    void Remove(SpriteRenderer& sprite);
    void Moved(SpriteRenderer& sprite);

    // Draws the world under `camera` and the UI over it.
    void Draw(Engine& engine, RenderBackend& backend);

    size_t worldSpriteCount() const { return worldCount_; }

    // Sprites are filed by the floor of their height over this.
    static constexpr float kBucketHeight = 4;

  private:
    static constexpr int kLargeBucket = INT32_MIN;  // sprites too tall to file by height
    std::vector<SpriteRenderer*>& BucketFor(int key) { return buckets_[key]; }
    int KeyFor(const SpriteRenderer& sprite) const;
    void Insert(SpriteRenderer& sprite, int key);
    void Erase(SpriteRenderer& sprite);

    // Ordered by key, so a frame walks the few buckets in view as one range.
    std::map<int, std::vector<SpriteRenderer*>> buckets_;
    std::vector<SpriteRenderer*> ui_;
    // The UI sprites and labels in drawing order, sorted again when either set or the stack
    // changes.
    struct UiPart {
        UiStackKey key;
        SpriteRenderer* sprite;
        Label* label;
    };
    std::vector<UiPart> uiStack_;
    bool uiSorted_ = true;
    uint64_t uiStackVersion_ = 0;
    size_t worldCount_ = 0;
    // Slots are reused, so switching sprites on and off allocates nothing in a long run.
    std::deque<internal::SpriteSlot> slots_;
    std::vector<internal::SpriteSlot*> freeSlots_;

    // Reused each frame.
    std::vector<SpriteRenderer*> visible_;
    std::vector<SpriteDraw> backdrop_;
};

}  // namespace core
