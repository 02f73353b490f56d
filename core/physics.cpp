#include <box2d/box2d.h>

#include <cmath>
#include <unordered_set>
#include <vector>

#include "core/engine.hpp"
#include "core/physics.hpp"
#include "core/physics_world.hpp"

namespace core {

namespace {

// A static body holds at most this many fixtures: Box2D unlinks a fixture by walking its body's
// list, so one body for a whole long run would make each removal slower as the run goes on.
constexpr int kFixturesPerStaticBody = 1024;

Collider* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider*>(fixture->GetUserData().pointer);
}

}  // namespace

// ---- the world ----

struct PhysicsWorld::Impl : public b2ContactListener {
    struct Contact {
        Ref<GameObject> a, b;
    };
    struct StaticBody {
        b2Body* body;
        int created = 0;
        int alive = 0;
    };

    b2World world{b2Vec2(0, -9.81f)};
    std::vector<StaticBody> staticBodies;
    std::unordered_set<Collider*> movingColliders;
    std::unordered_set<Rigidbody*> simulated;
    std::vector<Contact> began;
    size_t staticFixtures = 0;

    Impl() { world.SetContactListener(this); }

    void BeginContact(b2Contact* contact) override {
        Collider* a = ColliderOf(contact->GetFixtureA());
        Collider* b = ColliderOf(contact->GetFixtureB());
        if (a && b) began.push_back({Ref<GameObject>(a->gameObject()), Ref(b->gameObject())});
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
    static void MakeFixture(Collider& c, b2Body* body, Vec2 center, Vec2 scale, float angle) {
        b2FixtureDef def;
        def.isSensor = true;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        b2PolygonShape box;
        b2CircleShape circle;
        if (c.shape == Collider::Shape::Box) {
            float hw = std::max(0.001f, std::abs(c.size.x * scale.x) * 0.5f);
            float hh = std::max(0.001f, std::abs(c.size.y * scale.y) * 0.5f);
            box.SetAsBox(hw, hh, b2Vec2(center.x, center.y), angle);
            def.shape = &box;
        } else {
            circle.m_radius =
                std::max(0.001f, c.radius * std::max(std::abs(scale.x), std::abs(scale.y)));
            circle.m_p.Set(center.x, center.y);
            def.shape = &circle;
        }
        c.fixture = body->CreateFixture(&def);
    }

    void CreateStatic(Collider& c) {
        GameObject& o = c.gameObject();
        Vec3 s = o.lossyScale();
        Vec3 p = o.TransformPoint({c.offset.x, c.offset.y, 0});
        b2Body* body = StaticBodyWithRoom();
        MakeFixture(c, body, {p.x, p.y}, {s.x, s.y}, o.rotation() * kDegToRad);
        c.body = body;
        StaticBody* entry = StaticEntry(body);
        ++entry->created;
        ++entry->alive;
        ++staticFixtures;
    }

    void DestroyStatic(Collider& c) {
        auto* body = static_cast<b2Body*>(c.body);
        body->DestroyFixture(static_cast<b2Fixture*>(c.fixture));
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
        c.body = c.fixture = nullptr;
    }

    void CreateMoving(Collider& c) {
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
        MakeFixture(c, body, {c.offset.x * s.x, c.offset.y * s.y}, {s.x, s.y}, 0);
        c.body = body;
        movingColliders.insert(&c);
    }

    void DestroyMoving(Collider& c) {
        world.DestroyBody(static_cast<b2Body*>(c.body));
        movingColliders.erase(&c);
        c.body = c.fixture = nullptr;
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Add(Collider& c) {
    if (c.body) return;
    if (c.moving)
        impl_->CreateMoving(c);
    else
        impl_->CreateStatic(c);
}

void PhysicsWorld::Remove(Collider& c) {
    if (!c.body) return;
    if (c.moving)
        impl_->DestroyMoving(c);
    else
        impl_->DestroyStatic(c);
}

void PhysicsWorld::Moved(Collider& c) {
    if (!c.body || c.moving) return;
    impl_->DestroyStatic(c);
    impl_->CreateStatic(c);
}

void PhysicsWorld::Add(Rigidbody& r) {
    if (r.body) return;
    GameObject& o = r.gameObject();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.gravityScale = r.gravityScale;
    def.allowSleep = false;
    Vec3 p = o.position();
    def.position.Set(p.x, p.y);
    def.angle = o.rotation() * kDegToRad;
    b2Body* body = impl_->world.CreateBody(&def);
    b2MassData mass;
    mass.mass = r.mass;
    mass.center.SetZero();
    mass.I = r.mass * 0.1f;
    body->SetMassData(&mass);
    r.body = body;
    impl_->simulated.insert(&r);
}

void PhysicsWorld::Remove(Rigidbody& r) {
    if (!r.body) return;
    impl_->world.DestroyBody(static_cast<b2Body*>(r.body));
    impl_->simulated.erase(&r);
    r.body = nullptr;
}

void PhysicsWorld::Step(float dt, const std::function<void(GameObject&, GameObject&)>& onEnter) {
    for (Collider* c : impl_->movingColliders) {
        GameObject& o = c->gameObject();
        Vec3 p = o.position();
        auto* body = static_cast<b2Body*>(c->body);
        float angle = o.rotation() * kDegToRad;
        const b2Vec2& now = body->GetPosition();
        if (now.x != p.x || now.y != p.y || body->GetAngle() != angle)
            body->SetTransform(b2Vec2(p.x, p.y), angle);
    }
    impl_->world.Step(dt, 4, 2);
    for (Rigidbody* r : impl_->simulated) {
        auto* body = static_cast<b2Body*>(r->body);
        GameObject& o = r->gameObject();
        Vec3 p = o.position();
        o.SetPosition({body->GetPosition().x, body->GetPosition().y, p.z});
        o.SetLocalRotation(body->GetAngle() / kDegToRad);
    }
    // Handlers may switch objects off (which removes fixtures), so the list is taken first.
    std::vector<Impl::Contact> began;
    began.swap(impl_->began);
    for (Impl::Contact& contact : began) {
        GameObject* a = contact.a.get();
        GameObject* b = contact.b.get();
        if (!a || !b || !a->activeInHierarchy() || !b->activeInHierarchy()) continue;
        onEnter(*a, *b);
    }
}

GameObject* PhysicsWorld::HitTest(Vec2 point) const {
    struct Query : b2QueryCallback {
        b2Vec2 p;
        GameObject* best = nullptr;
        float bestZ = 0;
        bool ReportFixture(b2Fixture* fixture) override {
            if (!fixture->TestPoint(p)) return true;
            GameObject& o = ColliderOf(fixture)->gameObject();
            float z = o.position().z;
            if (!best || z < bestZ) {
                best = &o;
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
    return query.best;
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
    if (auto* b = static_cast<b2Body*>(body))
        b->ApplyLinearImpulseToCenter({impulse.x, impulse.y}, true);
}

Vec2 Rigidbody::velocity() const {
    if (auto* b = static_cast<b2Body*>(body))
        return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
    return {};
}

void Rigidbody::SetVelocity(Vec2 v) {
    if (auto* b = static_cast<b2Body*>(body)) b->SetLinearVelocity({v.x, v.y});
}

}  // namespace core
