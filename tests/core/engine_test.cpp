/*
 * Runs small scenes frame by frame and checks what the engine does and in which order: hooks,
 * sequences, destroying, scene loads, transforms, contacts and hit tests. A test usually builds
 * its scene with Build, keeps raw pointers to the objects it needs, runs frames with Frames and
 * compares the result. Recorders write their hooks into one journal shared by the test, so an
 * expected list fixes both which hooks ran and their order. Tests that look at a single step clear
 * the journal just before it. The last tests check calls that must end the process.
 */
#include "core/engine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/physics.hpp"
#include "core/render.hpp"
#include "tests/core/scene_fixture.hpp"

namespace core {
namespace {

using testing_support::kStep;

// Behaviours hold this by reference, so it has to outlive every hook that writes to it.
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string s) { lines.push_back(std::move(s)); }
};

// Writes every hook it gets into a shared journal.
class Recorder : public Behaviour {
  public:
    Recorder(Journal& journal, std::string id) : journal(journal), id(std::move(id)) {}
    void Awake() override { journal.Add(id + ".Awake"); }
    void Start() override { journal.Add(id + ".Start"); }
    void Update() override { journal.Add(id + ".Update"); }
    void OnTriggerEnter(GameObject& other) override { journal.Add(id + ".Enter:" + other.name); }
    void OnTap() override { journal.Add(id + ".Tap"); }
    Journal& journal;
    std::string id;
};

class Quiet : public Behaviour {};

class EngineTest : public testing_support::SceneTest {
  protected:
    Journal journal;
};

TEST_F(EngineTest, WakesEverythingBeforeAnyStartThenUpdatesInCreationOrder) {
    Build([&](Engine& e) {
        e.CreateObject("a").Add<Recorder>(journal, "a");
        e.CreateObject("b").Add<Recorder>(journal, "b");
    });
    // No frame has run yet: the Awakes belong to the scene load, the Starts to the first frame.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a.Awake", "b.Awake"}));
    // The first frame runs both Starts before either Update; the second adds only Updates.
    Frames(2);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"a.Awake", "b.Awake", "a.Start", "b.Start", "a.Update",
                                        "b.Update", "a.Update", "b.Update"}));
}

TEST_F(EngineTest, InactiveObjectsWakeWhenFirstActivatedAndStartOnlyOnce) {
    GameObject* obj = nullptr;
    Build([&](Engine& e) {
        obj = &e.CreateObject("late");
        obj->Add<Recorder>(journal, "late");
        // Switched off while the scene is still being built, so the wake-up at the end of the
        // build passes it over.
        obj->SetActive(false);
    });
    Frames(1);
    EXPECT_TRUE(journal.lines.empty());
    obj->SetActive(true);
    // Awake runs inside the SetActive call, while Start waits for the next frame.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"late.Awake"}));
    Frames(1);
    obj->SetActive(false);
    Frames(1);
    obj->SetActive(true);
    Frames(1);
    // Of the last three frames the middle one ran with the object off, which leaves two Updates.
    // Switching it on again brings neither a second Awake nor a second Start.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"late.Awake", "late.Start", "late.Update", "late.Update"}));
}

TEST_F(EngineTest, DisabledBehaviourSkipsUpdateButItsObjectStaysActive) {
    Recorder* r = nullptr;
    Build([&](Engine& e) { r = &e.CreateObject("a").Add<Recorder>(journal, "a"); });
    Frames(1);
    r->SetEnabled(false);
    // Drops the Awake, Start and Update of the first frame, so that an empty journal means no
    // Update since the behaviour was disabled.
    journal.lines.clear();
    Frames(2);
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_TRUE(r->gameObject().activeInHierarchy());
}

// Writes a line from each stage of a frame, so that one journal shows their order.
class Ordered : public Behaviour {
  public:
    explicit Ordered(Journal& journal) : journal(journal) {}
    void Start() override {
        journal.Add("Start");
        StartSequence(Tick());
    }
    void Update() override { journal.Add("Update"); }
    void OnTriggerEnter(GameObject&) override { journal.Add("Enter"); }
    Sequence Tick() {
        for (;;) {
            // Waiting comes before writing, so the eager first step in Start writes nothing and
            // the first "Sequence" line falls in the frame after it.
            co_await NextFrame();
            journal.Add("Sequence");
        }
    }
    Journal& journal;
};

TEST_F(EngineTest, AFrameRunsStartUpdateSequencesPhysicsThenDestroysAndLoads) {
    GameObject* mover = nullptr;
    // The builder creates nothing and only writes a line, which marks where in the frame the load
    // happens.
    engine.RegisterScene(1, "next", [&](Engine&) { journal.Add("Load"); });
    Build([&](Engine& e) {
        mover = &e.CreateObject("mover");
        mover->Add<Ordered>(journal);
        Collider::Box(*mover, {.size = {1, 1}, .moving = true});
        // Nine units away from the wall at the origin, so the first frame has no contact and the
        // journal shows only Start and Update.
        mover->SetLocalPosition({-9, 0, 0});
        Collider::Box(e.CreateObject("wall"), {.size = {1, 1}});
    });
    Frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Start", "Update"}));
    journal.lines.clear();
    mover->SetLocalPosition({0, 0, 0});
    // Destroy and LoadScene are both asked for before the frame, yet the mover still gets its
    // Update, its sequence step and its contact. If either took effect at once, those lines would
    // be missing.
    engine.Destroy(*mover);
    engine.LoadScene(1);
    Frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"Update", "Sequence", "Enter", "Load"}));
}

// ---- sequences ----

class Sequencer : public Behaviour {
  public:
    // The coroutine keeps a reference to out across its waits, so the caller's vector has to live
    // until the last resumption. The wait is taken by value and lives in the coroutine itself.
    Sequence Steps(std::vector<std::string>& out, double wait) {
        out.push_back("first");
        co_await Wait(wait);
        out.push_back("second");
        co_await NextFrame();
        out.push_back("third");
    }
};

TEST_F(EngineTest, SequenceRunsItsFirstStepEagerlyAndWaitsOnScaledTime) {
    Sequencer* s = nullptr;
    Build([&](Engine& e) { s = &e.CreateObject("s").Add<Sequencer>(); });
    std::vector<std::string> out;
    engine.clock().timeScale = 1.2f;
    s->StartSequence(s->Steps(out, 0.1));
    EXPECT_EQ(out, (std::vector<std::string>{"first"}));
    // 0.1 s at 1.2 × 1/60 per frame is exactly five frames.
    Frames(4);
    // Four frames make only 0.08 s of scaled time, so the wait still holds.
    EXPECT_EQ(out.size(), 1u);
    Frames(1);
    EXPECT_EQ(out.size(), 2u);
    // NextFrame waits for one frame rather than for a stretch of time, so a single frame is enough
    // for the last step.
    Frames(1);
    EXPECT_EQ(out.back(), "third");
}

TEST_F(EngineTest, TimeScaleZeroHoldsWaits) {
    Sequencer* s = nullptr;
    Build([&](Engine& e) { s = &e.CreateObject("s").Add<Sequencer>(); });
    std::vector<std::string> out;
    s->StartSequence(s->Steps(out, 0.05));
    engine.clock().timeScale = 0;
    Frames(30);
    EXPECT_EQ(out.size(), 1u);
    engine.clock().timeScale = 1;
    // 0.05 s is three frames of 1/60. The thirty frames at scale zero counted for nothing, so the
    // wait needs all three of these.
    Frames(3);
    EXPECT_EQ(out.size(), 2u);
}

TEST_F(EngineTest, SequencesEndWhenStoppedOrWhenTheirObjectIsSwitchedOff) {
    Sequencer* a = nullptr;
    Sequencer* b = nullptr;
    GameObject* other = nullptr;
    Build([&](Engine& e) {
        a = &e.CreateObject("a").Add<Sequencer>();
        other = &e.CreateObject("b");
        b = &other->Add<Sequencer>();
    });
    std::vector<std::string> outA, outB, outOnB;
    a->StartSequence(a->Steps(outA, 0.05));
    b->StartSequence(b->Steps(outB, 0.05));
    // Started on b's behaviour by someone else: it belongs to b.
    b->StartSequence(a->Steps(outOnB, 0.05));
    // Ends only what runs on a. The sequence made by a->Steps but started on b goes on, and ends
    // with b's object below.
    a->StopAllSequences();
    other->SetActive(false);
    // Switched on again at once, with no frame in between, to show that switching off ends the
    // sequences for good instead of pausing them.
    other->SetActive(true);
    Frames(10);
    EXPECT_EQ(outA.size(), 1u);
    EXPECT_EQ(outB.size(), 1u);
    EXPECT_EQ(outOnB.size(), 1u);
}

class SelfStopper : public Behaviour {
  public:
    Sequence StopMyself(int& after) {
        co_await NextFrame();
        // The stop comes from inside the running coroutine. A coroutine may only be destroyed
        // while it is suspended, so its frame has to stay alive until the next co_await; the
        // increment below depends on that.
        StopAllSequences();
        ++after;  // the current step still finishes
        co_await NextFrame();
        ++after;
    }
};

TEST_F(EngineTest, SequenceThatStopsItsOwnBehaviourFinishesTheCurrentStepOnly) {
    SelfStopper* s = nullptr;
    Build([&](Engine& e) { s = &e.CreateObject("s").Add<SelfStopper>(); });
    int after = 0;
    s->StartSequence(s->StopMyself(after));
    Frames(5);
    // One increment from the step that made the stop. A 2 would mean the sequence was resumed
    // after it, a 0 that it was cut off midway.
    EXPECT_EQ(after, 1);
}

// ---- handles and destroying ----

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesHandles) {
    GameObject* obj = nullptr;
    Build([&](Engine& e) {
        obj = &e.CreateObject("doomed");
        // The child carries a behaviour, so the test covers three things that go with the parent:
        // the object itself, an object below it and a behaviour on that one.
        e.CreateObject("child", obj).Add<Recorder>(journal, "child");
    });
    Ref<GameObject> handle(obj);
    Ref<GameObject> child(obj->child(0));
    // Handles are taken while everything is alive. After the frame the raw pointer obj leads
    // nowhere, so only the handles may be asked.
    Ref<Recorder> behaviour(obj->child(0)->Get<Recorder>());
    engine.Destroy(*obj);
    EXPECT_TRUE(handle);  // still there for the rest of the frame
    Frames(1);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(child);
    EXPECT_FALSE(behaviour);
}

TEST_F(EngineTest, DelayedDestroyWaitsOnTheGameClock) {
    GameObject* obj = nullptr;
    Build([&](Engine& e) { obj = &e.CreateObject("doomed"); });
    Ref<GameObject> handle(obj);
    engine.Destroy(*obj, 0.5f);
    // 0.5 s is 30 frames of 1/60. The test looks after 29 and after 31, so rounding in the summed
    // time may shift the end by a frame without failing it.
    Frames(29);
    EXPECT_TRUE(handle);
    Frames(2);
    EXPECT_FALSE(handle);
}

TEST_F(EngineTest, InstantiateWakesTheCloneAtOnceAndInactiveTemplatesStayAsleep) {
    // An empty scene is loaded first, so the clones below are made outside a build and the journal
    // starts empty.
    Build([](Engine&) {});
    // The function fills a new root each time the template is instantiated. It captures the
    // fixture, so the template must not outlive the test.
    Template active{"thing", [&](GameObject& root) {
                        root.Add<Recorder>(journal, "clone");
                        engine.CreateObject("part", &root);
                    }};
    GameObject& clone = engine.Instantiate(active, {1, 2, 0.3f});
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"clone.Awake"}));
    // "part" keeps its local position of zero, so its world position is the one given to
    // Instantiate.
    EXPECT_EQ(clone.child(0)->position(), (Vec3{1, 2, 0.3f}));
    Template inactive = active;
    inactive.active = false;
    GameObject& sleeping = engine.Instantiate(inactive, {});
    EXPECT_FALSE(sleeping.activeSelf());
    // Still the one line from the first clone: the sleeping one has a Recorder too, but it hasn't
    // woken.
    EXPECT_EQ(journal.lines.size(), 1u);
}

TEST_F(EngineTest, SceneLoadHappensAtTheEndOfTheFrameAndKeepsKeptObjects) {
    GameObject* kept = nullptr;
    engine.RegisterScene(1, "other", [&](Engine& e) { e.CreateObject("fresh"); });
    Build([&](Engine& e) {
        kept = &e.CreateObject("kept");
        e.KeepAcrossScenes(*kept);
        e.CreateObject("old");
    });
    Ref<GameObject> keptRef(kept);
    engine.LoadScene(1);
    // The load has only been asked for, so the old scene is still whole until the frame ends.
    EXPECT_NE(engine.FindRoot("old"), nullptr);
    Frames(1);
    EXPECT_EQ(engine.sceneName(), "other");
    EXPECT_EQ(engine.FindRoot("old"), nullptr);
    EXPECT_NE(engine.FindRoot("fresh"), nullptr);
    // The handle shows that this is the same object carried over, not a new one of the same name:
    // scene 1 builds only "fresh".
    EXPECT_TRUE(keptRef);
}

// ---- transforms ----

TEST_F(EngineTest, ChildrenFollowTheirParentsTransform) {
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    Build([&](Engine& e) {
        parent = &e.CreateObject("p");
        child = &e.CreateObject("c", parent);
    });
    child->SetLocalPosition({1, 0, 0});
    parent->SetLocalPosition({2, 3, 0});
    parent->SetLocalScale({-2, 1, 1});
    // The parent's negative scale mirrors the child's offset: 1 × -2 + 2 = 0. In y the child's
    // offset is 0, which leaves the parent's 3.
    EXPECT_FLOAT_EQ(child->position().x, 0);
    EXPECT_FLOAT_EQ(child->position().y, 3);
    // Setting a world position works backwards through the parent: x is (5 - 2) / -2 = -1.5 and y
    // is (5 - 3) / 1 = 2.
    child->SetPosition({5, 5, 0});
    EXPECT_FLOAT_EQ(child->localPosition().x, -1.5f);
    EXPECT_FLOAT_EQ(child->localPosition().y, 2);
}

// A move marks what follows it once; later moves, with or without a look in between at part of
// the tree, must still reach every descendant and what stands on it.
TEST_F(EngineTest, EveryMoveReachesTheWholeSubtreeWhateverWasAskedBetween) {
    GameObject *root = nullptr, *mid = nullptr, *leaf = nullptr;
    Build([&](Engine& e) {
        root = &e.CreateObject("root");
        mid = &e.CreateObject("mid", root);
        leaf = &e.CreateObject("leaf", mid);
        leaf->SetLocalPosition({0, 1, 0});
        Collider::Circle(*leaf, {.radius = 0.2f});
    });
    root->SetLocalPosition({1, 0, 0});
    root->SetLocalPosition({2, 0, 0});
    // Asking brings the leaf up to date after two moves in a row. A second move skipped as already
    // marked must not leave it at 1.
    EXPECT_FLOAT_EQ(leaf->position().x, 2);
    // Only the middle is asked for: the leaf is still stale when the root moves again.
    root->SetLocalPosition({3, 0, 0});
    EXPECT_FLOAT_EQ(mid->position().x, 3);
    root->SetLocalPosition({4, 0, 0});
    mid->SetLocalPosition({0, 2, 0});
    // The sum of the chain: root (4, 0), mid (0, 2) and leaf (0, 1) give (4, 3).
    EXPECT_FLOAT_EQ(leaf->position().x, 4);
    EXPECT_FLOAT_EQ(leaf->position().y, 3);
    // Moved twice in a frame, nothing asked: the leaf's collider stands where it ends.
    root->SetLocalPosition({5, 0, 0});
    root->SetLocalPosition({6, 0, 0});
    Frames(1);
    // The collider has a radius of 0.2, so a hit at x = 6 and none at x = 5 shows that it stands
    // at the last place and not at the one passed through.
    EXPECT_EQ(engine.HitTest({6, 3}), leaf);
    EXPECT_EQ(engine.HitTest({5, 3}), nullptr);
    // A hidden leaf misses a move; shown again, it stands where its parents put it.
    leaf->SetActive(false);
    root->SetLocalPosition({7, 0, 0});
    leaf->SetActive(true);
    root->SetLocalPosition({8, 0, 0});
    Frames(1);
    EXPECT_EQ(engine.HitTest({8, 3}), leaf);
    EXPECT_EQ(engine.HitTest({7, 3}), nullptr);
    // Switching the root off and on again leaves a hidden child's transform as it was, and the
    // next move still reaches it.
    mid->SetActive(false);
    // A hidden object's position can still be asked for, and hiding its parent doesn't change it.
    EXPECT_FLOAT_EQ(leaf->position().x, 8);
    root->SetActive(false);
    root->SetActive(true);
    root->SetLocalPosition({9, 0, 0});
    EXPECT_FLOAT_EQ(leaf->position().x, 9);
}

struct RotatedCase {
    const char* name;
    float degrees;
    // For the quarter turn, the offset (1, 0.5) is scaled to (2, 0.5), turned to (-0.5, 2) and
    // added to (2, 3), which gives (1.5, 5). Turning before scaling would give (1, 4) instead, so
    // the case catches a wrong order.
    Vec3 childWorld;  // of a child at local (1, 0.5) under a parent at (2, 3) scaled (2, 1)
};
void PrintTo(const RotatedCase& c, std::ostream* os) {
    *os << c.name;
}

// The base is already a test fixture, so only the parameter interface is added here; TestWithParam
// would bring in a second Test base.
class RotatedParent : public EngineTest, public ::testing::WithParamInterface<RotatedCase> {};

// The parent scales the child's offset first, then turns it about z.
TEST_P(RotatedParent, PutsTheChildWhereItsTransformSays) {
    const RotatedCase& c = GetParam();
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    Build([&](Engine& e) {
        parent = &e.CreateObject("p");
        child = &e.CreateObject("c", parent);
    });
    parent->SetLocalPosition({2, 3, 0});
    parent->SetLocalScale({2, 1, 1});
    parent->SetLocalRotation(c.degrees);
    child->SetLocalPosition({1, 0.5f, 0});
    EXPECT_NEAR(child->position().x, c.childWorld.x, 1e-5f);
    EXPECT_NEAR(child->position().y, c.childWorld.y, 1e-5f);
    // The child has no turn of its own, so its world rotation is the parent's.
    EXPECT_NEAR(child->rotation(), c.degrees, 1e-4f);
    // A point of the parent's own frame (a collider's offset) lands on the same place.
    const Vec3 point = parent->TransformPoint({1, 0.5f, 0});
    EXPECT_NEAR(point.x, c.childWorld.x, 1e-5f);
    EXPECT_NEAR(point.y, c.childWorld.y, 1e-5f);
    // Placing it in the world again finds the same local offset.
    child->SetPosition(child->position());
    // The round trip through SetPosition undoes the turn and the scale, so it checks the inverse
    // against the forward path above.
    EXPECT_NEAR(child->localPosition().x, 1, 1e-5f);
    EXPECT_NEAR(child->localPosition().y, 0.5f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Turns, RotatedParent,
                         ::testing::Values(RotatedCase{"Unturned", 0, {4, 3.5f, 0}},
                                           RotatedCase{"Quarter", 90, {1.5f, 5, 0}},
                                           RotatedCase{"Half", 180, {0, 2.5f, 0}},
                                           RotatedCase{"QuarterBack", -90, {2.5f, 1, 0}}),
                         [](const ::testing::TestParamInfo<RotatedCase>& info) {
                             return std::string(info.param.name);
                         });

// A child switched on under a hidden parent is active itself but not in the hierarchy: it wakes,
// updates and draws only once the parent shows (the run's coin bag stays off screen mid-run).
TEST_F(EngineTest, AChildSwitchedOnUnderAHiddenParentStaysHiddenUntilTheParentShows) {
    GameObject* parent = nullptr;
    GameObject* child = nullptr;
    Build([&](Engine& e) {
        parent = &e.CreateObject("p");
        child = &e.CreateObject("c", parent);
        child->Add<Recorder>(journal, "c");
        // Both are switched off during the build, so nothing wakes with the scene.
        child->SetActive(false);
        parent->SetActive(false);
    });
    child->SetActive(true);
    Frames(2);
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(journal.lines.empty());
    parent->SetActive(true);
    // The parent's switch reaches the child at once, before any frame runs.
    EXPECT_TRUE(child->activeInHierarchy());
    Frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"c.Awake", "c.Start", "c.Update"}));
    // Hidden again with its parent, it keeps its own flag for the next showing.
    parent->SetActive(false);
    Frames(1);
    EXPECT_TRUE(child->activeSelf());
    // Still the three lines from before: the frame with the parent hidden added no Update.
    EXPECT_EQ(journal.lines.size(), 3u);
}

// Moved under a hidden parent, a shown object hides with it; moved out again, it shows.
TEST_F(EngineTest, AnObjectMovedUnderAHiddenParentHidesWithIt) {
    GameObject* hidden = nullptr;
    GameObject* mover = nullptr;
    Build([&](Engine& e) {
        hidden = &e.CreateObject("hidden");
        mover = &e.CreateObject("mover");
        mover->Add<Recorder>(journal, "m");
        hidden->SetActive(false);
    });
    Frames(1);
    mover->SetParent(hidden);
    // A move under another parent changes only whether the object counts as active in the
    // hierarchy; its own flag stays as it was.
    EXPECT_TRUE(mover->activeSelf());
    EXPECT_FALSE(mover->activeInHierarchy());
    journal.lines.clear();
    Frames(2);
    EXPECT_TRUE(journal.lines.empty()) << "a hidden object updated";
    mover->SetParent(nullptr);
    EXPECT_TRUE(mover->activeInHierarchy());
    Frames(1);
    // Only an Update: Awake and Start ran in the first build and frame, and coming out from under
    // the hidden parent doesn't repeat them.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"m.Update"}));
}

// ---- physics ----

TEST_F(EngineTest, TriggerEnterReachesBothObjectsAfterTheStep) {
    GameObject* mover = nullptr;
    Build([&](Engine& e) {
        mover = &e.CreateObject("mover");
        mover->Add<Recorder>(journal, "m");
        Collider::Box(*mover, {.size = {1, 1}, .moving = true});
        mover->SetLocalPosition({-5, 0, 0});
        GameObject& still = e.CreateObject("still");
        still.Add<Recorder>(journal, "s");
        Collider::Circle(still, {.radius = 0.5f});
    });
    Frames(2);
    journal.lines.clear();
    // The box now spans x from -0.3 to 0.7 and overlaps the circle of radius 0.5 at the origin.
    mover->SetLocalPosition({0.2f, 0, 0});
    Frames(1);
    // Both Updates come before either Enter, since contacts are handed out only after the physics
    // step. Each side is told of the other by name.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"m.Update", "s.Update", "m.Enter:still", "s.Enter:mover"}));
    journal.lines.clear();
    Frames(1);  // staying inside is not a new contact
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"m.Update", "s.Update"}));
}

// A moving collider that stands still sleeps through the steps; whatever comes to it is still
// a contact, on the step it comes.
struct ArrivalCase {
    const char* name;
    // Brings "other" (built away from the standing collider, switched off when `hidden`) onto it.
    void (*arrive)(GameObject& other);
    bool moving, hidden;
};
void PrintTo(const ArrivalCase& c, std::ostream* os) {
    *os << c.name;
}

class ArrivalAtAStandingCollider : public EngineTest,
                                   public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ArrivalAtAStandingCollider, IsAContactOnTheStepItComes) {
    const ArrivalCase& c = GetParam();
    GameObject* other = nullptr;
    Build([&](Engine& e) {
        GameObject& standing = e.CreateObject("standing");
        standing.Add<Recorder>(journal, "s");
        Collider::Box(standing, {.size = {1, 1}, .moving = true});
        other = &e.CreateObject("other");
        // A hidden one is built in its final place and only has to be switched on; a shown one
        // starts 6 units off and has to be moved.
        other->SetLocalPosition({c.hidden ? 0.0f : 6.0f, 0, 0});
        Collider::Box(*other, {.size = {0.5f, 0.5f}, .moving = c.moving});
        if (c.hidden) other->SetActive(false);
    });
    // The standing collider is left untouched for 30 frames, half a second, before anything comes
    // to it.
    Frames(30);
    journal.lines.clear();
    c.arrive(*other);
    Frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"s.Update", "s.Enter:other"}));
    journal.lines.clear();
    Frames(5);  // staying is no new contact, also when neither moves
    // Counts only the Enters, since these five frames also write Updates.
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "s.Enter:other"), 0);
    // Out and back in again.
    other->SetLocalPosition({6, 0, 0});
    // This frame lets a step see the two apart. Without it, a moving collider would only have
    // moved inside the other, which is no new contact.
    Frames(1);
    other->SetLocalPosition({0.2f, 0, 0});
    journal.lines.clear();
    Frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"s.Update", "s.Enter:other"}));
}

// The cases pair a static and a moving newcomer with the two ways of arriving. At x = 0.3 the
// small box spans 0.05 to 0.55, and the standing one ends at 0.5, so they clearly overlap.
INSTANTIATE_TEST_SUITE_P(
    Ways, ArrivalAtAStandingCollider,
    ::testing::Values(ArrivalCase{"StaticSwitchedOnUnderIt",
                                  [](GameObject& o) { o.SetActive(true); }, false, true},
                      ArrivalCase{"StaticMovedOntoIt",
                                  [](GameObject& o) {
                                      o.SetLocalPosition({0.3f, 0, 0});
                                  },
                                  false, false},
                      ArrivalCase{"MovingSwitchedOnUnderIt",
                                  [](GameObject& o) { o.SetActive(true); }, true, true},
                      ArrivalCase{"MovingCameToIt",
                                  [](GameObject& o) {
                                      o.SetLocalPosition({0.3f, 0, 0});
                                  },
                                  true, false}),
    [](const ::testing::TestParamInfo<ArrivalCase>& info) { return std::string(info.param.name); });

// What becomes a contact once a step has put two colliders where they are: overlapping,
// skins included (Box2D gives boxes a skin of 0.01), and only when they did not overlap before.
struct PlacementCase {
    const char* name;
    Collider::Shape otherShape;
    bool otherMoving;
    // The mover's x after standing apart; then, when `then` is set, its x in the next step.
    float at, then;
    // Counted over both steps, so a case that moves on while inside expects 1 and not 2.
    int enters;  // the mover's enters over both steps
    // Where the mover stands in y, and its turn (degrees) once it comes.
    float y = 0, turn = 0;
};
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class PlacedColliders : public EngineTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacedColliders, AreAContactOnlyWhenTheyComeToOverlap) {
    const PlacementCase& c = GetParam();
    GameObject* mover = nullptr;
    Build([&](Engine& e) {
        mover = &e.CreateObject("mover");
        mover->Add<Recorder>(journal, "m");
        Collider::Box(*mover, {.size = {1, 1}, .moving = true});
        // Far to the left of the other collider, so the first two frames settle with no contact
        // and whatever is counted comes from the placement.
        mover->SetLocalPosition({-6, 0, 0});
        GameObject& other = e.CreateObject("other");
        // A unit box or a circle of diameter 1, its left edge at x = 0.5 (the mover's right
        // edge is at its x + 0.5).
        ColliderDef def{.moving = c.otherMoving};
        other.SetLocalPosition({1, 0, 0});
        if (c.otherShape == Collider::Shape::Box)
            Collider::Box(other, def);
        else
            Collider::Circle(other, def);
    });
    Frames(2);
    journal.lines.clear();
    mover->SetLocalPosition({c.at, c.y, 0});
    // Turned by 45 degrees, the mover's nearest side faces the other's corner at (0.5, 0.5), half
    // a unit from the mover's centre. From (0.2, 0.8) the corner is 0.42 away and so inside; from
    // (0.05, 0.95) it is 0.64 away, a gap of 0.14 that the skins can't close.
    mover->SetLocalRotation(c.turn);
    Frames(1);
    // A second place of 0 means no second step, so no case can ask for x = 0 there.
    if (c.then != 0) {
        mover->SetLocalPosition({c.then, c.y, 0});
        Frames(1);
    }
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "m.Enter:other"), c.enters);
}

// The gap is 0.5 minus the mover's right edge. At x = -0.015 that edge is at 0.485, and the gap of
// 0.015 is under the 0.02 of two box skins; at -0.03 the gap is over it. Against a circle only the
// box's skin of 0.01 counts, so 0.006 is a contact and 0.02 is not. The cases above the other box
// repeat this in y, where the centres are 1 apart when the edges meet.
INSTANTIATE_TEST_SUITE_P(
    Placements, PlacedColliders,
    ::testing::Values(
        PlacementCase{"BoxesWithinTheirSkins", Collider::Shape::Box, false, -0.015f, 0, 1},
        PlacementCase{"BoxesBeyondTheirSkins", Collider::Shape::Box, false, -0.03f, 0, 0},
        PlacementCase{"BoxesFarApart", Collider::Shape::Box, false, -0.1f, 0, 0},
        PlacementCase{"BoxAndCircleWithinTheBoxSkin", Collider::Shape::Circle, false, -0.006f, 0,
                      1},
        PlacementCase{"BoxAndCircleBeyondIt", Collider::Shape::Circle, false, -0.02f, 0, 0},
        PlacementCase{"TwoMovingWithinTheirSkins", Collider::Shape::Box, true, -0.015f, 0, 1},
        PlacementCase{"TwoMovingBeyondTheirSkins", Collider::Shape::Box, true, -0.03f, 0, 0},
        PlacementCase{"StillInsideAfterMovingInside", Collider::Shape::Box, false, 0.2f, 0.6f, 1},
        PlacementCase{"MovingOnInsideAMovingOne", Collider::Shape::Box, true, 0.2f, 0.6f, 1},
        PlacementCase{"InFromBeyondTheSkins", Collider::Shape::Box, true, -0.03f, 0.2f, 1},
        // Its box deep in the other's, its turned edge clear of the other's corner.
        PlacementCase{"TurnedBesideACorner", Collider::Shape::Box, false, 0.05f, 0, 0, 0.95f, 45},
        PlacementCase{"TurnedOverACorner", Collider::Shape::Box, false, 0.2f, 0, 1, 0.8f, 45},
        PlacementCase{"AboveWithinTheirSkins", Collider::Shape::Box, false, 1, 0, 1, 1.015f},
        PlacementCase{"AboveBeyondTheirSkins", Collider::Shape::Box, false, 1, 0, 0, 1.03f}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
        return std::string(info.param.name);
    });

// Standing colliders are found wherever they stand and however tall they are, also after one
// beside them in the same stretch of height was taken out.
struct StandingCase {
    const char* name;
    Vec2 size, at;
};
void PrintTo(const StandingCase& c, std::ostream* os) {
    *os << c.name;
}

class StandingColliders : public EngineTest, public ::testing::WithParamInterface<StandingCase> {};

TEST_P(StandingColliders, AreMetAndHitWhereverTheyStand) {
    const StandingCase& c = GetParam();
    GameObject* mover = nullptr;
    GameObject* post = nullptr;
    GameObject* gone = nullptr;
    GameObject* kept = nullptr;
    Build([&](Engine& e) {
        mover = &e.CreateObject("mover");
        mover->Add<Recorder>(journal, "m");
        Collider::Box(*mover, {.size = {1, 1}, .moving = true});
        // Fifty units to the side but at the same height, so the mover touches none of the three
        // posts while the scene settles.
        mover->SetLocalPosition({c.at.x - 50, c.at.y, 0});
        gone = &e.CreateObject("gone");
        // The three posts stand 3 apart at one height and are 1 wide, so they share a stretch of
        // height without touching. The one to be removed was added first.
        gone->SetLocalPosition({c.at.x + 3, c.at.y, 0});
        Collider::Box(*gone, {.size = c.size});
        post = &e.CreateObject("post");
        post->SetLocalPosition({c.at.x, c.at.y, 0});
        Collider::Box(*post, {.size = c.size});
        kept = &e.CreateObject("kept");
        kept->SetLocalPosition({c.at.x + 6, c.at.y, 0});
        Collider::Box(*kept, {.size = c.size});
    });
    Frames(2);
    // Removed before any of the checks, so they show that its neighbours survived the removal.
    gone->SetActive(false);
    journal.lines.clear();
    // Onto the post's top edge, within the boxes' skins.
    mover->SetLocalPosition({c.at.x, c.at.y + c.size.y / 2 + 0.495f, 0});
    Frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"m.Update", "m.Enter:post"}));
    // A quarter of the height below the post's centre, and so clear of the mover on its top edge.
    EXPECT_EQ(engine.HitTest({c.at.x, c.at.y - c.size.y / 4}), post);
    EXPECT_EQ(engine.HitTest({c.at.x + 6, c.at.y}), kept);
    EXPECT_EQ(engine.HitTest({c.at.x + 3, c.at.y}), nullptr);
    // A second removal, checked without a frame in between: the collider is gone from hit tests at
    // once, and the post is still found.
    kept->SetActive(false);
    EXPECT_EQ(engine.HitTest({c.at.x + 6, c.at.y}), nullptr);
    EXPECT_EQ(engine.HitTest({c.at.x, c.at.y - c.size.y / 4}), post);
}

// The places cover heights below zero and far from it, and posts from 0.5 to 9 high. The tall one
// spans y from -1.5 to 7.5.
INSTANTIATE_TEST_SUITE_P(Places, StandingColliders,
                         ::testing::Values(StandingCase{"Small", {1, 0.5f}, {0, 0}},
                                           StandingCase{
                                               "AcrossABoundOfHeight", {1, 0.5f}, {0, 1.0f}},
                                           StandingCase{"FarBelow", {1, 0.5f}, {2, -37.25f}},
                                           StandingCase{"HighUp", {1, 0.5f}, {-4, 12345.5f}},
                                           StandingCase{"Tall", {1, 9}, {0, 3}},
                                           StandingCase{"JustShortOfTall", {1, 1.7f}, {0, -0.6f}}),
                         [](const ::testing::TestParamInfo<StandingCase>& info) {
                             return std::string(info.param.name);
                         });

// Two moving colliders that both move onto each other in one step are one contact, and one
// that is switched off or re-placed while inside another is a new contact when it is back.
TEST_F(EngineTest, ContactsOfMovingCollidersBeginOnceEachTimeTheyMeet) {
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    GameObject* post = nullptr;
    Build([&](Engine& e) {
        a = &e.CreateObject("a");
        a->Add<Recorder>(journal, "a");
        Collider::Box(*a, {.size = {1, 1}, .moving = true});
        a->SetLocalPosition({-5, 0, 0});
        b = &e.CreateObject("b");
        b->Add<Recorder>(journal, "b");
        Collider::Box(*b, {.size = {1, 1}, .moving = true});
        b->SetLocalPosition({5, 0, 0});
        post = &e.CreateObject("post");
        post->SetLocalPosition({0, 20, 0});
        Collider::Box(*post, {.size = {1, 1}});
    });
    Frames(2);
    // Counts the Enter lines and empties the journal, so a call covers only the frames since it
    // was last emptied. The bare call below throws away what the first frames wrote.
    auto enters = [&] {
        int n = 0;
        for (const std::string& line : journal.lines) n += line.find(".Enter:") != line.npos;
        journal.lines.clear();
        return n;
    };
    enters();
    a->SetLocalPosition({-0.2f, 0, 0});
    b->SetLocalPosition({0.2f, 0, 0});
    Frames(1);
    EXPECT_EQ(enters(), 2) << "a.Enter:b and b.Enter:a once each";
    // Both keep moving but stay overlapped, so neither side may report the other again.
    a->SetLocalPosition({-0.1f, 0, 0});
    b->SetLocalPosition({0.1f, 0, 0});
    Frames(3);
    EXPECT_EQ(enters(), 0) << "moving on inside each other";
    b->SetActive(false);
    // The step with b switched off ends the contact, which makes the return a new one.
    Frames(1);
    b->SetActive(true);
    Frames(1);
    EXPECT_EQ(enters(), 2) << "b switched back on inside a";
    // A static one re-placed within a moving one that stands still: a new fixture, a new contact.
    post->SetLocalPosition({0, 0.3f, 0});
    Frames(1);
    // Two Enters, one for each moving box, and none between a and b, who were already touching.
    // The post has no Recorder, so its own side writes nothing.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"a.Update", "b.Update", "a.Enter:post", "b.Enter:post"}));
    journal.lines.clear();
    // Moving a static collider while it is inside others counts as a new contact each time, unlike
    // a moving one that only moves on inside.
    post->SetLocalPosition({0, 0.2f, 0});
    Frames(1);
    EXPECT_EQ(enters(), 2) << "the post re-placed inside both";
    // Gone while touching: the others forget it and meet again what they meet.
    engine.Destroy(*b);
    Frames(1);
    // The move keeps a inside the post, which it already touches, and b is gone, so no Enter is
    // due.
    a->SetLocalPosition({0.1f, 0.1f, 0});
    Frames(1);
    EXPECT_EQ(enters(), 0);
    // The post covers this point too, at the same depth; a wins because its collider is older.
    EXPECT_EQ(engine.HitTest({0.3f, 0.1f}), a);
}

// Two colliders are a contact only when each meets the other's layer.
struct LayerCase {
    const char* name;
    // The first number is the layer the collider is on, the second a mask of the layers it meets.
    // {2, 4} and {4, 2} find each other; with {2, 4} and {4, 4} only the first would meet the
    // second, so there is no contact.
    ColliderLayers mover, other;
    bool otherMoving, meet;
};
void PrintTo(const LayerCase& c, std::ostream* os) {
    *os << c.name;
}

class CollidersThatMeet : public EngineTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(CollidersThatMeet, AreTheOnlyContacts) {
    const LayerCase& c = GetParam();
    GameObject* mover = nullptr;
    Build([&](Engine& e) {
        mover = &e.CreateObject("mover");
        mover->Add<Recorder>(journal, "m");
        Collider::Box(*mover, {.size = {1, 1}, .moving = true, .layers = c.mover});
        mover->SetLocalPosition({-6, 0, 0});
        GameObject& other = e.CreateObject("other");
        other.Add<Recorder>(journal, "o");
        Collider::Box(other, {.size = {1, 1}, .moving = c.otherMoving, .layers = c.other});
    });
    Frames(2);
    journal.lines.clear();
    // Places the two boxes so that they overlap in every case, which leaves the layers alone to
    // decide.
    mover->SetLocalPosition({0.2f, 0, 0});
    Frames(1);
    const std::vector<std::string> met{"m.Update", "o.Update", "m.Enter:other", "o.Enter:mover"};
    const std::vector<std::string> apart{"m.Update", "o.Update"};
    // Both lists hold the Updates, so a pair kept apart is also shown to be running and not merely
    // switched off.
    EXPECT_EQ(journal.lines, c.meet ? met : apart);
}

// In AmongOthers the masks hold more than the one layer needed: 0xFFFF includes 8, and 2 | 16
// includes 2. The two one-sided cases show that it makes no difference which collider does the
// refusing.
INSTANTIATE_TEST_SUITE_P(
    Layers, CollidersThatMeet,
    ::testing::Values(LayerCase{"ByDefault", {}, {}, false, true},
                      LayerCase{"EachMeetingTheOther", {2, 4}, {4, 2}, false, true},
                      LayerCase{"AmongOthers", {2, 0xFFFF}, {8, 2 | 16}, true, true},
                      LayerCase{"NeitherMeetingTheOther", {2, 2}, {4, 4}, false, false},
                      LayerCase{"OnlyTheMoverMeetingTheStill", {2, 4}, {4, 4}, false, false},
                      LayerCase{"OnlyTheStillMeetingTheMover", {2, 2}, {4, 2}, false, false},
                      LayerCase{"TwoMovingOnesApart", {2, 4}, {4, 4}, true, false}),
    [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

TEST_F(EngineTest, StaticCollidersAreNoBodiesAndInactiveObjectsHoldNothing) {
    std::vector<GameObject*> coins;
    Build([&](Engine& e) {
        for (int i = 0; i < 50; ++i) {
            GameObject& coin = e.CreateObject("coin");
            coin.SetLocalPosition({0, float(i), 0});
            Collider::Circle(coin, {.radius = 0.2f});
            coins.push_back(&coin);
        }
        Collider::Box(e.CreateObject("player"), {.size = {1, 1}, .moving = true});
    });
    // Read straight after the build, with no frame run, so bodies and static colliders exist as
    // soon as the scene is loaded.
    EXPECT_EQ(engine.physicsBodyCount(), 1u);  // the moving one
    EXPECT_EQ(engine.staticColliderCount(), 50u);
    for (GameObject* c : coins) c->SetActive(false);
    // Switching the coins off takes their colliders out at once, again without a frame.
    EXPECT_EQ(engine.staticColliderCount(), 0u);
}

TEST_F(EngineTest, StaticColliderFollowsItsObjectWhenMoved) {
    GameObject* coin = nullptr;
    Build([&](Engine& e) {
        coin = &e.CreateObject("coin");
        Collider::Circle(*coin, {.radius = 0.2f});
    });
    coin->SetLocalPosition({3, 4, 0});
    // The frame gives the static collider its chance to be put where its object now is; the second
    // hit test shows that nothing is left at the old place.
    Frames(1);
    EXPECT_EQ(engine.HitTest({3, 4}), coin);
    EXPECT_EQ(engine.HitTest({0, 0}), nullptr);
}

TEST_F(EngineTest, HitTestPicksTheObjectNearestTheCameraAndTapsReachIt) {
    Build([&](Engine& e) {
        GameObject& cam = e.CreateObject("camera");
        // The camera stands at z = -10, so of the boxes at 0.2, 0.5 and 0.9 the one with the
        // smallest z is nearest.
        cam.SetLocalPosition({0, 0, -10});
        cam.Add<Camera>(5.0f);
        // The nearest is made second, so picking the first or the last one created would fail.
        const std::pair<float, const char*> layers[] = {
            {0.5f, "mid"}, {0.2f, "near"}, {0.9f, "far"}};
        for (auto [z, name] : layers) {
            GameObject& o = e.CreateObject(name);
            o.SetLocalPosition({0, 0, z});
            o.Add<Recorder>(journal, o.name);
            Collider::Box(o, {.size = {2, 2}});
        }
    });
    EXPECT_EQ(engine.HitTest({0.1f, 0.1f})->name, "near");
    Frames(1);
    journal.lines.clear();
    Frames(1, true, {270, 480});
    // The tap is delivered before the frame's Updates, so it is the first line after the clear.
    EXPECT_EQ(journal.lines.front(), "near.Tap");
}

TEST_F(EngineTest, HitTestAtEqualDepthPicksTheOlderCollider) {
    Build([&](Engine& e) {
        // The older one is moving, so it sits in a different part of Box2D's tree.
        for (const char* name : {"older", "newer", "newest"}) {
            GameObject& o = e.CreateObject(name);
            // Only "older" begins with an o, so it alone is a moving collider.
            Collider::Box(o, {.size = {2, 2}, .moving = name[0] == 'o'});
        }
    });
    Frames(1);
    // No camera is set and all three are at z = 0, so the depth can't decide and the order of
    // creation does.
    EXPECT_EQ(engine.HitTest({0.1f, 0.1f})->name, "older");
}

TEST_F(EngineTest, ButtonClickCallsItsOperationAndTheTapIsSeenByEveryone) {
    int clicks = 0;
    Build([&](Engine& e) {
        GameObject& ui = e.CreateUiRoot("canvas");
        GameObject& b = e.CreateObject("restart", &ui);
        b.SetLocalPosition({100, 100, 0});
        b.Add<Button>("Restart", Vec2{80, 40}, [&] { ++clicks; });
    });
    ASSERT_EQ(engine.ShownButtons().size(), 1u);
    // The first tap is 10 off the button's position on each axis, within half of its 80 by 40
    // size; the second is 200 off and hits nothing.
    Frames(1, true, {110, 90});
    Frames(1, true, {300, 300});
    EXPECT_EQ(clicks, 1);
    // The last frame's tap missed the button and is still reported, so a tap is visible in the
    // input whether or not a button took it.
    EXPECT_TRUE(engine.input().tapBegan);
}

// Switches another object off when its own object is touched.
class SwitchOffOnEnter : public Behaviour {
  public:
    SwitchOffOnEnter(Journal& journal, GameObject*& target) : journal(journal), target(target) {}
    void OnTriggerEnter(GameObject& other) override {
        journal.Add(gameObject().name + ".Enter:" + other.name);
        target->SetActive(false);
    }
    Journal& journal;
    // A reference to the pointer, not a copy of it: the target is created after this behaviour, so
    // the pointer is still null when the behaviour is made and is filled in later.
    GameObject*& target;
};

TEST_F(EngineTest, AContactWhoseObjectAnEarlierHandlerSwitchedOffIsNotDelivered) {
    GameObject* mover = nullptr;
    GameObject* second = nullptr;
    Build([&](Engine& e) {
        mover = &e.CreateObject("mover");
        mover->Add<Recorder>(journal, "m");
        Collider::Box(*mover, {.size = {1, 1}, .moving = true});
        mover->SetLocalPosition({-9, 0, 0});
        GameObject& first = e.CreateObject("first");
        first.Add<SwitchOffOnEnter>(journal, second);
        Collider::Circle(first, {.radius = 0.3f});
        // Made after "first" because contacts arrive in creation order. The other way round, its
        // contact would be delivered before the switch-off.
        second = &e.CreateObject("second");
        second->Add<Recorder>(journal, "s");
        Collider::Circle(*second, {.radius = 0.3f});
    });
    Frames(1);
    journal.lines.clear();
    // Both are touched in the same step; the first switches the second off.
    mover->SetLocalPosition({0, 0, 0});
    Frames(1);
    // Missing are both sides of the second contact, m.Enter:second and s.Enter:mover. One object
    // being switched off is enough to drop the contact for the mover as well.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"m.Update", "s.Update", "m.Enter:first",
                                                       "first.Enter:mover"}));
    EXPECT_FALSE(second->activeInHierarchy());
}

TEST_F(EngineTest, ContactsOfOneStepArriveInTheCreationOrderOfTheColliders) {
    GameObject* mover = nullptr;
    Build([&](Engine& e) {
        // Made far apart from their creation order in space, and the mover last.
        for (const char* name : {"c1", "c2", "c3", "c4", "c5"}) {
            GameObject& coin = e.CreateObject(name);
            // The digit sets the place: c1 is at x = 0.2, c3 at 0 and c5 at -0.2, so creation
            // order runs from right to left. All five lie inside the mover's box once it stands at
            // the origin.
            coin.SetLocalPosition({(name[1] - '3') * -0.1f, 0, 0});
            Collider::Circle(coin, {.radius = 0.3f});
        }
        mover = &e.CreateObject("mover");
        mover->Add<Recorder>(journal, "m");
        Collider::Box(*mover, {.size = {1, 1}, .moving = true});
        mover->SetLocalPosition({-9, 0, 0});
    });
    Frames(1);
    journal.lines.clear();
    mover->SetLocalPosition({0, 0, 0});
    Frames(1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"m.Update", "m.Enter:c1", "m.Enter:c2",
                                                       "m.Enter:c3", "m.Enter:c4", "m.Enter:c5"}));
}

// Switches its sibling off when it wakes.
class HideSiblingOnAwake : public Behaviour {
  public:
    explicit HideSiblingOnAwake(Journal& journal) : journal(journal) {}
    void Awake() override {
        journal.Add("hider.Awake");
        // Takes the second child of the parent, so this behaviour must sit on the first child and
        // the object to be hidden must be created right after it.
        gameObject().parent()->child(1)->SetActive(false);
    }
    Journal& journal;
};

// The ways in which a whole tree can wake at once; the same rule is checked for each of them.
enum class Activation { SceneLoad, SetActive, Instantiate };

class AwakeOrder : public EngineTest, public ::testing::WithParamInterface<Activation> {};

TEST_P(AwakeOrder, AnObjectAnEarlierAwakeSwitchedOffDoesNotWake) {
    const Activation how = GetParam();
    GameObject* root = nullptr;
    // The order matters: "hider" becomes child 0 and wakes first, "hidden" becomes child 1, which
    // the hider looks up by number.
    auto fill = [&](GameObject& r) {
        engine.CreateObject("hider", &r).Add<HideSiblingOnAwake>(journal);
        engine.CreateObject("hidden", &r).Add<Recorder>(journal, "hidden");
    };
    Template prefab{"tree", fill};
    Build([&](Engine& e) {
        // For Instantiate the scene stays empty, and the tree is made from the template after the
        // build.
        if (how == Activation::Instantiate) return;
        root = &e.CreateObject("tree");
        fill(*root);
        // Switched off before the build ends, so the tree wakes in the SetActive call below and
        // not with the scene.
        if (how == Activation::SetActive) root->SetActive(false);
    });
    if (how == Activation::SetActive) root->SetActive(true);
    if (how == Activation::Instantiate) root = &engine.Instantiate(prefab, {});
    // By now the tree has woken in all three ways with no frame run, and the hidden one was
    // skipped although it was active when the waking began.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"hider.Awake"}));
    GameObject* hidden = root->child(1);
    EXPECT_FALSE(hidden->activeInHierarchy());
    Frames(1);
    // A frame has passed, and it must not have brought the skipped behaviour to life either.
    EXPECT_FALSE(hidden->Get<Recorder>()->IsLive());
    // It wakes when it is switched on for real.
    hidden->SetActive(true);
    Frames(1);
    // Being skipped didn't use up its Awake: the full series of Awake, Start and Update follows
    // once it is switched on.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"hider.Awake", "hidden.Awake",
                                                       "hidden.Start", "hidden.Update"}));
}

INSTANTIATE_TEST_SUITE_P(Activations, AwakeOrder,
                         ::testing::Values(Activation::SceneLoad, Activation::SetActive,
                                           Activation::Instantiate),
                         [](const ::testing::TestParamInfo<Activation>& info) {
                             switch (info.param) {
                                 case Activation::SceneLoad:
                                     return std::string("SceneLoad");
                                 case Activation::SetActive:
                                     return std::string("SetActive");
                                 case Activation::Instantiate:
                                     return std::string("Instantiate");
                             }
                             // An enum can hold values outside its list, so the switch alone
                             // doesn't return on every path.
                             return std::string();
                         });

// ---- mistakes that abort at once, in every build type ----

class CallsFromUpdate : public Behaviour {
  public:
    // Takes the forbidden call as a function, so that one behaviour can make any of them from
    // Update, in the middle of a frame.
    explicit CallsFromUpdate(std::function<void(Engine&)> call) : call(std::move(call)) {}
    void Update() override { call(engine()); }
    std::function<void(Engine&)> call;
};

using EngineDeathTest = EngineTest;

TEST_F(EngineDeathTest, LoadSceneNowOrFrameInsideAFrameAborts) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The text is matched against what the dying process writes to stderr, so it has to follow the
    // engine's own message.
    const std::pair<const char*, std::function<void(Engine&)>> calls[] = {
        {"LoadSceneNow called from inside a frame", [](Engine& e) { e.LoadSceneNow(0); }},
        {"Frame called from inside a frame", [](Engine& e) { e.Frame(kStep, {}); }},
    };
    // Not a structured binding: clang before 16 captures none in a lambda.
    for (const auto& entry : calls) {
        const std::function<void(Engine&)>& call = entry.second;
        Build([&](Engine& e) { e.CreateObject("caller").Add<CallsFromUpdate>(call); });
        // The frame runs and aborts in a child process. The engine of this process never enters
        // it, so the next round can build again.
        EXPECT_DEATH(Frames(1), entry.first);
    }
}

TEST_F(EngineDeathTest, LoadSceneNowInsideASceneBuildAborts) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    engine.RegisterScene(1, "nested", [](Engine& e) { e.LoadSceneNow(0); });
    // Scene 0 is registered so that the inner load names a scene that exists; otherwise the abort
    // could come from the unknown index instead of the nesting.
    engine.RegisterScene(0, "plain", [](Engine&) {});
    EXPECT_DEATH(engine.LoadSceneNow(1), "LoadSceneNow called from inside a frame or a scene");
}

TEST_F(EngineDeathTest, AnUnregisteredSceneAborts) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(engine.LoadSceneNow(5), "no scene registered at this index");
}

}  // namespace
}  // namespace core
