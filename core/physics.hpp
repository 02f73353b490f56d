#pragma once

// Trigger areas and simulated bodies. Box2D stays inside physics.cpp.

#include "core/math.hpp"
#include "core/object.hpp"

namespace core {

namespace internal {
struct ColliderBinding;
struct BodyBinding;
}  // namespace internal

// A box or circle trigger area on an object. Every collider reports trigger enters; none pushes
// another. Colliders that never move share one static body; set `moving` for those that move
// every frame so they get a body of their own that follows the transform.
class Collider final : public Component {
  public:
    enum class Shape { Box, Circle };

    Collider(Shape shape, Vec2 size, float radius, Vec2 offset, bool moving)
        : shape(shape), size(size), radius(radius), offset(offset), moving(moving) {}
    static Collider& Box(GameObject& object, Vec2 size, Vec2 offset = {}, bool moving = false) {
        return object.Add<Collider>(Shape::Box, size, 0.0f, offset, moving);
    }
    static Collider& Circle(GameObject& object, float radius, Vec2 offset = {},
                            bool moving = false) {
        return object.Add<Collider>(Shape::Circle, Vec2{}, radius, offset, moving);
    }

    Shape shape = Shape::Box;
    Vec2 size{1, 1};  // box
    float radius = 0.5f;
    Vec2 offset;
    bool moving = false;

  protected:
    void OnLiveChanged(bool live) override;

  private:
    friend class PhysicsWorld;
    internal::ColliderBinding* binding_ = nullptr;  // the world's side while live
};

// A body that the physics world moves: gravity and impulses (the fallen creature).
class Rigidbody final : public Component {
  public:
    explicit Rigidbody(float gravityScale = 1, float mass = 1)
        : gravityScale(gravityScale), mass(mass) {}
    float gravityScale;
    float mass;
    void AddImpulse(Vec2 impulse);
    Vec2 velocity() const;
    void SetVelocity(Vec2 v);

  protected:
    void OnLiveChanged(bool live) override;

  private:
    friend class PhysicsWorld;
    internal::BodyBinding* binding_ = nullptr;  // the world's side while live
};

}  // namespace core
