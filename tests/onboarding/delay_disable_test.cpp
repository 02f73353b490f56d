/*
 * Drives two small behaviours on a bare engine: one switches its own object off after a stretch of
 * game time, the other sets an animator's speed once at start-up. The fixture loads a tiny scene
 * and runs one frame, so start-up is over before a test begins the countdown. The countdown is
 * then timed by the engine's clock, which follows the time scale.
 */
#include "onboarding/delay_disable.hpp"

#include <gtest/gtest.h>

#include "core/animator.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "onboarding/slow_anim.hpp"
#include "tests/run/run_fixture.hpp"

namespace onboarding {
namespace {

constexpr float kFrame = 1.0f / 60;

class DelayDisableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.RegisterScene(0, "t", [this](core::Engine& e) {
            core::GameObject& holder = e.CreateObject("plant");
            effect = &e.CreateObject("plantParticle", &holder);
            delay = &effect->Add<DelayDisable>();
            delay->duration = 1.5f;
        });
        engine.LoadSceneNow(0);
        engine.Frame(kFrame, {});
    }
    // Nothing counts down until this starts the sequence; each call begins a new countdown of the
    // full duration.
    void Begin() { delay->StartSequence(delay->DelayDisablee()); }

    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine{store, audio, 1};
    core::GameObject* effect = nullptr;
    DelayDisable* delay = nullptr;
};

struct PaceCase {
    float timeScale;
};

class DelayDisablePaceTest : public DelayDisableTest,
                             public ::testing::WithParamInterface<PaceCase> {};

TEST_P(DelayDisablePaceTest, SwitchesItsObjectOffAfterItsDurationOfGameTime) {
    engine.clock().timeScale = GetParam().timeScale;
    Begin();
    EXPECT_TRUE(effect->activeSelf());
    const double start = engine.clock().time;
    while (effect->activeSelf()) {
        // Twice the duration: a countdown that never ends fails here instead of looping forever.
        ASSERT_LT(engine.clock().time - start, 3.0) << "never switched off";
        engine.Frame(kFrame, {});
    }
    // The switch-off may come at most one frame late. At time scale 2 a frame covers 1/30 of a
    // second of game time, so it must fall before about 1.533.
    const double step = kFrame * GetParam().timeScale;
    EXPECT_GE(engine.clock().time - start + run::fixture::kWaitSlack, 1.5);
    EXPECT_LT(engine.clock().time - start, 1.5 + step);
    EXPECT_TRUE(effect->parent()->activeSelf()) << "only its own object";
}

INSTANTIATE_TEST_SUITE_P(Paces, DelayDisablePaceTest,
                         ::testing::Values(PaceCase{1}, PaceCase{2}, PaceCase{0.5f}));

// The two advances add up to 2 seconds, more than the 1.5 of the countdown, so one that survived
// the switching off would have ended by the check.
TEST_F(DelayDisableTest, ACountdownCutShortBySwitchingOffIsNotResumed) {
    Begin();
    run::fixture::Advance(engine, 1.0);
    effect->SetActive(false);
    effect->SetActive(true);
    run::fixture::Advance(engine, 1.0);
    EXPECT_TRUE(effect->activeSelf()) << "the old countdown ended with the object";
    Begin();
    run::fixture::Advance(engine, 1.5);
    EXPECT_FALSE(effect->activeSelf());
}

// Starting from 2 tells a speed set to 0.7 from one multiplied by 0.7, which would come out at
// 1.4.
TEST(SlowAnim, SetsItsControllerToPointSevenOfItsSpeedAtStartUp) {
    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine{store, audio, 1};
    core::Animator* anim = nullptr;
    engine.RegisterScene(0, "t", [&](core::Engine& e) {
        core::GameObject& snail = e.CreateObject("snail");
        anim = &snail.Add<core::Animator>();
        anim->speed = 2;
        snail.Add<SlowAnim>().anim = anim;
    });
    engine.LoadSceneNow(0);
    EXPECT_FLOAT_EQ(anim->speed, 2) << "not before start-up";
    engine.Frame(kFrame, {});
    EXPECT_FLOAT_EQ(anim->speed, 0.7f);
    // A speed changed after start-up must stay as it is, so the behaviour may not set it again on
    // later frames.
    anim->speed = 1;
    engine.Frame(kFrame, {});
    EXPECT_FLOAT_EQ(anim->speed, 1) << "once, at start-up";
}

}  // namespace
}  // namespace onboarding
