#pragma once

// Trigger areas and simulated bodies. Box2D stays inside physics.cpp.

#include <cstdint>

#include "core/math.hpp"
#include "core/object.hpp"

namespace core {

namespace internal {
struct ColliderBinding;
struct BodyBinding;
}  // namespace internal

enum class ColliderShape { Box, Circle };

// Which colliders meet: two are a contact only when each one's `meets` holds the other's `layer`
// (a bit). A pair that meets costs a test every step either moves, so a scene keeps apart the
// pairs nothing acts on. By default a collider is on layer 1 and meets every layer.
struct ColliderLayers {
    std::uint16_t layer = 1;
    std::uint16_t meets = 0xFFFF;
};

// What a collider is, fixed when it is made: its body is chosen and shaped from these once.
struct ColliderDef {
    ColliderShape shape = ColliderShape::Box;
    Vec2 size{1, 1};      // box
    float radius = 0.5f;  // circle
    Vec2 offset{};
    // Moves every frame: placed where its object is in each step, its pairs tested when it
    // moved, instead of standing where its object was put.
    bool moving = false;
    ColliderLayers layers{};
};

// A box or circle trigger area on an object. Every collider reports trigger enters; none pushes
// another.
class Collider final : public Component {
  public:
    using Shape = ColliderShape;
    using Def = ColliderDef;

    explicit Collider(const ColliderDef& def = {}) : def_(def) {}
    static Collider& Box(GameObject& object, ColliderDef def) {
        def.shape = Shape::Box;
        return object.Add<Collider>(def);
    }
    static Collider& Circle(GameObject& object, ColliderDef def) {
        def.shape = Shape::Circle;
        return object.Add<Collider>(def);
    }

    Shape shape() const { return def_.shape; }
    Vec2 size() const { return def_.size; }
    float radius() const { return def_.radius; }
    Vec2 offset() const { return def_.offset; }
    bool moving() const { return def_.moving; }
    ColliderLayers layers() const { return def_.layers; }
    // Whether the two can be a contact at all.
    bool Meets(const Collider& other) const {
        return (def_.layers.meets & other.def_.layers.layer) != 0 &&
               (other.def_.layers.meets & def_.layers.layer) != 0;
    }

  protected:
    void OnLiveChanged(bool live) override;

  private:
    friend class PhysicsWorld;
    const ColliderDef def_;
    internal::ColliderBinding* binding_ = nullptr;  // the world's side while live
};

struct RigidbodyDef {
    float gravityScale = 1;
    float mass = 1;
};

// A body that the physics world moves: gravity and impulses (the fallen creature).
class Rigidbody final : public Component {
  public:
    using Def = RigidbodyDef;

    explicit Rigidbody(const RigidbodyDef& def = {}) : def_(def) {}
    float gravityScale() const { return def_.gravityScale; }
    float mass() const { return def_.mass; }
    void AddImpulse(Vec2 impulse);
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);

  protected:
    void OnLiveChanged(bool live) override;

  private:
    friend class PhysicsWorld;
    const RigidbodyDef def_;
    internal::BodyBinding* binding_ = nullptr;  // the world's side while live
};

}  // namespace core
