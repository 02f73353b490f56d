/*
 * Keeps a tree of objects whose active state and world transform both depend on their ancestors.
 * Switching an object on or off is passed down through the engine, and a component calls its hook
 * only when its own live state really flips. Transforms work lazily: a change marks the subtree
 * stale and queues the parts that must follow, and the next read computes world values up through
 * the parents. Creation and raising draw their numbers from one engine counter, so those orders
 * can be compared.
 */
#include "core/object.hpp"

#include <algorithm>
#include <cmath>

#include "core/assert.hpp"
#include "core/engine.hpp"
#include "core/physics.hpp"
#include "core/render.hpp"
#include "core/same_math.hpp"
#include "core/ui_stack.hpp"

namespace core {

// ---- components ----

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    UpdateLive();
}

// Folds the component's own switch and its object's state into one cached flag. The flag is stored
// before the hook runs, so a nested call from the hook compares against the new state.
void Component::UpdateLive() {
    bool live = enabled_ && object_->activeInHierarchy() && !object_->destroyed();
    if (live == live_) return;
    live_ = live;
    OnLiveChanged(live);
}

void Behaviour::OnLiveChanged(bool live) {
    engine().OnBehaviourLive(*this, live);
}

void Behaviour::StartSequence(Sequence sequence) {
    // The first step has already run, so a sequence may arrive finished, with nothing to hand
    // over.
    if (sequence.Done()) return;
    // A behaviour on a switched-off object cannot run sequences: the routine just ends.
    if (!gameObject().activeInHierarchy() || gameObject().destroyed()) return;
    engine().AddSequence(*this, sequence.Release());
}

void Behaviour::StopAllSequences() {
    engine().StopSequences(*this);
}

// ---- objects ----

GameObject::GameObject(Made, Engine& engine, std::string objectName, GameObject* parent)
    : name(std::move(objectName)), engine_(&engine), parent_(parent) {
    raisedOrder_ = engine.nextOrder_++;
    if (parent) {
        // Most parents have a few children: one allocation for them, not three.
        if (parent->children_.empty()) parent->children_.reserve(4);
        parent->children_.push_back(this);
        activeInHierarchy_ = parent->activeInHierarchy_;
        screenSpace_ = parent->screenSpace_;
    }
}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> component, Component::Part part,
                        Behaviour* behaviour, bool hasUpdate) {
    component->object_ = this;
    component->order_ = engine_->nextOrder_++;
    if (behaviour) behaviour->hasUpdate_ = hasUpdate;
    Component* raw = component.get();
    if (components_.empty()) components_.reserve(4);
    components_.push_back(std::move(component));
    raw->part_ = part;
    // A sprite follows its object only to be drawn.
    if (raw->part_ == Component::Part::kCollider ||
        (raw->part_ == Component::Part::kSprite && engine_->drawn()))
        hasSpatialParts_ = true;
    // While a scene or object is being built the wake-up is queued, so Awake does not run among
    // half-built neighbours. On an inactive object neither happens here.
    if (behaviour && activeInHierarchy_) {
        if (engine_->buildDepth_ > 0)
            engine_->pendingWake_.push_back(behaviour);
        else
            engine_->WakeUp(*behaviour);
    }
    // Comes last because a live collider enters the physics world at once, which reads its object,
    // its order and the object's transform.
    raw->UpdateLive();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A window or screen switched on lies over what was there before it.
    if (active && IsUiStackLevel(*this)) raisedOrder_ = engine_->nextOrder_++;
    if (screenSpace_) engine_->UiStackChanged();
    // Under a switched-off parent only the object's own flag changes; nothing below it can become
    // active yet.
    bool parentActive = !parent_ || parent_->activeInHierarchy_;
    if (parentActive) engine_->PropagateActive(*this, active);
}

void GameObject::SetLocalPosition(Vec3 p) {
    if (localPosition_ == p) return;
    localPosition_ = p;
    MarkMoved();
}

void GameObject::SetLocalScale(Vec3 s) {
    if (localScale_ == s) return;
    localScale_ = s;
    MarkMoved();
}

void GameObject::SetLocalRotation(float degrees) {
    if (localRotation_ == degrees) return;
    localRotation_ = degrees;
    MarkMoved();
}

void GameObject::MarkMoved() {
    // Moved again before anything asked where it is: the first walk did it all.
    if (subtreeMarked_) return;
    // Most moved objects are leaves: no walk to set up.
    if (children_.empty()) {
        worldDirty_ = true;
        subtreeMarked_ = true;
        // An inactive object is marked stale but not queued, as its collider is not in the physics
        // world.
        if (hasSpatialParts_ && activeInHierarchy_) engine_->QueueMoved(*this);
        return;
    }
    // Children follow, so the whole subtree's world transforms are stale. The walk's stack is
    // the engine's, kept between calls.
    std::vector<GameObject*>& stack = engine_->markStack_;
    stack.assign(1, this);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->worldDirty_ = true;
        o->subtreeMarked_ = true;
        if (o->hasSpatialParts_ && o->activeInHierarchy_) engine_->QueueMoved(*o);
        // A child still marked has had its whole subtree marked by an earlier walk, so it is
        // skipped.
        for (GameObject* c : o->children_)
            if (!c->subtreeMarked_) stack.push_back(c);
    }
}

void GameObject::Refresh() const {
    if (!worldDirty_) return;
    if (!parent_) {
        worldPosition_ = localPosition_;
        worldScale_ = localScale_;
        worldRotation_ = localRotation_;
    } else {
        // These reads refresh the parent first, and so on up to the nearest ancestor that is not
        // stale.
        Vec3 pp = parent_->position();
        Vec3 ps = parent_->lossyScale();
        float pr = parent_->rotation();
        float s, c;
        core::SinCos(pr * kDegToRad, s, c);
        float x = localPosition_.x * ps.x, y = localPosition_.y * ps.y;
        // Scale, then turn, then shift; depth is only added. With the parent at (10, 0), scaled by
        // 2 and turned 90 degrees, local (3, 0) becomes (6, 0), then (0, 6), and lands at (10, 6).
        worldPosition_ = {pp.x + x * c - y * s, pp.y + x * s + y * c, pp.z + localPosition_.z};
        worldScale_ = {ps.x * localScale_.x, ps.y * localScale_.y, ps.z * localScale_.z};
        worldRotation_ = pr + localRotation_;
    }
    // Both marks go together, so the next move walks the subtree again.
    worldDirty_ = false;
    subtreeMarked_ = false;
}

Vec3 GameObject::position() const {
    Refresh();
    return worldPosition_;
}

Vec3 GameObject::lossyScale() const {
    Refresh();
    return worldScale_;
}

float GameObject::rotation() const {
    Refresh();
    return worldRotation_;
}

// Undoes the steps of Refresh in reverse: shift back, turn back, divide by the scale. Under a
// parent at (10, 0), scaled by 2 and turned 90 degrees, world (10, 6) gives local (3, 0).
void GameObject::SetPosition(Vec3 world) {
    if (!parent_) {
        SetLocalPosition(world);
        return;
    }
    Vec3 pp = parent_->position();
    Vec3 ps = parent_->lossyScale();
    float pr = parent_->rotation();
    float s, c;
    core::SinCos(-pr * kDegToRad, s, c);
    float dx = world.x - pp.x, dy = world.y - pp.y;
    float x = dx * c - dy * s, y = dx * s + dy * c;
    // A parent scaled to zero on an axis puts every child at its own coordinate there, so no local
    // value could reach the target; 0 avoids the division.
    SetLocalPosition({ps.x != 0 ? x / ps.x : 0, ps.y != 0 ? y / ps.y : 0, world.z - pp.z});
}

void GameObject::MoveAlongRight(float distance) {
    float angle = rotation() * kDegToRad;
    Vec3 p = position();
    float s, c;
    core::SinCos(angle, s, c);
    SetPosition({p.x + c * distance, p.y + s * distance, p.z});
}

Vec3 GameObject::TransformPoint(Vec3 local) const {
    Vec3 p = position();
    Vec3 s = lossyScale();
    float r = rotation();
    float sn, c;
    core::SinCos(r * kDegToRad, sn, c);
    float x = local.x * s.x, y = local.y * s.y;
    return {p.x + x * c - y * sn, p.y + x * sn + y * c, p.z + local.z};
}

void GameObject::SetParent(GameObject* newParent) {
    TUMBLET_ASSERT(!newParent || !newParent->destroyRequested_,
                   "an object being destroyed takes no children");
    // Starts at the new parent itself, so it also catches an object put under itself. A cycle
    // would make Refresh recurse without end.
    for (const GameObject* above = newParent; above; above = above->parent_)
        TUMBLET_ASSERT(above != this, "an object cannot be its own ancestor");
    // Read while the old parent is still linked, since the position is computed through it.
    Vec3 world = position();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    parent_ = newParent;
    // Joins as the last child, even when the parent is the one it already had.
    if (newParent) newParent->children_.push_back(this);
    bool shouldBeActive = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (shouldBeActive != activeInHierarchy_) engine_->PropagateActive(*this, shouldBeActive);
    // Only the position is kept: local scale and rotation stay as they were, so world size and
    // turn follow the new parent.
    SetPosition(world);
    // SetPosition returns early if the local position comes out unchanged, for instance at the
    // origin of both parents, yet the new parent's scale or turn still makes the world values
    // stale.
    MarkMoved();
    if (screenSpace_) engine_->UiStackChanged();
}

bool ScreenBoxContains(const GameObject& object, Vec2 size, Vec2 screen) {
    const Vec3 p = object.position();
    const Vec3 s = object.lossyScale();
    // The absolute value keeps a mirrored object's box valid. Size 100 by 40 at scale 0.5 reaches
    // 25 and 10 pixels from the centre, edges included; rotation is ignored.
    const float hw = std::abs(size.x * s.x) / 2, hh = std::abs(size.y * s.y) / 2;
    return screen.x >= p.x - hw && screen.x <= p.x + hw && screen.y >= p.y - hh &&
           screen.y <= p.y + hh;
}

}  // namespace core
