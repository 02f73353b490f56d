#pragma once

// The scene graph: objects with a transform, children by index and components. Behaviours are
// the components that hold the game's code; the engine calls their hooks.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/assert.hpp"
#include "core/math.hpp"
#include "core/sequence.hpp"

namespace core {

class Engine;
class GameObject;
class Behaviour;
class Collider;
class SpriteRenderer;

// A weak handle: reads empty once its object has been destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) alive_ = target->AliveToken();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return alive_.expired() ? nullptr : ptr_; }
    T* operator->() const {
        T* p = get();
        TUMBLET_ASSERT(p, "used an empty reference (its object is gone or it was never set)");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<const void> alive_;
};

// ---- components ----

class Component {
  public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *object_; }
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy and not destroyed.
    bool IsLive() const { return live_; }

    std::weak_ptr<const void> AliveToken() const;
    uint64_t order() const { return order_; }

  protected:
    // The engine's own components react here when they start or stop taking part in the scene.
    virtual void OnLiveChanged(bool live) { (void)live; }

  private:
    friend class GameObject;
    friend class Engine;
    void UpdateLive();

    // What the engine's loops look for, told once when it is attached rather than cast for
    // every frame.
    enum class Part : std::uint8_t { kOther, kBehaviour, kCollider, kSprite };
    Behaviour* AsBehaviour();

    GameObject* object_ = nullptr;
    Part part_ = Part::kOther;
    bool enabled_ = true;
    bool live_ = false;
    uint64_t order_ = 0;  // creation order
};

// The base of every behaviour. Each hook has an empty default, so a class overrides only what it
// uses; only behaviours that override `Update` are visited each frame.
class Behaviour : public Component {
  public:
    // When the object is first active: at scene load after the whole scene is built and before any
    // Start, or inside Instantiate/SetActive. Fields set by the scene data are there already.
    virtual void Awake() {}
    // After Awake whenever the behaviour becomes enabled on an active object.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Once, before the first Update; every object of the loaded scene has woken by then.
    virtual void Start() {}
    // Each frame while enabled and active, in creation order.
    virtual void Update() {}
    // After the physics step, for a trigger contact that began between this object's collider and
    // `other`'s. Called on the behaviours of both objects, enabled or not.
    virtual void OnTriggerEnter(GameObject& other) { (void)other; }
    // A tap hit this object's collider.
    virtual void OnTap() {}

    // Lets a sequence go on across frames; it belongs to this behaviour, ends when its object is
    // switched off or destroyed, or with StopAllSequences. The first step has already run.
    void StartSequence(Sequence sequence);
    void StopAllSequences();

  protected:
    void OnLiveChanged(bool live) override;

  private:
    friend class Engine;
    friend class GameObject;
    bool awoken_ = false;
    bool started_ = false;
    bool hasUpdate_ = false;
};

// ---- objects ----

class GameObject {
    // Only the engine makes objects, in place in its list of them.
    class Made {
        friend class Engine;
        Made() = default;
    };

  public:
    GameObject(Made, Engine& engine, std::string objectName, GameObject* parent);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::string tag;

    Engine& engine() const { return *engine_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool destroyed() const { return destroyRequested_; }

    // UI objects live in logical screen pixels (origin top left, y down) and draw over the world.
    bool screenSpace() const { return screenSpace_; }
    // When it was made or, for a level of the UI stack, last switched on (core/ui_stack.hpp).
    uint64_t raisedOrder() const { return raisedOrder_; }

    // ---- transform ----
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);
    float localRotation() const { return localRotation_; }  // degrees about z
    void SetLocalRotation(float degrees);

    Vec3 position() const;  // world
    void SetPosition(Vec3 world);
    Vec3 lossyScale() const;
    float rotation() const;  // world, degrees
    // Moves by `distance` along its own x axis as it is turned in the world (negative: back).
    void MoveAlongRight(float distance);
    // Maps a point given in this object's space to world space.
    Vec3 TransformPoint(Vec3 local) const;

    // ---- hierarchy ----
    GameObject* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* child(int index) const {
        TUMBLET_ASSERT(index >= 0 && index < childCount(), "no such child");
        return children_[index];
    }
    // Moves this object under `parent` (nullptr for a root), keeping its world position. The
    // parent may be neither this object, one of its descendants, nor an object being destroyed.
    void SetParent(GameObject* parent);

    // ---- components ----
    template <class T, class... Args>
    T& Add(Args&&... args);
    // For components whose settings count only at creation: `Add<Collider>({.moving = true})`.
    template <class T>
    T& Add(const typename T::Def& def) {
        return Add<T, const typename T::Def&>(def);
    }
    template <class T>
    T* Get() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetInChildren() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Made on the first reference to the object, so most objects never make one.
    std::weak_ptr<const void> AliveToken() const {
        if (!alive_ && !gone_) alive_ = std::make_shared<const int>(0);
        return alive_;
    }

  private:
    friend class Engine;
    friend class Component;
    void Attach(std::unique_ptr<Component> component, Component::Part part, Behaviour* behaviour,
                bool hasUpdate);
    void MarkMoved();
    void Refresh() const;

    Engine* engine_;
    std::list<GameObject>::iterator self_;  // the engine's entry
    GameObject* parent_;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::shared_ptr<const int> alive_;  // references to it expire with it
    bool gone_ = false;                         // out of every index, its memory next
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool screenSpace_ = false;
    bool keptAcrossScenes_ = false;
    bool queuedAsMoved_ = false;
    bool hasSpatialParts_ = false;  // a collider or a renderer that follows the transform
    uint64_t raisedOrder_ = 0;

    Vec3 localPosition_;
    Vec3 localScale_{1, 1, 1};
    float localRotation_ = 0;

    // World transform, computed when asked for after a change.
    mutable bool worldDirty_ = true;
    // Set by a move's walk, which marked the whole subtree stale and queued what follows the
    // transform in it; cleared when this object's transform is computed again. Any descendant's
    // is computed through this one's, so while it is set the subtree needs no second walk.
    mutable bool subtreeMarked_ = false;
    mutable Vec3 worldPosition_;
    mutable Vec3 worldScale_{1, 1, 1};
    mutable float worldRotation_ = 0;
};

inline Behaviour* Component::AsBehaviour() {
    return part_ == Part::kBehaviour ? static_cast<Behaviour*>(this) : nullptr;
}

inline std::weak_ptr<const void> Component::AliveToken() const {
    return object_->AliveToken();
}

template <class T, class... Args>
T& GameObject::Add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from core::Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Behaviour* behaviour = nullptr;
    bool hasUpdate = false;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        behaviour = &ref;
        // Only behaviours that override Update join the per-frame loop.
        hasUpdate = !std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>;
    }
    // What the engine files it under, known here without asking the object at run time.
    Component::Part part = Component::Part::kOther;
    if constexpr (std::is_base_of_v<Behaviour, T>)
        part = Component::Part::kBehaviour;
    else if constexpr (std::is_base_of_v<Collider, T>)
        part = Component::Part::kCollider;
    else if constexpr (std::is_base_of_v<SpriteRenderer, T>)
        part = Component::Part::kSprite;
    Attach(std::move(component), part, behaviour, hasUpdate);
    return ref;
}

template <class T>
T* GameObject::GetInChildren() const {
    if (T* t = Get<T>()) return t;
    for (GameObject* c : children_)
        if (T* t = c->GetInChildren<T>()) return t;
    return nullptr;
}

// Whether a screen point lies in the box of `size` pixels (scaled with the object) centred on a
// screen-space object: the hit area of buttons and sliders.
bool ScreenBoxContains(const GameObject& object, Vec2 size, Vec2 screen);

}  // namespace core
