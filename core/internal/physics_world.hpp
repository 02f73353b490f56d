#pragma once

// The engine's side of physics, for core's own .cpp files; Box2D stays in physics.cpp.

#include <functional>
#include <memory>

#include "core/math.hpp"

namespace core {

class Collider;
class Rigidbody;
class GameObject;

class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Add(Collider& collider);
    void Remove(Collider& collider);
    // A static collider's object moved: its shape is made again at the new place.
    void Moved(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);

    // Places the moving colliders, tests their pairs, steps the simulated bodies and copies them
    // out, then reports each contact that began during the step, ordered by the creation of the
    // two colliders (never by memory address, so a seeded session replays the same way). The
    // callback may change the scene.
    void Step(float dt, const std::function<void(GameObject&, GameObject&)>& onEnter);
    GameObject* HitTest(Vec2 point) const;

    size_t bodyCount() const;
    size_t staticFixtureCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace core
