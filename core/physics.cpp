#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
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

// Box2D's side of a live collider: its own body when it moves, else a fixture on a shared one.
struct ColliderBinding {
    b2Body* body = nullptr;
    b2Fixture* fixture = nullptr;
    // A moving body is awake in the next step although it did not move: it is new, or a fixture
    // was made where it may touch it.
    bool wake = true;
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
        *item = T{};
        return item;
    }
    void Give(T* item) { free_.push_back(item); }

  private:
    std::deque<T> items_;
    std::vector<T*> free_;
};

}  // namespace

// ---- the world ----

struct PhysicsWorld::Impl : public b2ContactListener {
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

    Impl() { world.SetContactListener(this); }

    void BeginContact(b2Contact* contact) override {
        Collider* a = ColliderOf(contact->GetFixtureA());
        Collider* b = ColliderOf(contact->GetFixtureB());
        if (!a || !b) return;
        if (b->order() < a->order()) std::swap(a, b);
        began.push_back({a->order(), b->order(), Ref(a->gameObject()), Ref(b->gameObject())});
    }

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

    // Builds the shape in the body's frame: world coordinates for the static bodies, the
    // object's own frame (scaled, unrotated) for a moving body.
    static b2Fixture* MakeFixture(Collider& c, b2Body* body, Vec2 center, Vec2 scale, float angle) {
        b2FixtureDef def;
        def.isSensor = true;
        // Box2D's own filter keeps the pairs apart that do not meet: no contact is ever made.
        def.filter.categoryBits = c.layers().layer;
        def.filter.maskBits = c.layers().meets;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        b2PolygonShape box;
        b2CircleShape circle;
        if (c.shape() == Collider::Shape::Box) {
            float hw = std::max(0.001f, std::abs(c.size().x * scale.x) * 0.5f);
            float hh = std::max(0.001f, std::abs(c.size().y * scale.y) * 0.5f);
            box.SetAsBox(hw, hh, b2Vec2(center.x, center.y), angle);
            def.shape = &box;
        } else {
            circle.m_radius =
                std::max(0.001f, c.radius() * std::max(std::abs(scale.x), std::abs(scale.y)));
            circle.m_p.Set(center.x, center.y);
            def.shape = &circle;
        }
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

    // The next step pairs a new fixture with every one whose box (widened by Box2D's margin)
    // overlaps its own, and only an awake body's pairs are tested: each moving body among them
    // that meets it stays awake for that step, so the pair is tested as soon as it exists.
    void WakeMovingNear(const Collider& made, const b2Fixture& fixture) {
        struct Query : b2QueryCallback {
            const Collider* made = nullptr;
            bool ReportFixture(b2Fixture* f) override {
                Collider* c = ColliderOf(f);
                if (c && c->moving() && c->binding_ && c->Meets(*made)) c->binding_->wake = true;
                return true;
            }
        } query;
        query.made = &made;
        b2AABB box = fixture.GetAABB(0);
        // Twice the margin: the query meets the others' widened boxes with the tight one.
        const b2Vec2 margin(2 * b2_aabbExtension, 2 * b2_aabbExtension);
        box.lowerBound -= margin;
        box.upperBound += margin;
        world.QueryAABB(&query, box);
    }

    void DestroyStatic(internal::ColliderBinding& binding) {
        b2Body* body = binding.body;
        body->DestroyFixture(binding.fixture);
        --staticFixtures;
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
        binding = {};
    }

    void CreateMoving(Collider& c, internal::ColliderBinding& binding) {
        GameObject& o = c.gameObject();
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.gravityScale = 0;
        def.allowSleep = false;
        Vec3 p = o.position();
        def.position.Set(p.x, p.y);
        def.angle = o.rotation() * kDegToRad;
        b2Body* body = world.CreateBody(&def);
        Vec3 s = o.lossyScale();
        binding.fixture =
            MakeFixture(c, body, {c.offset().x * s.x, c.offset().y * s.y}, {s.x, s.y}, 0);
        binding.body = body;
        movingColliders.emplace(c.order(), &c);
    }

    void DestroyMoving(Collider& c, internal::ColliderBinding& binding) {
        world.DestroyBody(binding.body);
        movingColliders.erase(c.order());
        binding = {};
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
        impl_->DestroyStatic(*c.binding_);
    impl_->colliderBindings.Give(c.binding_);
    c.binding_ = nullptr;
}

void PhysicsWorld::Moved(Collider& c) {
    if (!c.binding_ || c.moving()) return;
    impl_->DestroyStatic(*c.binding_);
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
    // A moving body that neither moved nor has a new neighbour sleeps through the step: its
    // pairs with what did not move either would test the same as last step (its velocity is
    // always zero, the step never moves it), so Box2D skips them, and its own island.
    for (auto& [order, c] : impl_->movingColliders) {
        GameObject& o = c->gameObject();
        Vec3 p = o.position();
        internal::ColliderBinding& binding = *c->binding_;
        b2Body* body = binding.body;
        float angle = o.rotation() * kDegToRad;
        const b2Vec2& now = body->GetPosition();
        const bool moved = now.x != p.x || now.y != p.y || body->GetAngle() != angle;
        body->SetAwake(moved || binding.wake);
        binding.wake = false;
        if (moved) body->SetTransform(b2Vec2(p.x, p.y), angle);
    }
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
        bool ReportFixture(b2Fixture* fixture) override {
            if (!fixture->TestPoint(p)) return true;
            Collider* c = ColliderOf(fixture);
            float z = c->gameObject().position().z;
            // Nearest the camera; at the same depth the older one, whatever Box2D's tree order.
            if (!best || z < bestZ || (z == bestZ && c->order() < best->order())) {
                best = c;
                bestZ = z;
            }
            return true;
        }
    } query;
    query.p.Set(point.x, point.y);
    b2AABB box;
    box.lowerBound = query.p - b2Vec2(0.001f, 0.001f);
    box.upperBound = query.p + b2Vec2(0.001f, 0.001f);
    impl_->world.QueryAABB(&query, box);
    return query.best ? &query.best->gameObject() : nullptr;
}

size_t PhysicsWorld::bodyCount() const {
    return static_cast<size_t>(impl_->world.GetBodyCount());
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
