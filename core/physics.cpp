#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "core/engine.hpp"
#include "core/internal/physics_world.hpp"
#include "core/physics.hpp"

// ---- Box2D's step timer ----

// Box2D times the phases of every step (twice or more for each moving body) for a profile that
// nothing here reads, and no phase depends on those times. Its library calls its timer through
// the symbol table, so the program's own empty one takes its place (as core/same_math.cpp's sine
// does), in the static browser build too.
b2Timer::b2Timer() {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const {
    return 0;
}

namespace core {

namespace internal {

// The world's side of a live collider: a fixture on a shared static body when it stands, else
// its own shape and place, tested by the world itself (see Step).
struct ColliderBinding {
    b2Body* body = nullptr;
    b2Fixture* fixture = nullptr;
    // A moving collider's shape in its object's frame, where it is, and its box there.
    b2PolygonShape box;
    b2CircleShape circle;
    b2Transform xf;
    float angle = 0;
    b2AABB aabb;
    // Its pairs are tested in the next step although it did not move: it is new, or a fixture
    // was made where it may touch it.
    bool wake = true;
    // What its shape overlapped when its pairs were last tested.
    std::vector<Collider*> touchingStatic, touchingMoving;

    const b2Shape& shape() const {
        return box.m_count > 0 ? static_cast<const b2Shape&>(box) : circle;
    }
};

struct BodyBinding {
    b2Body* body = nullptr;
};

}  // namespace internal

namespace {

// A static body holds at most this many fixtures: Box2D unlinks a fixture by walking its body's
// list, so one body for a whole long run would make each removal slower as the run goes on.
constexpr int kFixturesPerStaticBody = 1024;

Collider* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider*>(fixture->GetUserData().pointer);
}

// Bindings are reused, so switching objects on and off allocates nothing in a long run.
template <class T>
class Pool {
  public:
    T* Take() {
        if (free_.empty()) return &items_.emplace_back();
        T* item = free_.back();
        free_.pop_back();
        std::destroy_at(item);
        return std::construct_at(item);
    }
    void Give(T* item) { free_.push_back(item); }

  private:
    std::deque<T> items_;
    std::vector<T*> free_;
};

}  // namespace

// ---- the world ----

struct PhysicsWorld::Impl {
    struct Contact {
        // Creation order of the two colliders, the first the older.
        uint64_t first, second;
        Ref<GameObject> a, b;
    };
    struct StaticBody {
        b2Body* body;
        int created = 0;
        int alive = 0;
    };

    b2World world{b2Vec2(0, -9.81f)};
    std::vector<StaticBody> staticBodies;
    // Walked every step; keyed by creation order so the walk never depends on addresses.
    std::map<uint64_t, Collider*> movingColliders;
    std::map<uint64_t, Rigidbody*> simulated;
    std::vector<Contact> began;
    size_t staticFixtures = 0;
    Pool<internal::ColliderBinding> colliderBindings;
    Pool<internal::BodyBinding> bodyBindings;
    std::vector<Collider*> scratch;

    b2Body* StaticBodyWithRoom() {
        if (staticBodies.empty() || staticBodies.back().created >= kFixturesPerStaticBody) {
            b2BodyDef def;
            def.type = b2_staticBody;
            staticBodies.push_back({world.CreateBody(&def)});
        }
        return staticBodies.back().body;
    }

    StaticBody* StaticEntry(b2Body* body) {
        for (StaticBody& s : staticBodies)
            if (s.body == body) return &s;
        return nullptr;
    }

    // Shapes the collider in a frame: world coordinates for the static bodies, the object's own
    // frame (scaled, unrotated) for a moving one. Fills `box` for a box, else `circle`.
    static void MakeShape(const Collider& c, Vec2 center, Vec2 scale, float angle,
                          b2PolygonShape& box, b2CircleShape& circle) {
        if (c.shape() == Collider::Shape::Box) {
            float hw = std::max(0.001f, std::abs(c.size().x * scale.x) * 0.5f);
            float hh = std::max(0.001f, std::abs(c.size().y * scale.y) * 0.5f);
            box.SetAsBox(hw, hh, b2Vec2(center.x, center.y), angle);
        } else {
            circle.m_radius =
                std::max(0.001f, c.radius() * std::max(std::abs(scale.x), std::abs(scale.y)));
            circle.m_p.Set(center.x, center.y);
        }
    }

    static b2Fixture* MakeFixture(Collider& c, b2Body* body, Vec2 center, Vec2 scale, float angle) {
        b2FixtureDef def;
        def.isSensor = true;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        // Only moving colliders are tested against it, so Box2D's pairs of it would be waste.
        def.filter.maskBits = 0;
        b2PolygonShape box;
        b2CircleShape circle;
        MakeShape(c, center, scale, angle, box, circle);
        if (c.shape() == Collider::Shape::Box)
            def.shape = &box;
        else
            def.shape = &circle;
        return body->CreateFixture(&def);
    }

    void CreateStatic(Collider& c, internal::ColliderBinding& binding) {
        GameObject& o = c.gameObject();
        Vec3 s = o.lossyScale();
        Vec3 p = o.TransformPoint({c.offset().x, c.offset().y, 0});
        b2Body* body = StaticBodyWithRoom();
        binding.fixture = MakeFixture(c, body, {p.x, p.y}, {s.x, s.y}, o.rotation() * kDegToRad);
        binding.body = body;
        WakeMovingNear(c, *binding.fixture);
        StaticBody* entry = StaticEntry(body);
        ++entry->created;
        ++entry->alive;
        ++staticFixtures;
    }

    // A new fixture is a pair with every moving collider that meets it and whose box comes near
    // its own: each of those tests its pairs in the next step even if it stands still.
    void WakeMovingNear(const Collider& made, const b2Fixture& fixture) {
        b2AABB box = fixture.GetAABB(0);
        const b2Vec2 margin(2 * b2_aabbExtension, 2 * b2_aabbExtension);
        box.lowerBound -= margin;
        box.upperBound += margin;
        for (auto& [order, c] : movingColliders)
            if (c->Meets(made) && b2TestOverlap(box, c->binding_->aabb)) c->binding_->wake = true;
    }

    void DestroyStatic(Collider& c, internal::ColliderBinding& binding) {
        b2Body* body = binding.body;
        body->DestroyFixture(binding.fixture);
        --staticFixtures;
        for (auto& [order, m] : movingColliders) Forget(m->binding_->touchingStatic, &c);
        // A full body whose fixtures are all gone is removed, so long runs keep few bodies.
        for (size_t i = 0; i < staticBodies.size(); ++i) {
            StaticBody& s = staticBodies[i];
            if (s.body != body) continue;
            if (--s.alive == 0 && s.created >= kFixturesPerStaticBody) {
                world.DestroyBody(body);
                staticBodies.erase(staticBodies.begin() + static_cast<long>(i));
            }
            break;
        }
        binding.body = nullptr;
        binding.fixture = nullptr;
    }

    // Placed where its object is, as a Box2D body would be by its transform.
    static void Place(internal::ColliderBinding& binding, Vec3 p, float angle) {
        binding.xf.Set(b2Vec2(p.x, p.y), angle);
        binding.angle = angle;
        binding.shape().ComputeAABB(&binding.aabb, binding.xf, 0);
    }

    void CreateMoving(Collider& c, internal::ColliderBinding& binding) {
        GameObject& o = c.gameObject();
        Vec3 s = o.lossyScale();
        MakeShape(c, {c.offset().x * s.x, c.offset().y * s.y}, {s.x, s.y}, 0, binding.box,
                  binding.circle);
        Place(binding, o.position(), o.rotation() * kDegToRad);
        movingColliders.emplace(c.order(), &c);
    }

    void DestroyMoving(Collider& c, internal::ColliderBinding& binding) {
        movingColliders.erase(c.order());
        for (Collider* other : binding.touchingMoving) Forget(other->binding_->touchingMoving, &c);
        binding.body = nullptr;
        binding.fixture = nullptr;
    }

    static void Forget(std::vector<Collider*>& list, const Collider* c) {
        list.erase(std::remove(list.begin(), list.end(), c), list.end());
    }
    static bool Holds(const std::vector<Collider*>& list, const Collider* c) {
        return std::find(list.begin(), list.end(), c) != list.end();
    }

    void Began(Collider& a, Collider& b) {
        Collider* first = &a;
        Collider* second = &b;
        if (second->order() < first->order()) std::swap(first, second);
        began.push_back(
            {first->order(), second->order(), Ref(first->gameObject()), Ref(second->gameObject())});
    }

    // Box2D's own test of a trigger pair (distance under its tolerance, skins included). Boxes
    // further apart than `kNear` cannot pass it, so they are not measured.
    static constexpr float kNear = 0.01f;
    static bool Touch(const b2Shape& a, const b2AABB& boxA, const b2Transform& xfA,
                      const b2Shape& b, const b2AABB& boxB, const b2Transform& xfB) {
        if (boxB.lowerBound.x - boxA.upperBound.x > kNear ||
            boxB.lowerBound.y - boxA.upperBound.y > kNear ||
            boxA.lowerBound.x - boxB.upperBound.x > kNear ||
            boxA.lowerBound.y - boxB.upperBound.y > kNear)
            return false;
        return b2TestOverlap(&a, 0, &b, 0, xfA, xfB);
    }

    // Tests the pairs of a moving collider that moved (or was woken): with the fixtures it meets
    // in Box2D's tree, and with the moving colliders it meets, but for those that moved too and
    // are older, which tested the pair themselves.
    void TestPairs(Collider& c) {
        internal::ColliderBinding& b = *c.binding_;
        struct Query : b2QueryCallback {
            Impl* impl;
            Collider* c;
            bool ReportFixture(b2Fixture* f) override {
                Collider* other = ColliderOf(f);
                internal::ColliderBinding& b = *c->binding_;
                if (other && c->Meets(*other) &&
                    Touch(b.shape(), b.aabb, b.xf, *f->GetShape(), f->GetAABB(0),
                          f->GetBody()->GetTransform()))
                    impl->scratch.push_back(other);
                return true;
            }
        } query;
        query.impl = this;
        query.c = &c;
        scratch.clear();
        b2AABB near = b.aabb;
        near.lowerBound -= b2Vec2(kNear, kNear);
        near.upperBound += b2Vec2(kNear, kNear);
        world.QueryAABB(&query, near);
        for (Collider* other : scratch)
            if (!Holds(b.touchingStatic, other)) Began(c, *other);
        b.touchingStatic.swap(scratch);

        for (auto& [order, other] : movingColliders) {
            internal::ColliderBinding& ob = *other->binding_;
            if (other == &c || (ob.wake && order < c.order()) || !c.Meets(*other)) continue;
            const bool touch = Touch(b.shape(), b.aabb, b.xf, ob.shape(), ob.aabb, ob.xf);
            const bool was = Holds(b.touchingMoving, other);
            if (touch == was) continue;
            if (touch) {
                Began(c, *other);
                b.touchingMoving.push_back(other);
                ob.touchingMoving.push_back(&c);
            } else {
                Forget(b.touchingMoving, other);
                Forget(ob.touchingMoving, &c);
            }
        }
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Add(Collider& c) {
    if (c.binding_) return;
    c.binding_ = impl_->colliderBindings.Take();
    if (c.moving())
        impl_->CreateMoving(c, *c.binding_);
    else
        impl_->CreateStatic(c, *c.binding_);
}

void PhysicsWorld::Remove(Collider& c) {
    if (!c.binding_) return;
    if (c.moving())
        impl_->DestroyMoving(c, *c.binding_);
    else
        impl_->DestroyStatic(c, *c.binding_);
    impl_->colliderBindings.Give(c.binding_);
    c.binding_ = nullptr;
}

void PhysicsWorld::Moved(Collider& c) {
    if (!c.binding_ || c.moving()) return;
    impl_->DestroyStatic(c, *c.binding_);
    impl_->CreateStatic(c, *c.binding_);
}

void PhysicsWorld::Add(Rigidbody& r) {
    if (r.binding_) return;
    GameObject& o = r.gameObject();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.gravityScale = r.gravityScale();
    def.allowSleep = false;
    Vec3 p = o.position();
    def.position.Set(p.x, p.y);
    def.angle = o.rotation() * kDegToRad;
    b2Body* body = impl_->world.CreateBody(&def);
    b2MassData mass;
    mass.mass = r.mass();
    mass.center.SetZero();
    mass.I = r.mass() * 0.1f;
    body->SetMassData(&mass);
    r.binding_ = impl_->bodyBindings.Take();
    r.binding_->body = body;
    impl_->simulated.emplace(r.order(), &r);
}

void PhysicsWorld::Remove(Rigidbody& r) {
    if (!r.binding_) return;
    impl_->world.DestroyBody(r.binding_->body);
    impl_->simulated.erase(r.order());
    impl_->bodyBindings.Give(r.binding_);
    r.binding_ = nullptr;
}

void PhysicsWorld::Step(float dt, const std::function<void(GameObject&, GameObject&)>& onEnter) {
    // Moving colliders follow their objects. A pair is tested, with Box2D's own test, whenever
    // one of the two moved, is new or was woken, and is a contact when it overlaps now and did
    // not when last tested: what Box2D's sensor contacts of bodies placed each step give, without
    // a body, a broad phase or an island per moving collider. A pair of two that stand still
    // would test as it did, so it is not tested again.
    for (auto& [order, c] : impl_->movingColliders) {
        GameObject& o = c->gameObject();
        Vec3 p = o.position();
        internal::ColliderBinding& binding = *c->binding_;
        float angle = o.rotation() * kDegToRad;
        if (binding.xf.p.x != p.x || binding.xf.p.y != p.y || binding.angle != angle) {
            Impl::Place(binding, p, angle);
            binding.wake = true;
        }
    }
    for (auto& [order, c] : impl_->movingColliders)
        if (c->binding_->wake) impl_->TestPairs(*c);
    for (auto& [order, c] : impl_->movingColliders) c->binding_->wake = false;
    // Box2D simulates the bodies that fall; no fixture of its own ever pairs.
    impl_->world.Step(dt, 4, 2);
    for (auto& [order, r] : impl_->simulated) {
        b2Body* body = r->binding_->body;
        GameObject& o = r->gameObject();
        Vec3 p = o.position();
        o.SetPosition({body->GetPosition().x, body->GetPosition().y, p.z});
        o.SetLocalRotation(body->GetAngle() / kDegToRad);
    }
    // Handlers may switch objects off (which removes fixtures), so the list is taken first.
    std::vector<Impl::Contact> began;
    began.swap(impl_->began);
    std::sort(began.begin(), began.end(), [](const Impl::Contact& x, const Impl::Contact& y) {
        return x.first != y.first ? x.first < y.first : x.second < y.second;
    });
    for (Impl::Contact& contact : began) {
        // An earlier handler may have switched either side off or destroyed it.
        GameObject* a = contact.a.get();
        GameObject* b = contact.b.get();
        if (!a || !b || !a->activeInHierarchy() || !b->activeInHierarchy()) continue;
        onEnter(*a, *b);
    }
}

GameObject* PhysicsWorld::HitTest(Vec2 point) const {
    struct Query : b2QueryCallback {
        b2Vec2 p;
        Collider* best = nullptr;
        float bestZ = 0;
        void Consider(Collider* c) {
            float z = c->gameObject().position().z;
            // Nearest the camera; at the same depth the older one, whatever Box2D's tree order.
            if (!best || z < bestZ || (z == bestZ && c->order() < best->order())) {
                best = c;
                bestZ = z;
            }
        }
        bool ReportFixture(b2Fixture* fixture) override {
            if (fixture->TestPoint(p)) Consider(ColliderOf(fixture));
            return true;
        }
    } query;
    query.p.Set(point.x, point.y);
    b2AABB box;
    box.lowerBound = query.p - b2Vec2(0.001f, 0.001f);
    box.upperBound = query.p + b2Vec2(0.001f, 0.001f);
    impl_->world.QueryAABB(&query, box);
    for (auto& [order, c] : impl_->movingColliders)
        if (c->binding_->shape().TestPoint(c->binding_->xf, query.p)) query.Consider(c);
    return query.best ? &query.best->gameObject() : nullptr;
}

// A moving collider is a body of its own, though not one of Box2D's.
size_t PhysicsWorld::bodyCount() const {
    return static_cast<size_t>(impl_->world.GetBodyCount()) + impl_->movingColliders.size();
}
size_t PhysicsWorld::staticFixtureCount() const {
    return impl_->staticFixtures;
}

// ---- components ----

void Collider::OnLiveChanged(bool live) {
    if (live)
        engine().physics().Add(*this);
    else
        engine().physics().Remove(*this);
}

void Rigidbody::OnLiveChanged(bool live) {
    if (live)
        engine().physics().Add(*this);
    else
        engine().physics().Remove(*this);
}

void Rigidbody::AddImpulse(Vec2 impulse) {
    if (binding_) binding_->body->ApplyLinearImpulseToCenter({impulse.x, impulse.y}, true);
}

Vec2 Rigidbody::velocity() const {
    if (!binding_) return {};
    const b2Vec2& v = binding_->body->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody::SetVelocity(Vec2 v) {
    if (binding_) binding_->body->SetLinearVelocity({v.x, v.y});
}

}  // namespace core
