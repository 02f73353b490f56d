#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/engine.hpp"
#include "core/internal/physics_world.hpp"
#include "core/physics.hpp"

// ---- Box2D's step timer ----

// Box2D times the phases of every step (twice or more for each body) for a profile that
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

// The world's side of a live collider: its shape, where it is and its box there. A standing one
// is filed in the standing index in world coordinates; a moving one is placed each step and
// keeps what it overlapped.
struct ColliderBinding {
    b2PolygonShape box;
    b2CircleShape circle;
    b2Transform xf;
    float angle = 0;
    b2AABB aabb;
    // Moving box: its corners' least and greatest coordinates in its own frame.
    b2Vec2 lowest, highest;
    // Standing: its box padded as the index files it, and its place there.
    b2AABB filed;
    int32 band = 0;
    uint32 slot = 0;
    // Moving: its pairs are tested in the next step although it did not move (it is new, or a
    // standing one was made where it may touch it), and what its shape overlapped when they
    // were last tested.
    bool wake = true;
    std::vector<Collider*> touchingStatic, touchingMoving;
    // Moving: the standing colliders it meets whose filed boxes overlap `reach`, a box around
    // where it was when the index was last asked. While it stays inside, they are all it can
    // touch, so a step tests them and asks the index nothing.
    b2AABB reach;
    bool reachKnown = false;
    std::vector<Collider*> nearStanding;

    const b2Shape& shape() const {
        return box.m_count > 0 ? static_cast<const b2Shape&>(box) : circle;
    }
};

struct BodyBinding {
    b2Body* body = nullptr;
};

}  // namespace internal

namespace {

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

// Standing colliders filed by the band of height where their padded boxes begin. The hill is
// one tall column, so a query reads a few short bands, and filing or taking one out costs a
// push or a swap. A box taller than kTallest is kept with the tall ones, read by every query.
// Queries are answered in no particular order: every caller takes what it is given as a set.
class StandingIndex {
  public:
    void Insert(Collider& c, internal::ColliderBinding& b) {
        b.filed = b.aabb;
        b.filed.lowerBound -= b2Vec2(kPad, kPad);
        b.filed.upperBound += b2Vec2(kPad, kPad);
        b.band = b.filed.upperBound.y - b.filed.lowerBound.y > kTallest
                     ? kTall
                     : BandOf(b.filed.lowerBound.y);
        std::vector<Entry>& list = b.band == kTall ? tall_ : bands_[b.band];
        b.slot = static_cast<uint32>(list.size());
        list.push_back({&c, &b});
    }

    void Remove(internal::ColliderBinding& b) {
        auto band = bands_.end();
        std::vector<Entry>* list = &tall_;
        if (b.band != kTall) {
            band = bands_.find(b.band);
            list = &band->second;
        }
        const Entry last = list->back();
        (*list)[b.slot] = last;
        last.binding->slot = b.slot;
        list->pop_back();
        // Bands left empty go, so a long climb holds only the bands of what still stands.
        if (list->empty() && band != bands_.end()) bands_.erase(band);
    }

    // Visits the standing colliders whose filed boxes overlap `box` and whose layer `meets`
    // names (every one for kAnyLayer, a collider on no layer included).
    template <class F>
    void Query(const b2AABB& box, std::uint16_t meets, F& visit) const {
        auto consider = [&](const Entry& e) {
            if (meets != kAnyLayer && (e.collider->layers().layer & meets) == 0) return;
            if (b2TestOverlap(box, e.binding->filed)) visit(e.collider);
        };
        for (const Entry& e : tall_) consider(e);
        const int32 last = BandOf(box.upperBound.y);
        for (int32 band = BandOf(box.lowerBound.y - kTallest); band <= last; ++band) {
            auto it = bands_.find(band);
            if (it == bands_.end()) continue;
            for (const Entry& e : it->second) consider(e);
        }
    }

    static constexpr std::uint16_t kAnyLayer = 0xFFFF;

  private:
    struct Entry {
        Collider* collider;
        internal::ColliderBinding* binding;
    };
    static constexpr float kBand = 1.0f;
    static constexpr float kTallest = 2.0f;
    // As Box2D pads a box in its trees, so what touches a box is always found near it.
    static constexpr float kPad = b2_aabbExtension;
    static constexpr int32 kTall = std::numeric_limits<int32>::min();

    static int32 BandOf(float y) {
        const float band = std::floor(y / kBand);
        return static_cast<int32>(std::clamp(band, -1.0e9f, 1.0e9f));
    }

    std::unordered_map<int32, std::vector<Entry>> bands_;
    std::vector<Entry> tall_;
};

void Forget(std::vector<Collider*>& list, const Collider* c) {
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
}

bool Holds(const std::vector<Collider*>& list, const Collider* c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

// Box2D's own test of a pair of trigger shapes: closer than its tolerance, their skins included
// (what its sensor contacts report). Boxes further apart than `kNear` cannot pass it, so they are
// not measured.
constexpr float kNear = 0.01f;

// How far a moving collider may go before the index is asked again what stands near it: a
// creature's hop or so, so a climb asks about once a step.
constexpr float kReachMargin = 1.0f;

// Two unturned boxes are their boxes less their skins: where those overlap by more than both
// skins and `kNear` on each axis, the shapes overlap beyond any doubt of the test.
bool Unturned(const internal::ColliderBinding& b) {
    return b.box.m_count > 0 && b.xf.q.s == 0 && b.xf.q.c == 1 && b.box.m_normals[0].x == 0;
}

bool Touch(const internal::ColliderBinding& a, const internal::ColliderBinding& b) {
    if (b.aabb.lowerBound.x - a.aabb.upperBound.x > kNear ||
        b.aabb.lowerBound.y - a.aabb.upperBound.y > kNear ||
        a.aabb.lowerBound.x - b.aabb.upperBound.x > kNear ||
        a.aabb.lowerBound.y - b.aabb.upperBound.y > kNear)
        return false;
    if (Unturned(a) && Unturned(b)) {
        const float deep = a.box.m_radius + b.box.m_radius + kNear;
        if (std::min(a.aabb.upperBound.x, b.aabb.upperBound.x) -
                    std::max(a.aabb.lowerBound.x, b.aabb.lowerBound.x) >
                deep &&
            std::min(a.aabb.upperBound.y, b.aabb.upperBound.y) -
                    std::max(a.aabb.lowerBound.y, b.aabb.lowerBound.y) >
                deep)
            return true;
    }
    return b2TestOverlap(&a.shape(), 0, &b.shape(), 0, a.xf, b.xf);
}

}  // namespace

// ---- the world ----

// Box2D supplies the shapes and their tests; its world simulates only the bodies
// that fall. A world of trigger bodies would cost a body, a broad-phase proxy moved and an island
// solved for every moving collider in every step it moves; here a step tests the pairs of what
// moved, with the test Box2D's sensor contacts use, and gives the same contacts (the engine's
// tests and the stored replays hold it to that).
struct PhysicsWorld::Impl {
    struct Contact {
        // Creation order of the two colliders, the first the older.
        uint64_t first, second;
        Ref<GameObject> a, b;
    };
    b2World world{b2Vec2(0, -9.81f)};
    StandingIndex standing;
    // Walked every step, in creation order so the walk never depends on addresses.
    std::vector<Collider*> moving;
    std::map<uint64_t, Rigidbody*> simulated;
    std::vector<Contact> began;
    size_t staticColliders = 0;
    Pool<internal::ColliderBinding> colliderBindings;
    Pool<internal::BodyBinding> bodyBindings;
    std::vector<Collider*> scratch;

    // Shapes the collider in a frame: world coordinates for a standing one, the object's own
    // frame (scaled, unrotated) for a moving one.
    static void MakeShape(const Collider& c, Vec2 center, Vec2 scale, float angle,
                          internal::ColliderBinding& b) {
        if (c.shape() == Collider::Shape::Box) {
            float hw = std::max(0.001f, std::abs(c.size().x * scale.x) * 0.5f);
            float hh = std::max(0.001f, std::abs(c.size().y * scale.y) * 0.5f);
            b.box.SetAsBox(hw, hh, b2Vec2(center.x, center.y), angle);
        } else {
            b.circle.m_radius =
                std::max(0.001f, c.radius() * std::max(std::abs(scale.x), std::abs(scale.y)));
            b.circle.m_p.Set(center.x, center.y);
        }
    }

    void CreateStatic(Collider& c, internal::ColliderBinding& b) {
        GameObject& o = c.gameObject();
        Vec3 s = o.lossyScale();
        Vec3 p = o.TransformPoint({c.offset().x, c.offset().y, 0});
        MakeShape(c, {p.x, p.y}, {s.x, s.y}, o.rotation() * kDegToRad, b);
        b.xf.SetIdentity();
        b.shape().ComputeAABB(&b.aabb, b.xf, 0);
        standing.Insert(c, b);
        WakeMovingNear(c);
        ++staticColliders;
    }

    // A new standing collider is a pair with every moving one that meets it and whose box comes
    // near its own: each of those tests its pairs in the next step even if it stands still.
    void WakeMovingNear(Collider& made) {
        b2AABB box = made.binding_->aabb;
        const b2Vec2 margin(2 * b2_aabbExtension, 2 * b2_aabbExtension);
        box.lowerBound -= margin;
        box.upperBound += margin;
        const b2AABB& fat = made.binding_->filed;
        for (Collider* c : moving) {
            if (!c->Meets(made)) continue;
            internal::ColliderBinding& b = *c->binding_;
            if (b2TestOverlap(box, b.aabb)) b.wake = true;
            if (b.reachKnown && b2TestOverlap(fat, b.reach)) b.nearStanding.push_back(&made);
        }
    }

    void DestroyStatic(Collider& c, internal::ColliderBinding& b) {
        standing.Remove(b);
        --staticColliders;
        for (Collider* m : moving) {
            Forget(m->binding_->touchingStatic, &c);
            if (m->binding_->reachKnown) Forget(m->binding_->nearStanding, &c);
        }
    }

    // Placed where its object is, as Box2D places a body by its transform. A turn is worked
    // out only when it changed; an unturned box's corners are its extents moved, which is what
    // Box2D's sum gives for them, bit for bit (a turn of zero multiplies by exactly 1 and 0).
    static void Place(internal::ColliderBinding& b, Vec3 p, float angle, bool placed = true) {
        if (!placed || angle != b.angle) b.xf.q.Set(angle);
        b.xf.p.Set(p.x, p.y);
        b.angle = angle;
        if (b.box.m_count == 4 && b.xf.q.s == 0 && b.xf.q.c == 1) {
            const b2Vec2 r(b.box.m_radius, b.box.m_radius);
            b.aabb.lowerBound = (b.lowest + b.xf.p) - r;
            b.aabb.upperBound = (b.highest + b.xf.p) + r;
        } else {
            b.shape().ComputeAABB(&b.aabb, b.xf, 0);
        }
    }

    void CreateMoving(Collider& c, internal::ColliderBinding& b) {
        GameObject& o = c.gameObject();
        Vec3 s = o.lossyScale();
        MakeShape(c, {c.offset().x * s.x, c.offset().y * s.y}, {s.x, s.y}, 0, b);
        if (b.box.m_count == 4) {
            b.lowest = b.highest = b.box.m_vertices[0];
            for (int i = 1; i < 4; ++i) {
                b.lowest = b2Min(b.lowest, b.box.m_vertices[i]);
                b.highest = b2Max(b.highest, b.box.m_vertices[i]);
            }
        }
        Place(b, o.position(), o.rotation() * kDegToRad, false);
        auto at =
            std::lower_bound(moving.begin(), moving.end(), c.order(),
                             [](const Collider* m, uint64_t order) { return m->order() < order; });
        moving.insert(at, &c);
    }

    void DestroyMoving(Collider& c, internal::ColliderBinding& b) {
        moving.erase(std::find(moving.begin(), moving.end(), &c));
        for (Collider* other : b.touchingMoving) Forget(other->binding_->touchingMoving, &c);
        b.touchingMoving.clear();
        b.touchingStatic.clear();
    }

    void Began(Collider& a, Collider& b) {
        Collider* first = &a;
        Collider* second = &b;
        if (second->order() < first->order()) std::swap(first, second);
        began.push_back(
            {first->order(), second->order(), Ref(first->gameObject()), Ref(second->gameObject())});
    }

    // Tests the pairs of a moving collider that moved or was woken: with the standing ones it
    // meets, and with the moving ones it meets but for those that were woken too and are older,
    // which tested the pair themselves. A pair is a contact when it overlaps now and did not
    // when last tested.
    void TestPairs(Collider& c) {
        internal::ColliderBinding& b = *c.binding_;
        scratch.clear();
        b2AABB near = b.aabb;
        near.lowerBound -= b2Vec2(kNear, kNear);
        near.upperBound += b2Vec2(kNear, kNear);
        if (!b.reachKnown || !b.reach.Contains(near)) {
            b.reach = near;
            b.reach.lowerBound -= b2Vec2(kReachMargin, kReachMargin);
            b.reach.upperBound += b2Vec2(kReachMargin, kReachMargin);
            b.reachKnown = true;
            b.nearStanding.clear();
            auto keep = [&](Collider* other) {
                if (c.Meets(*other)) b.nearStanding.push_back(other);
            };
            standing.Query(b.reach, c.layers().meets, keep);
        }
        // Any shape it touches has its filed box overlapping `near`, so this is what a query of
        // `near` would have found.
        for (Collider* other : b.nearStanding)
            if (Touch(b, *other->binding_)) scratch.push_back(other);
        for (Collider* other : scratch)
            if (!Holds(b.touchingStatic, other)) Began(c, *other);
        b.touchingStatic.swap(scratch);

        for (Collider* other : moving) {
            internal::ColliderBinding& ob = *other->binding_;
            if (other == &c || (ob.wake && other->order() < c.order()) || !c.Meets(*other))
                continue;
            const bool touch = Touch(b, ob);
            if (touch == Holds(b.touchingMoving, other)) continue;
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

// Default-initialised: make_unique would first zero the whole world, Box2D's 100 KB stack
// allocator included, though every member sets itself up.
PhysicsWorld::PhysicsWorld() : impl_(new Impl) {}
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
    // Moving colliders follow their objects; the pairs of those that moved (or are new, or were
    // woken) are tested. A pair of two that stood still would test as it did last time.
    for (Collider* c : impl_->moving) {
        GameObject& o = c->gameObject();
        Vec3 p = o.position();
        internal::ColliderBinding& b = *c->binding_;
        float angle = o.rotation() * kDegToRad;
        if (b.xf.p.x != p.x || b.xf.p.y != p.y || b.angle != angle) {
            Impl::Place(b, p, angle);
            b.wake = true;
        }
    }
    for (Collider* c : impl_->moving)
        if (c->binding_->wake) impl_->TestPairs(*c);
    for (Collider* c : impl_->moving) c->binding_->wake = false;
    // Box2D's world holds only the simulated bodies: with none, a step of it would only walk
    // its empty lists (and size its islands), so it is not taken.
    if (!impl_->simulated.empty()) impl_->world.Step(dt, 4, 2);
    for (auto& [order, r] : impl_->simulated) {
        b2Body* body = r->binding_->body;
        GameObject& o = r->gameObject();
        Vec3 p = o.position();
        o.SetPosition({body->GetPosition().x, body->GetPosition().y, p.z});
        o.SetLocalRotation(body->GetAngle() / kDegToRad);
    }
    // Handlers may switch objects off (which removes colliders), so the list is taken first.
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
    const b2Vec2 p(point.x, point.y);
    Collider* best = nullptr;
    float bestZ = 0;
    auto consider = [&](Collider* c) {
        const internal::ColliderBinding& b = *c->binding_;
        if (!b.shape().TestPoint(b.xf, p)) return;
        float z = c->gameObject().position().z;
        // Nearest the camera; at the same depth the older one, whatever the index's order.
        if (!best || z < bestZ || (z == bestZ && c->order() < best->order())) {
            best = c;
            bestZ = z;
        }
    };
    b2AABB box;
    box.lowerBound = p - b2Vec2(0.001f, 0.001f);
    box.upperBound = p + b2Vec2(0.001f, 0.001f);
    impl_->standing.Query(box, StandingIndex::kAnyLayer, consider);
    for (Collider* c : impl_->moving) consider(c);
    return best ? &best->gameObject() : nullptr;
}

// A moving collider is a body of its own, though not one of Box2D's; standing ones are none.
size_t PhysicsWorld::bodyCount() const {
    return static_cast<size_t>(impl_->world.GetBodyCount()) + impl_->moving.size();
}
size_t PhysicsWorld::staticFixtureCount() const {
    return impl_->staticColliders;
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
