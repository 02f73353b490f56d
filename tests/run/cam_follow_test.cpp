/*
 * Steps an engine by hand and checks how the run's camera moves. Each camera case goes through
 * Build, which makes a two-object scene and runs one frame, so positions and clock readings are
 * taken after that frame. The shake cases then start a sequence and watch the position change,
 * while the follow cases compare the height with an easing formula. The resizer cases build their
 * own engine and look only at the camera's orthographic size.
 */
#include "run/cam_follow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "run/screen_resizer.hpp"
#include "tests/run/run_fixture.hpp"

namespace run {
namespace {

// A camera with its follow behaviour and a player to follow, nothing else.
class RunCameraTest : public ::testing::Test {
  protected:
    // The scene function captures these arguments by reference, so the scene has to load before
    // Build returns.
    void Build(bool follow, int followSpeed, core::Vec3 cameraAt, core::Vec3 playerAt) {
        engine.RegisterScene(0, "t", [&](core::Engine& e) {
            core::GameObject& p = e.CreateObject("player");
            p.SetLocalPosition(playerAt);
            core::GameObject& c = e.CreateObject("camera");
            c.SetLocalPosition(cameraAt);
            c.Add<core::Camera>();
            cam = &c.Add<CamFollow>();
            cam->player = &p;
            cam->follow = follow;
            cam->followSpeed = followSpeed;
        });
        engine.LoadSceneNow(0);
        fixture::Frames(engine, 1);
    }
    core::Vec3 At() const { return cam->gameObject().position(); }

    // Declared before the engine, whose constructor takes them both.
    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine{store, audio, 11};
    CamFollow* cam = nullptr;
};

struct ShakeCase {
    const char* name;
    bool light;
    // Limits x as a distance from 0, and y as a step from the frame before.
    float reach;
    int jitters;
};

class RunCameraShakeTest : public RunCameraTest, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(RunCameraShakeTest, JittersEveryFiftiethOfASecondWithinReachThenCalmsDown) {
    const ShakeCase c = GetParam();
    // With following off, only the shake can move the camera, so every change of position counts
    // as a jitter.
    Build(false, 5, {0, 4, -10}, {0, 1, 0});
    const double start = engine.clock().time;
    cam->StartSequence(c.light ? cam->CamLightShake() : cam->CamShake());
    EXPECT_EQ(cam->followSpeed, 20);

    std::vector<double> jitterTimes;
    core::Vec3 before = At();
    // The raised speed lasts 0.1 s past the last jitter: five jitters give 0.35 s, three give 0.25
    // s.
    const double calm = 0.05 * c.jitters + 0.1;
    for (int frame = 0; frame < 60; ++frame) {
        fixture::Frames(engine, 1);
        double t = engine.clock().time - start;
        core::Vec3 now = At();
        if (!(now == before)) {
            jitterTimes.push_back(t);
            EXPECT_LE(std::abs(now.x), c.reach);
            EXPECT_LE(std::abs(now.y - before.y), c.reach);
            EXPECT_FLOAT_EQ(now.z, -10);
        }
        before = now;
        // The slack counts a frame that falls a rounding error short of the calm moment as having
        // reached it.
        EXPECT_EQ(cam->followSpeed, t + fixture::kWaitSlack < calm ? 20 : 5) << "at " << t;
    }
    // Stops here on a wrong count, since the loop below indexes one entry per expected jitter.
    ASSERT_EQ(jitterTimes.size(), static_cast<size_t>(c.jitters));
    for (int i = 0; i < c.jitters; ++i) EXPECT_NEAR(jitterTimes[i], 0.05 * (i + 1), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(RunShakes, RunCameraShakeTest,
                         ::testing::Values(ShakeCase{"Fall", false, 0.11f, 5},
                                           ShakeCase{"Light", true, 0.03f, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

class RunCameraFollowTest : public RunCameraTest, public ::testing::WithParamInterface<int> {};

TEST_P(RunCameraFollowTest, EasesTowardThreeAboveThePlayerAtItsFollowSpeed) {
    const int speed = GetParam();
    Build(true, speed, {0, 0, -10}, {0.7f, 10, 0});
    // The first frame has eased once already.
    float t = std::min(1.0f, engine.clock().deltaTime * static_cast<float>(speed));
    // From height 0 toward 10 + 3, one ease covers 13 * t. At speed 120 a frame of 1/120 s or
    // longer caps t at 1, so the camera arrives at once.
    EXPECT_NEAR(At().y, 13 * t, 1e-4);
    // The player stands at x 0.7, so this shows that only the height is followed.
    EXPECT_FLOAT_EQ(At().x, 0);
    EXPECT_FLOAT_EQ(At().z, -10);
    float y = At().y;
    fixture::Frames(engine, 1);
    EXPECT_NEAR(At().y, y + (13 - y) * t, 1e-4);
    fixture::Frames(engine, 600);
    EXPECT_NEAR(At().y, 13, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(RunSpeeds, RunCameraFollowTest, ::testing::Values(5, 20, 120));

TEST_F(RunCameraTest, NotFollowingLeavesTheCameraWhereItIs) {
    Build(false, 5, {0.5f, 2, -10}, {0, 10, 0});
    fixture::Frames(engine, 60);
    EXPECT_EQ(At(), (core::Vec3{0.5f, 2, -10}));
}

// ---- the screen resizer ----

struct ScreenCase {
    float width, height;
    float added;
};

class RunCameraResizeTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(RunCameraResizeTest, NarrowScreensWidenTheView) {
    const ScreenCase c = GetParam();
    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine(store, audio);
    core::Camera* camera = nullptr;
    engine.RegisterScene(0, "t", [&](core::Engine& e) {
        core::GameObject& o = e.CreateObject("camera");
        camera = &o.Add<core::Camera>(5.0f);
        auto& resizer = o.Add<ScreenResizer>();
        resizer.cam = camera;
        resizer.screenWidth = c.width;
        resizer.screenHeight = c.height;
    });
    engine.LoadSceneNow(0);
    // Several frames show the widening is applied once: 0.8 added on each would end at 7.4, not
    // 5.8.
    fixture::Frames(engine, 3);
    EXPECT_NEAR(camera->orthographicSize, 5 + c.added, 1e-5) << c.width << "x" << c.height;
}

// Width over height picks the step: 0.45 and 0.46 add 0.8, 0.47 and 0.49 add 0.6, 0.5 adds 0.3,
// and 0.54 and up add nothing.
INSTANTIATE_TEST_SUITE_P(RunScreens, RunCameraResizeTest,
                         ::testing::Values(ScreenCase{1080, 2400, 0.8f},
                                           ScreenCase{1080, 2160, 0.3f}, ScreenCase{1080, 1920, 0},
                                           ScreenCase{46, 100, 0.8f}, ScreenCase{47, 100, 0.6f},
                                           ScreenCase{49, 100, 0.6f}, ScreenCase{50, 100, 0.3f},
                                           ScreenCase{54, 100, 0}, ScreenCase{540, 960, 0}));

}  // namespace
}  // namespace run
