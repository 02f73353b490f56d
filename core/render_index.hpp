#pragma once

// Where the live sprites are, so a frame draws only what the camera can see.

#include <unordered_map>
#include <vector>

#include "core/math.hpp"
#include "core/platform.hpp"

namespace core {

class SpriteRenderer;
class Label;
class Engine;

class RenderIndex {
  public:
    void Add(SpriteRenderer& sprite);
    void Remove(SpriteRenderer& sprite);
    void Moved(SpriteRenderer& sprite);

    // Draws the world under `camera` and the UI over it.
    void Draw(Engine& engine, RenderBackend& backend);

    size_t worldSpriteCount() const { return worldCount_; }

  private:
    static constexpr float kBucketHeight = 4;
    static constexpr int kLargeBucket = INT32_MIN;  // sprites too tall to file by height
    std::vector<SpriteRenderer*>& BucketFor(int key) { return buckets_[key]; }
    int KeyFor(const SpriteRenderer& sprite) const;
    void Insert(SpriteRenderer& sprite, int key);
    void Erase(SpriteRenderer& sprite);

    std::unordered_map<int, std::vector<SpriteRenderer*>> buckets_;
    std::vector<SpriteRenderer*> ui_;  // kept sorted by draw order
    bool uiSorted_ = true;
    size_t worldCount_ = 0;

    // Reused each frame.
    std::vector<SpriteRenderer*> visible_;
    std::vector<ScreenVertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace core
