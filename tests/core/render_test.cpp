// What Engine::Render hands the backend: a recording backend turns the draw calls back into the
// names of the sprites and the texts they came from, in drawing order.

#include "core/render.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/engine.hpp"
#include "core/mesh.hpp"
#include "tests/core/scene_fixture.hpp"

namespace core {
namespace {

// Records every draw; sprites are told apart by their tint, which no two share.
class RecordingBackend final : public RenderBackend {
  public:
    std::vector<std::pair<Color, std::string>> tints;
    std::vector<std::string> trace;
    int frames = 0;

    void BeginFrame(Color) override { trace.clear(); }
    void DrawTriangles(const std::vector<ScreenVertex>& vertices,
                       const std::vector<int>& indices) override {
        std::string last;
        for (size_t i = 0; i < indices.size(); i += 3) {
            std::string name = NameOf(vertices.at(static_cast<size_t>(indices[i])).color);
            if (name != last) trace.push_back(name);
            last = name;
        }
    }
    void DrawText(const std::string& text, Vec2, const TextStyle&) override {
        trace.push_back("text:" + text);
    }
    void EndFrame() override { ++frames; }
    bool SavePng(const std::string&, std::string& error) override {
        error = "recording only";
        return false;
    }

  private:
    std::string NameOf(Color c) const {
        for (const auto& [tint, name] : tints)
            if (tint == c) return name;
        return "?";
    }
};

class RenderTest : public testing_support::SceneTest {
  protected:
    // A camera at height `y` seeing 5 units up and down.
    GameObject& MakeCamera(Engine& e, float y = 0) {
        GameObject& cam = e.CreateObject("camera");
        cam.SetLocalPosition({0, y, -10});
        cam.Add<Camera>(5.0f);
        return cam;
    }
    // A white unit square tinted with a colour of its own, scaled to `size`.
    SpriteRenderer& MakeSprite(Engine& e, const std::string& name, Vec3 at, float size = 1,
                               GameObject* parent = nullptr, int sortingOrder = 0) {
        GameObject& o = e.CreateObject(name, parent);
        o.SetLocalPosition(at);
        o.SetLocalScale({size, size, 1});
        Color tint{static_cast<float>(backend.tints.size() + 1) / 64, 0.5f, 0.25f, 1};
        backend.tints.push_back({tint, name});
        return o.Add<SpriteRenderer>(square, tint, sortingOrder);
    }
    std::vector<std::string> Drawn() {
        engine.Render(backend);
        return backend.trace;
    }

    Image square = MeshBuilder().Rect(0, 0, 1, 1, colors::White).Build();
    RecordingBackend backend;
};

using Trace = std::vector<std::string>;

TEST_F(RenderTest, WorldSpritesAreDrawnFarToNearThenBySortingOrderThenCreation) {
    Build([&](Engine& e) {
        MakeCamera(e);
        MakeSprite(e, "near", {0, 0, -1});
        MakeSprite(e, "far", {0.2f, 0, 5});
        MakeSprite(e, "mid-second", {0, 0.1f, 2}, 1, nullptr, 0);
        MakeSprite(e, "mid-front", {0, 0.2f, 2}, 1, nullptr, 3);
        MakeSprite(e, "mid-third", {0, 0.3f, 2}, 1, nullptr, 0);
        MakeSprite(e, "backdrop", {0, 0, 9});
    });
    EXPECT_EQ(Drawn(), (Trace{"backdrop", "far", "mid-second", "mid-third", "mid-front", "near"}));
}

struct EdgeCase {
    const char* name;
    float y;  // of a sprite reaching 3.8 units each way, under a camera at 0 seeing ±5 up and down
    bool seen;
    float x = 0;  // ... and ±2.8125 to the sides (the 9:16 screen)
};
void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderCulling : public RenderTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(RenderCulling, DrawsASpriteExactlyWhenItReachesIntoTheView) {
    const EdgeCase c = GetParam();
    Build([&](Engine& e) {
        MakeCamera(e);
        MakeSprite(e, "probe", {c.x, c.y, 0}, 7.6f);
    });
    EXPECT_EQ(Drawn(), c.seen ? Trace{"probe"} : Trace{});
}

// Sprites are filed in buckets 4 units high: ±8.5 lies a whole bucket beyond the view's edge
// buckets, yet reaches 0.3 into the view.
INSTANTIATE_TEST_SUITE_P(
    Edges, RenderCulling,
    ::testing::Values(EdgeCase{"BelowJustIn", -8.5f, true}, EdgeCase{"BelowJustOut", -9.0f, false},
                      EdgeCase{"AboveJustIn", 8.5f, true}, EdgeCase{"AboveJustOut", 9.0f, false},
                      EdgeCase{"FarBelow", -40, false}, EdgeCase{"FarAbove", 40, false},
                      EdgeCase{"Centre", 0, true}, EdgeCase{"LeftJustIn", 0, true, -6.6f},
                      EdgeCase{"LeftJustOut", 0, false, -6.7f},
                      EdgeCase{"RightJustIn", 0, true, 6.6f},
                      EdgeCase{"RightJustOut", 0, false, 6.7f}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST_F(RenderTest, ASpriteThatCrossedBucketsIsDrawnWhereItIsNow) {
    GameObject* camera = nullptr;
    SpriteRenderer* climber = nullptr;
    Build([&](Engine& e) {
        camera = &MakeCamera(e);
        climber = &MakeSprite(e, "climber", {0, 0, 0});
        MakeSprite(e, "stays", {1, 0, 0});
    });
    EXPECT_EQ(Drawn(), (Trace{"climber", "stays"}));

    // Moved without a frame in between, then with frames: both must re-file it.
    climber->gameObject().SetLocalPosition({0, 21, 0});
    EXPECT_EQ(Drawn(), (Trace{"stays"}));
    camera->SetLocalPosition({0, 20, -10});
    EXPECT_EQ(Drawn(), (Trace{"climber"}));

    // Moved through its parent this time.
    GameObject& holder = engine.CreateObject("holder");
    climber->gameObject().SetParent(&holder);
    Frames(1);
    holder.SetLocalPosition({0, -21, 0});
    Frames(1);
    camera->SetLocalPosition({0, 0, -10});
    EXPECT_EQ(Drawn(), (Trace{"climber", "stays"}));
}

// A replay checked headless is never drawn: its sprites stay out of the index, and their objects
// still move as in a drawn engine.
TEST_F(RenderTest, AnEngineThatSkipsDrawingFilesNoSpriteAndIsNeverRendered) {
    EXPECT_DEATH(
        {
            engine.CreateObject("early");
            engine.SkipDrawing();
        },
        "before the first object");
    engine.SkipDrawing();
    SpriteRenderer* climber = nullptr;
    Build([&](Engine& e) {
        MakeCamera(e);
        GameObject& holder = e.CreateObject("holder");
        climber = &MakeSprite(e, "climber", {1, 0, 0}, 1, &holder);
    });
    Frames(1);
    climber->gameObject().parent()->SetLocalPosition({0, 21, 0});
    Frames(1);
    EXPECT_EQ(engine.worldSpriteCount(), 0u);
    EXPECT_EQ(climber->gameObject().position(), (Vec3{1, 21, 0}));
    EXPECT_DEATH(engine.Render(backend), "never rendered");
}

TEST_F(RenderTest, SwitchedOffSpritesAreNotDrawnAndComeBackWhenSwitchedOn) {
    SpriteRenderer* blinker = nullptr;
    Build([&](Engine& e) {
        MakeCamera(e);
        blinker = &MakeSprite(e, "blinker", {0, 0, 0});
    });
    blinker->gameObject().SetActive(false);
    EXPECT_EQ(Drawn(), Trace{});
    blinker->SetEnabled(true);
    blinker->gameObject().SetActive(true);
    EXPECT_EQ(Drawn(), Trace{"blinker"});
    blinker->SetEnabled(false);
    EXPECT_EQ(Drawn(), Trace{});
    EXPECT_EQ(engine.worldSpriteCount(), 0u);
}

TEST_F(RenderTest, InterfaceDrawsOverTheWorldWithLabelsAndSpritesInCreationOrder) {
    Build([&](Engine& e) {
        GameObject& ui = e.CreateUiRoot("canvas");
        GameObject& panel = MakeSprite(e, "panel", {270, 480, 0}, 100, &ui).gameObject();
        e.CreateObject("score", &panel).Add<Label>("12");
        MakeSprite(e, "badge", {100, 100, 0}, 40, &ui);
        e.CreateObject("best", &ui).Add<Label>("Best 30");
        // World things made after the interface still draw under it.
        MakeCamera(e);
        MakeSprite(e, "hill", {0, 0, 1});
        e.CreateObject("sign").Add<Label>("world sign");
        MakeSprite(e, "creature", {0, 0, 0});
    });
    EXPECT_EQ(Drawn(), (Trace{"hill", "creature", "text:world sign", "panel", "text:12", "badge",
                              "text:Best 30"}));
}

}  // namespace
}  // namespace core
