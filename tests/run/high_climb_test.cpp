// Deep into a run: the sky stays behind the steps, the creature stays on its step at any pace.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/platform.hpp"
#include "core/render.hpp"
#include "tests/run/run_fixture.hpp"

namespace run {
namespace {

// Remembers the pictures in the order they were drawn.
class RecordingBackend final : public core::RenderBackend {
  public:
    void BeginFrame(core::Color) override { drawn.clear(); }
    void DrawTriangles(const std::vector<core::ScreenVertex>&, const std::vector<int>&) override {}
    void DrawSprite(const core::SpriteDraw& sprite) override {
        drawn.push_back(sprite.image->get());
    }
    void DrawText(const std::string&, core::Vec2, const core::TextStyle&) override {}
    void EndFrame() override {}
    bool SavePng(const std::string&, std::string&) override { return false; }

    // Where a picture was drawn in the frame, or -1.
    int Position(const core::Mesh* image) const {
        auto it = std::find(drawn.begin(), drawn.end(), image);
        return it == drawn.end() ? -1 : static_cast<int>(it - drawn.begin());
    }
    std::vector<const core::Mesh*> drawn;
};

class HighClimbTest : public fixture::RealRun {};

TEST_F(HighClimbTest, TheStepIsDrawnInFrontOfTheSkyAndHillsHighUpTheHill) {
    StartPlaying();
    ASSERT_TRUE(ClimbTo(2510));
    Advance(1);  // the camera catches up
    ASSERT_TRUE(player().gameObject().activeSelf());
    RecordingBackend backend;
    engine().Render(backend);

    core::GameObject& camera = cam().gameObject();
    int lastBackdrop = -1;
    for (int i = 0; i < camera.childCount(); ++i) {
        auto* sprite = camera.child(i)->Get<core::SpriteRenderer>();
        if (!sprite || !sprite->backdrop) continue;
        int at = backend.Position(sprite->image.get());
        ASSERT_GE(at, 0) << camera.child(i)->name << " is not drawn";
        lastBackdrop = std::max(lastBackdrop, at);
    }
    ASSERT_GE(lastBackdrop, 0) << "no backdrop";

    core::GameObject& step = *spawner().grounds[player().currentGroundIndex()];
    auto* picture = step.GetInChildren<core::SpriteRenderer>();
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(backend.Position(picture->image.get()), lastBackdrop)
        << "the player's step is hidden behind the backdrop";
}

// The clean-up area releases what it has passed: a longer climb holds no more objects, and the
// steps left behind still tell where they were.
TEST_F(HighClimbTest, ALongClimbHoldsABoundedNumberOfObjects) {
    StartPlaying();
    ASSERT_TRUE(ClimbTo(150));
    const size_t objects = engine().objectCount();
    const float firstHeight = spawner().GroundPosition(1).y;
    ASSERT_TRUE(ClimbTo(450));
    EXPECT_LT(engine().objectCount(), objects + objects / 4);
    EXPECT_GT(spawner().releasedCount(), 300);
    EXPECT_FALSE(spawner().grounds[1]) << "a passed step is still in the scene";
    EXPECT_EQ(spawner().GroundPosition(1).y, firstHeight);
    const int below = spawner().releasedCount() - 1;
    EXPECT_LT(spawner().GroundPosition(below).y, cam().gameObject().position().y - 5);
}

// At the pace of 10,000 points a frame carries the creature further than a limit is wide; from
// wherever on its step it starts, it must still turn at both ends.
class HighPaceTest : public fixture::RealRun, public ::testing::WithParamInterface<float> {};

TEST_P(HighPaceTest, TheCreatureTurnsAtBothLimits) {
    StartPlaying();
    manager().score = 9999;
    Tap();
    ASSERT_EQ(manager().score, 10000);
    ASSERT_GT(engine().clock().timeScale, 40);
    core::Vec3 at = player().gameObject().position();
    player().gameObject().SetPosition({GetParam(), at.y, at.z});
    const float reach = fixture::SharedGameData().tuning.stepHalfWidth + 0.24f;
    int turns = 0;
    bool wasLeft = player().moveLeft;
    for (int i = 0; i < 120; ++i) {
        engine().Frame(app::kFixedStep, {});
        ASSERT_TRUE(player().gameObject().activeSelf()) << "the run ended on a plain step";
        ASSERT_LE(std::abs(player().gameObject().position().x), reach) << "frame " << i;
        if (player().moveLeft != wasLeft) ++turns;
        wasLeft = player().moveLeft;
    }
    EXPECT_GE(turns, 10);
}

INSTANTIATE_TEST_SUITE_P(StartingPlaces, HighPaceTest,
                         ::testing::Values(-1.5f, -0.8f, 0.0f, 0.3f, 0.6f, 1.0f, 1.5f));

}  // namespace
}  // namespace run
