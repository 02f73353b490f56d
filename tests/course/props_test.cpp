/*
 * Checks the course's small behaviours: the clean-up area that switches off or resets what falls
 * behind the view, the plant, the spinning and rolling parts, and the prop that plays an animation
 * when touched. The tests share PropsScene, which loads a scene built by a lambda and then steps
 * the engine frame by frame. Contact rules are mostly tested by calling OnTriggerEnter directly,
 * while other tests move objects with colliders and let the engine find the contact. Objects are
 * created inside the lambda and kept through captured pointers, which are valid once Build
 * returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/animator.hpp"
#include "core/engine.hpp"
#include "core/physics.hpp"
#include "core/progress_store.hpp"
#include "core/render.hpp"
#include "course/disabler.hpp"
#include "course/ground_layout.hpp"
#include "course/moving_spike.hpp"
#include "course/plant.hpp"
#include "course/play_animation_on_trigger.hpp"
#include "course/player_rotate.hpp"
#include "course/roll.hpp"
#include "course/spin.hpp"
#include "course/tags.hpp"
#include "onboarding/delay_disable.hpp"
#include "run/player_controller.hpp"
#include "scenes/checkpoint_parts.hpp"
#include "scenes/hazard_parts.hpp"
#include "scenes/scene_kit.hpp"
#include "tests/run/run_fixture.hpp"

namespace course {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr core::Color kCrossed = core::colors::Yellow;  // a line the player has crossed

// Signed turn between two angles by the shorter way, so a wrap past 360 does not spoil a
// comparison. From 355 to 0 the raw difference is -355, and the remainder gives 5. It cannot tell
// apart turns of more than half a circle.
float Turned(float after, float before) {
    return std::remainder(after - before, 360.0f);
}

// Base for the tests here. The engine holds no scene until Build is called, so a test or a SetUp
// has to do that before it steps frames.
class PropsScene : public ::testing::Test {
  protected:
    // Loads the scene immediately, so the lambda has run by the time this returns. That is why
    // lambdas may capture a test's locals by reference and the test may use the filled pointers on
    // the next line.
    void Build(std::function<void(core::Engine&)> build) {
        engine.RegisterScene(0, "t", std::move(build));
        engine.LoadSceneNow(0);
    }
    // dt is the frame length before the clock's timeScale is considered; tests of the pace set
    // that scale separately.
    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine.Frame(dt, {});
    }
    // Makes a bare tagged object. It has no collider, so tests that depend on real contact add
    // one, and the others pass the object to a handler.
    core::GameObject& Player(core::Engine& e, core::Vec3 at = {}) {
        core::GameObject& p = e.CreateObject("player");
        p.tag = tags::kPlayer;
        p.SetLocalPosition(at);
        return p;
    }

    core::MemoryStore store;
    core::NullAudioBackend audio;
    // Declared after the store and the audio backend because it is constructed from both. Members
    // are built in declaration order and destroyed in reverse, so the two outlive the engine.
    core::Engine engine{store, audio, 1};
};

// ---- Disabler ----

enum class Layout { Normal, Closed, Bare };

// A ground in the layouts the clean-up area reads (course/ground_layout.hpp). The line shows,
// tinted as crossed.
core::GameObject& Ground(core::Engine& e, const std::string& tag, Layout layout,
                         core::GameObject** line) {
    static const scenes::CoursePictures kNoPictures;
    core::GameObject& root = e.CreateObject("ground");
    root.tag = tag;
    *line = nullptr;
    if (layout == Layout::Normal) {
        *line = &scenes::PerfectLine(scenes::Child(root, "perfectLines"), kNoPictures, 0);
    } else if (layout == Layout::Closed) {
        // The closed layout hangs its line under "top", beside two caps, instead of under
        // "perfectLines". This difference is what the mismatched tag cases rely on.
        core::GameObject& top = scenes::Child(root, "top");
        scenes::Child(top, "capLeft");
        scenes::Child(top, "capRight");
        *line = &scenes::PerfectLine(top, kNoPictures, 0);
    }
    // A Bare ground has no line, and the caller's pointer stays null. For the others, the line is
    // made active and tinted so that a reset is visible in both its active state and its colour.
    if (*line) {
        (*line)->SetActive(true);
        course::LineSpriteOf(**line)->color = kCrossed;
    }
    return root;
}

// One row of the contact table. switchedOff and lineReset are never both true here: a ground that
// keeps its line for reuse stays active itself, while a hill or the player is switched off whole.
struct TagCase {
    const char* tag;
    Layout layout;
    bool switchedOff;  // the object itself
    bool lineReset;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter. The empty tag gets
// a word of its own so that its case is not shown as blank.
void PrintTo(const TagCase& c, std::ostream* os) {
    *os << (c.tag[0] ? c.tag : "untagged");
}

// Uses WithParamInterface because PropsScene is already a Test; TestWithParam would bring in a
// second Test base.
class DisablerTagTest : public PropsScene, public ::testing::WithParamInterface<TagCase> {};

TEST_P(DisablerTagTest, ItsContactRuleForTheTag) {
    const TagCase c = GetParam();
    Disabler* disabler = nullptr;
    core::GameObject* other = nullptr;
    core::GameObject* line = nullptr;
    Build([&](core::Engine& e) {
        core::GameObject& area = e.CreateObject("disabler");
        disabler = &area.Add<Disabler>();
        disabler->perfectLineColor = scenes::kPerfectLineRest;
        other = &Ground(e, c.tag, c.layout, &line);
    });
    disabler->OnTriggerEnter(*other);
    EXPECT_EQ(other->activeSelf(), !c.switchedOff);
    // Bare layouts have no line to inspect, so for them the check on the object itself is the
    // whole test.
    if (!line) return;
    const core::Color tint = course::LineSpriteOf(*line)->color;
    EXPECT_EQ(line->activeSelf(), !c.lineReset);
    EXPECT_EQ(tint, c.lineReset ? scenes::kPerfectLineRest : kCrossed);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, DisablerTagTest,
    ::testing::Values(TagCase{tags::kNormalGround, Layout::Normal, false, true},
                      TagCase{tags::kClosedGround, Layout::Closed, false, true},
                      TagCase{tags::kHillGround, Layout::Bare, true, false},
                      TagCase{tags::kPlayer, Layout::Bare, true, false},
                      // The layouts are read by tag only, and a missing one is no fault.
                      TagCase{tags::kClosedGround, Layout::Normal, false, false},
                      TagCase{tags::kNormalGround, Layout::Bare, false, false},
                      TagCase{tags::kCoin, Layout::Normal, false, false},
                      TagCase{"", Layout::Bare, false, false}));

// The scene data's area under a climbing camera, over grounds carrying their footprints.
TEST_F(PropsScene, TheCleanUpAreaTidiesWhatThePassingViewLeavesBehind) {
    const scenes::GameData& data = run::fixture::SharedGameData();
    core::GameObject *camera = nullptr, *player = nullptr, *area = nullptr;
    core::GameObject *normal = nullptr, *closed = nullptr, *hill = nullptr;
    core::GameObject *normalLine = nullptr, *closedLine = nullptr, *none = nullptr;
    Build([&](core::Engine& e) {
        camera = &e.CreateObject("camera");
        camera->SetLocalPosition({0, 0, -10});
        player = &Player(e, {0, 30, 0});
        core::Collider::Box(*player,
                            {.size = {0.46f, 0.52f}, .offset = {0, -0.12f}, .moving = true});
        area = &scenes::CleanUpArea(*camera, data, player);
        normal = &Ground(e, tags::kNormalGround, Layout::Normal, &normalLine);
        closed = &Ground(e, tags::kClosedGround, Layout::Closed, &closedLine);
        hill = &Ground(e, tags::kHillGround, Layout::Bare, &none);
        float y = 2;
        for (core::GameObject* g : {normal, closed, hill}) {
            // The grounds stand at 2, 3.4 and 4.8, all above the area at the start, so the first
            // frame must leave them untouched.
            g->SetLocalPosition({0, y, 0});
            scenes::StepFootprint(*g);
            y += 1.4f;
        }
    });
    // The camera starts at y 0, so the area's height is simply its offset: half the view's height
    // plus the tuned gap, both downwards.
    EXPECT_FLOAT_EQ(area->position().y,
                    -data.tuning.orthographicSize - data.tuning.disablerBelowView);
    Frames(1);
    EXPECT_TRUE(normalLine->activeSelf()) << "nothing has passed yet";
    EXPECT_TRUE(hill->activeSelf());
    // The view climbs past the three steps, a little each frame.
    while (camera->position().y < 16) {
        // Climbs 64 steps of 0.25 to reach 16. Moving the camera carries the area along, and a
        // frame after each step lets the contacts be found.
        camera->SetPosition({0, camera->position().y + 0.25f, -10});
        Frames(1);
    }
    EXPECT_TRUE(normal->activeSelf());
    EXPECT_TRUE(closed->activeSelf());
    EXPECT_FALSE(hill->activeSelf());
    for (core::GameObject* line : {normalLine, closedLine}) {
        EXPECT_FALSE(line->activeSelf());
        EXPECT_EQ(course::LineSpriteOf(*line)->color, scenes::kPerfectLineRest);
    }
    EXPECT_TRUE(player->activeSelf()) << "still above the area";
    // The view leaps from 16 to 40 in one frame, past the player waiting at 30, who must be
    // switched off within that same frame.
    camera->SetPosition({0, 40, -10});
    Frames(1);
    EXPECT_FALSE(player->activeSelf());
}

// By 10,000 points the pace moves the view about 11 units a frame; no ground slips through.
TEST_F(PropsScene, TheCleanUpAreaMissesNoGroundWhenTheViewClimbsFast) {
    const scenes::GameData& data = run::fixture::SharedGameData();
    core::GameObject* camera = nullptr;
    std::vector<core::GameObject*> hills;
    Build([&](core::Engine& e) {
        camera = &e.CreateObject("camera");
        camera->SetLocalPosition({0, 0, -10});
        // Passes no player, so this also covers an area that has nobody to watch.
        scenes::CleanUpArea(*camera, data, nullptr);
        // Sixty steps 1.4 apart reach up to 82.6, well within the camera's climb. At 11 units a
        // frame the area passes about eight of them at a time, so looking only at where it stops
        // would miss some.
        for (int i = 0; i < 60; ++i) {
            core::GameObject* none = nullptr;
            core::GameObject& hill = Ground(e, tags::kHillGround, Layout::Bare, &none);
            hill.SetLocalPosition({0, 1.4f * static_cast<float>(i), 0});
            scenes::StepFootprint(hill);
            hills.push_back(&hill);
        }
    });
    Frames(1);
    while (camera->position().y < 100) {
        camera->SetPosition({0, camera->position().y + 11, -10});
        Frames(1);
    }
    for (core::GameObject* hill : hills)
        EXPECT_FALSE(hill->activeSelf()) << "the ground at y " << hill->position().y;
}

TEST_F(PropsScene, APlayerDroppingBelowTheAreaIsSwitchedOff) {
    core::GameObject* player = nullptr;
    Build([&](core::Engine& e) {
        player = &Player(e, {0, 2, 0});
        core::GameObject& area = e.CreateObject("disabler");
        area.SetLocalPosition({0, 1, 0});
        // The player here has no collider, so the switch-off can come only from comparing heights.
        // With the area at y 1, a player at 1.01 stays on and one at 0.99 goes off.
        area.Add<Disabler>().player = player;
    });
    Frames(3);
    EXPECT_TRUE(player->activeSelf());
    player->SetLocalPosition({0, 1.01f, 0});
    Frames(1);
    EXPECT_TRUE(player->activeSelf());
    player->SetLocalPosition({0, 0.99f, 0});
    Frames(1);
    EXPECT_FALSE(player->activeSelf());
}

// ---- Plant ----

class PlantTest : public PropsScene {
  protected:
    // Builds a ground with one plant and a player parked below it, then runs a frame so that
    // components have started before a test touches the plant. The plant is activated by hand,
    // since these tests have no spawner to show it.
    void SetUp() override {
        const scenes::GameData& data = run::fixture::SharedGameData();
        duration = data.tuning.course.plantParticleDuration;
        Build([&](core::Engine& e) {
            core::GameObject& ground = e.CreateObject("normalGround");
            plantObject = &scenes::PlantWithPuff(ground, data, scenes::MakeCourseExtras());
            plantObject->SetActive(true);
            player = &Player(e, {0, -5, 0});
        });
        plant = plantObject->Get<Plant>();
        ASSERT_NE(plant, nullptr);
        bush = plantObject->child(0);
        Frames(1);
    }
    // Goes through the plant's own link, so it is usable only after SetUp has found the plant
    // component.
    core::GameObject& particle() { return plant->plantParticle->gameObject(); }

    float duration = 0;
    core::GameObject* plantObject = nullptr;
    core::GameObject* bush = nullptr;
    core::GameObject* player = nullptr;
    Plant* plant = nullptr;
};

TEST_F(PlantTest, ATouchShakesItAndPuffsPetalsForTheParticlesDuration) {
    // The Advance below runs for the duration less six frames. Six frames are 0.1 s, so a shorter
    // duration would make that time negative.
    ASSERT_GT(duration, 0.1f);
    EXPECT_FALSE(particle().activeSelf());
    plant->OnTriggerEnter(*player);
    EXPECT_EQ(plant->anim->currentState(), "PlantShake");
    EXPECT_EQ(plant->anim->stateTime(), 0);
    EXPECT_TRUE(particle().activeSelf());
    Frames(5);
    EXPECT_NE(bush->localRotation(), 0) << "it shakes";
    // Five frames have passed, so this brings the time to one frame short of the duration, with
    // the petals still showing. The two frames after it end one frame beyond, leaving slack for
    // rounding on either side.
    run::fixture::Advance(engine, duration - 6 * kFrame);
    EXPECT_TRUE(particle().activeSelf());
    Frames(2);
    EXPECT_FALSE(particle().activeSelf());
    EXPECT_NEAR(bush->localRotation(), 0, 1e-3) << "upright again";
}

TEST_F(PlantTest, ATouchWhileThePetalsStillShowDoesNothing) {
    plant->OnTriggerEnter(*player);
    Frames(10);
    // Ten frames into the shake this time is above zero, so a restarted shake would be noticed as
    // a drop back to 0.
    const float shakeTime = plant->anim->stateTime();
    plant->OnTriggerEnter(*player);
    EXPECT_EQ(plant->anim->stateTime(), shakeTime) << "no new shake";
    // The petals go at the first touch's time, and then it shakes again.
    run::fixture::Advance(engine, duration - 10 * kFrame + kFrame);
    ASSERT_FALSE(particle().activeSelf());
    plant->OnTriggerEnter(*player);
    EXPECT_EQ(plant->anim->stateTime(), 0);
    EXPECT_TRUE(particle().activeSelf());
}

TEST_F(PlantTest, OnlyThePlayerShakesIt) {
    core::GameObject& coin = engine.CreateObject("coin");
    coin.tag = tags::kCoin;
    plant->OnTriggerEnter(coin);
    EXPECT_FALSE(particle().activeSelf());
    // An empty state name means that no animation was ever started, which is stronger than finding
    // the shake already over.
    EXPECT_TRUE(plant->anim->currentState().empty());
}

TEST_F(PlantTest, TheCreatureWalkingOnTheStepBrushesIt) {
    // The creature's collider at its walking height, walking in from the side.
    player->SetLocalPosition({-1.5f, course::kWalkHeight, 0});
    core::Collider::Box(*player, {.size = {0.46f, 0.52f}, .offset = {0, -0.12f}, .moving = true});
    // Walks at 2.6 units a second, about 0.043 a frame, and stops at the first contact. The limit
    // of 60 frames covers 2.6 units, from -1.5 to 1.1, so a missed contact fails the test instead
    // of looping forever.
    for (int i = 0; i < 60 && !particle().activeSelf(); ++i) {
        player->SetLocalPosition({player->position().x + 2.6f * kFrame, course::kWalkHeight, 0});
        Frames(1);
    }
    EXPECT_TRUE(particle().activeSelf());
}

// ---- Spin, Roll, PlayerRotate ----

enum class Link { None, Left, Right };

// perFrame is the expected signed turn in degrees, positive for counter-clockwise. It stays at 5
// in size across the cases; only the link's direction changes its sign.
struct TurnCase {
    Link link;
    float timeScale;
    float frameSeconds;
    float perFrame;
};

class SpinTest : public PropsScene, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(SpinTest, TurnsFiveDegreesEveryFrameWhateverThePace) {
    const TurnCase c = GetParam();
    core::GameObject* spun = nullptr;
    Build([&](core::Engine& e) {
        spun = &e.CreateObject("ball");
        // Starting at 350 makes the angle cross a full circle within a few frames in either long
        // run or short. Over 200 frames it turns 1000 degrees, so the limit of 360 below shows
        // that the stored angle is wrapped and does not keep growing.
        spun->SetLocalRotation(350);
        auto& spin = spun->Add<Spin>();
        if (c.link == Link::None) return;
        auto& slide = e.CreateObject("spike").Add<MovingSpike>();
        slide.moveLeft = c.link == Link::Left;  // no speed: it never turns
        spin.movingSpike = &slide;
    });
    engine.clock().timeScale = c.timeScale;
    for (int i = 0; i < 200; ++i) {
        const float before = spun->localRotation();
        Frames(1, c.frameSeconds);
        EXPECT_FLOAT_EQ(Turned(spun->localRotation(), before), c.perFrame) << i;
        EXPECT_LE(std::fabs(spun->localRotation()), 360.0f);
    }
}

// The cases vary the pace and the frame length separately: half-length frames still turn 5
// degrees, and so does a timeScale of 0, so the turn is per frame and not per second.
INSTANTIATE_TEST_SUITE_P(Cases, SpinTest,
                         ::testing::Values(TurnCase{Link::None, 1, kFrame, 5},
                                           TurnCase{Link::None, 2.5f, kFrame / 2, 5},
                                           TurnCase{Link::None, 0, kFrame, 5},
                                           TurnCase{Link::Left, 1, kFrame, 5},
                                           TurnCase{Link::Right, 1.5f, kFrame, -5}));

TEST_F(PropsScene, ASpinWhoseSpikeIsGoneTurnsCounterClockwise) {
    core::GameObject* spun = nullptr;
    core::GameObject* spike = nullptr;
    Build([&](core::Engine& e) {
        spike = &e.CreateObject("spike");
        auto& slide = spike->Add<MovingSpike>();
        spun = &e.CreateObject("ball");
        // moveLeft is left at its default, which counts as sliding right and gives -5. Losing the
        // spike must therefore flip the sign, so the change is visible.
        spun->Add<Spin>().movingSpike = &slide;
    });
    Frames(1);
    EXPECT_FLOAT_EQ(spun->localRotation(), -5) << "linked, sliding right";
    engine.Destroy(*spike);
    Frames(1);  // gone at the end of this frame
    // Read only after the frame that removes the spike, so the turn measured next belongs wholly
    // to the unlinked state.
    const float before = spun->localRotation();
    Frames(1);
    EXPECT_FLOAT_EQ(Turned(spun->localRotation(), before), 5);
}

// Both turns are measured in the same frames. Roll reads the controller's direction anew each
// frame, so switching moveLeft takes effect on the very next one, while PlayerRotate keeps turning
// by 5.
TEST_F(PropsScene, RollFollowsThePlayersDirectionAndPlayerRotateAlwaysTurnsLeft) {
    run::PlayerController* controller = nullptr;
    core::GameObject *rolled = nullptr, *rotated = nullptr;
    Build([&](core::Engine& e) {
        core::GameObject& p = Player(e);
        controller = &p.Add<run::PlayerController>();
        controller->SetEnabled(false);  // only its direction is read
        rolled = &e.CreateObject("pinwheel");
        auto& roll = rolled->Add<Roll>();
        roll.player = controller;
        roll.rollSpeed = 4;
        rotated = &e.CreateObject("swirl");
        rotated->Add<PlayerRotate>();
    });
    engine.clock().timeScale = 3;  // neither follows the pace
    // Goes left, right and left again, to show that the roll returns to its first direction and
    // does not stick after one change.
    for (bool left : {true, false, true}) {
        controller->moveLeft = left;
        for (int i = 0; i < 50; ++i) {
            const float roll = rolled->localRotation(), rotate = rotated->localRotation();
            Frames(1);
            EXPECT_FLOAT_EQ(Turned(rolled->localRotation(), roll), left ? 4.0f : -4.0f);
            EXPECT_FLOAT_EQ(Turned(rotated->localRotation(), rotate), 5.0f);
        }
    }
}

// ---- PlayAnimationOnTrigger ----

TEST_F(PropsScene, PlayAnimationOnTriggerReplaysItsStateAtEveryTouchOfThePlayer) {
    core::Animator* anim = nullptr;
    PlayAnimationOnTrigger* trigger = nullptr;
    core::GameObject *player = nullptr, *coin = nullptr;
    Build([&](core::Engine& e) {
        core::GameObject& prop = e.CreateObject("snail");
        anim = &prop.Add<core::Animator>();
        anim->states["Idle"] = {1, true, nullptr};
        anim->states["Hide"] = {1, false, nullptr};
        anim->defaultState = "Idle";
        trigger = &prop.Add<PlayAnimationOnTrigger>();
        trigger->anim = anim;
        trigger->animName = "Hide";
        player = &Player(e);
        coin = &e.CreateObject("coin");
        coin->tag = tags::kCoin;
    });
    Frames(10);
    // The coin comes first, while the prop is still idle, so a handler that ignored the tag would
    // be caught by the state changing.
    trigger->OnTriggerEnter(*coin);
    EXPECT_EQ(anim->currentState(), "Idle");
    for (int touch = 0; touch < 3; ++touch) {
        trigger->OnTriggerEnter(*player);
        EXPECT_EQ(anim->currentState(), "Hide");
        // From the second touch on, the prop is already in "Hide", so a zero time proves that the
        // state was restarted and not merely kept.
        EXPECT_EQ(anim->stateTime(), 0);
        // A third of a second lets the state time move off zero; without it the next touch could
        // not show a restart.
        Frames(20);
        EXPECT_GT(anim->stateTime(), 0);
    }
}

// ---- the props of the scene data ----

TEST_F(PropsScene, ThePinwheelRollsWithThePlayerAndTheSnailHidesSlowly) {
    const scenes::GameData& data = run::fixture::SharedGameData();
    run::PlayerController* controller = nullptr;
    core::GameObject *pinwheel = nullptr, *snail = nullptr, *player = nullptr;
    Build([&](core::Engine& e) {
        scenes::Extras extras = scenes::MakeCourseExtras();
        player = &Player(e, {-1.6f, course::kWalkHeight, 0});
        core::Collider::Box(*player,
                            {.size = {0.46f, 0.52f}, .offset = {0, -0.12f}, .moving = true});
        controller = &player->Add<run::PlayerController>();
        controller->SetEnabled(false);
        // Facing left makes the expected roll positive, so it can be compared directly with the
        // tuned speed.
        controller->moveLeft = true;
        core::GameObject& step = e.CreateObject("normalGround");
        pinwheel = &scenes::Pinwheel(step, extras, controller, data.tuning.course.propRollSpeed,
                                     {1.8f, scenes::kSurface, 0.03f});
        snail = &scenes::Snail(step, extras, {-0.8f, scenes::kSurface, -0.01f});
    });
    // The part that turns is the pinwheel's second child, so the rotation is read there and not on
    // the root.
    core::GameObject& wheel = *pinwheel->child(1);
    const float before = wheel.localRotation();
    Frames(1);
    EXPECT_FLOAT_EQ(Turned(wheel.localRotation(), before), data.tuning.course.propRollSpeed);

    auto* anim = snail->Get<core::Animator>();
    EXPECT_FLOAT_EQ(anim->speed, 0.7f);
    EXPECT_EQ(anim->currentState(), "SnailIdle");
    // The creature walks along its step into the snail.
    for (int i = 0; i < 60 && anim->currentState() != "SnailHide"; ++i) {
        player->SetLocalPosition({player->position().x + 2.6f * kFrame, course::kWalkHeight, 0});
        Frames(1);
    }
    EXPECT_EQ(anim->currentState(), "SnailHide");
}

}  // namespace
}  // namespace course
