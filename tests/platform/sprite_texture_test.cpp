// Pictures drawn from cached textures look as they did drawn as triangles: fixed scenes go
// through both paths of the SDL software renderer and the two frames are compared.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "common/save_keys.hpp"
#include "core/engine.hpp"
#include "core/mesh.hpp"
#include "core/progress_store.hpp"
#include "core/render.hpp"
#include "platform/sdl_render.hpp"
#include "platform/sdl_system.hpp"
#include "scenes/game_data.hpp"
#include "scenes/tuning.hpp"
#include "tests/run/run_fixture.hpp"

namespace platform {
namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// The backend's last frame, read back as RGBA.
Surface Frame(SdlRenderBackend& backend) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tumblet_sprite_" + std::to_string(getpid()) + ".png"))
                                 .string();
    std::string error;
    if (!backend.SavePng(path, error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    std::filesystem::remove(path);
    if (loaded == nullptr) return nullptr;
    Surface rgba(SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(loaded);
    return rgba;
}

struct Difference {
    double mean = 0;      // per channel, 0..255
    double farShare = 0;  // pixels with a channel off by more than kFar
    static constexpr int kFar = 64;
};

Difference Compare(const SDL_Surface& a, const SDL_Surface& b) {
    Difference d;
    long long sum = 0, far = 0;
    for (int y = 0; y < a.h; ++y) {
        const auto* pa = static_cast<const Uint8*>(a.pixels) + y * a.pitch;
        const auto* pb = static_cast<const Uint8*>(b.pixels) + y * b.pitch;
        for (int x = 0; x < a.w; ++x) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                int diff = std::abs(pa[x * 4 + c] - pb[x * 4 + c]);
                sum += diff;
                worst = std::max(worst, diff);
            }
            if (worst > Difference::kFar) ++far;
        }
    }
    const double pixels = static_cast<double>(a.w) * a.h;
    d.mean = static_cast<double>(sum) / (pixels * 3);
    d.farShare = static_cast<double>(far) / pixels;
    return d;
}

// The two frames side by side, for the eye.
void SaveSideBySide(const SDL_Surface& triangles, const SDL_Surface& textures,
                    const std::string& path) {
    Surface both(SDL_CreateRGBSurfaceWithFormat(0, triangles.w * 2 + 8, triangles.h, 32,
                                                SDL_PIXELFORMAT_RGBA32));
    SDL_FillRect(both.get(), nullptr, SDL_MapRGBA(both->format, 0, 0, 0, 255));
    SDL_Rect left{0, 0, triangles.w, triangles.h},
        right{triangles.w + 8, 0, textures.w, textures.h};
    SDL_BlitSurface(const_cast<SDL_Surface*>(&triangles), nullptr, both.get(), &left);
    SDL_BlitSurface(const_cast<SDL_Surface*>(&textures), nullptr, both.get(), &right);
    IMG_SavePNG(both.get(), path.c_str());
}

const scenes::GameData& Data() {
    return run::fixture::SharedGameData();
}

struct SceneCase {
    const char* name;
    // Builds the scene in a fresh engine and plays it to the frame that is compared.
    std::function<void(core::Engine&)> play;
};

void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << c.name;
}

// Pictures turned, mirrored, squashed, faded and tinted, over and under each other.
void Shapes(core::Engine& engine) {
    using core::Color;
    const core::Image badge = core::MeshBuilder()
                                  .Circle(0, 0, 1, Color{0.9f, 0.5f, 0.1f, 1})
                                  .Ellipse(0.3f, 0.2f, 0.4f, 0.2f, Color{1, 1, 1, 0.6f})
                                  .Stroke({-0.8f, -0.8f}, {0.8f, 0.5f}, 0.2f, Color{0, 0, 0, 1})
                                  .Build();
    const core::Image sky =
        core::MeshBuilder()
            .VerticalGradient(0, 0, 8, 12, Color{0.2f, 0.5f, 0.9f, 1}, Color{0.8f, 0.9f, 1, 1})
            .Build();
    engine.RegisterScene(0, "shapes", [=](core::Engine& e) {
        core::GameObject& cam = e.CreateObject("camera");
        cam.SetLocalPosition({0, 0, -10});
        cam.Add<core::Camera>(5.0f, Color{0.1f, 0.1f, 0.1f, 1});
        e.CreateObject("sky").Add<core::SpriteRenderer>(sky).backdrop = true;
        const struct {
            float x, y, sx, sy, degrees;
            Color tint;
        } kPlaced[] = {{-1.2f, 2.5f, 1, 1, 0, core::colors::White},
                       {1.2f, 2.5f, -1, 1, 30, core::colors::White},
                       {-1.2f, 0, 1.5f, 0.7f, -45, Color{0.5f, 1, 0.5f, 1}},
                       {1.2f, 0, 0.6f, -0.6f, 0, Color{1, 1, 1, 0.5f}},
                       {0, -2.5f, 2.2f, 2.2f, 170, Color{0.3f, 0.3f, 1, 0.8f}},
                       {0.6f, -2.2f, 0.8f, 0.8f, 10, core::colors::White}};
        int i = 0;
        for (const auto& p : kPlaced) {
            core::GameObject& o = e.CreateObject("badge" + std::to_string(i));
            o.SetLocalPosition({p.x, p.y, -0.1f * static_cast<float>(i++)});
            o.SetLocalScale({p.sx, p.sy, 1});
            o.SetLocalRotation(p.degrees);
            o.Add<core::SpriteRenderer>(badge, p.tint);
        }
    });
    engine.LoadSceneNow(0);
    engine.Frame(1.0f / 60, {});
}

const SceneCase kScenes[] = {
    {"shapes", Shapes}, {"run", [](core::Engine&) {}},  // the real run: played by the test itself
};

class SpriteTextureTest : public ::testing::TestWithParam<SceneCase> {};

TEST_P(SpriteTextureTest, LookTheSameAsTheirTriangles) {
    std::string error;
    auto system = SdlSystem::Create(true, error);
    ASSERT_NE(system, nullptr) << error;
    auto triangles = SdlRenderBackend::CreateOffscreen(error);
    auto textures = SdlRenderBackend::CreateOffscreen(error);
    ASSERT_TRUE(triangles && textures) << error;
    triangles->SetTrianglePath(true);

    core::MemoryStore store;
    store.SetInt(keys::kNarration, 5);
    core::NullAudioBackend audio;
    std::unique_ptr<app::Game> game;
    std::unique_ptr<core::Engine> own;
    core::Engine* engine = nullptr;
    if (std::string(GetParam().name) == "run") {
        game = std::make_unique<app::Game>(store, audio, 3, Data());
        game->Start(app::kRunScene);
        engine = &game->engine();
        for (int i = 0; i < 90; ++i) game->Frame({});
    } else {
        own = std::make_unique<core::Engine>(store, audio, 1);
        engine = own.get();
        GetParam().play(*engine);
    }
    engine->Render(*triangles);
    // What stays put in a second frame is kept (the backdrop, the turned and mirrored pictures'
    // own textures); the third draws from it.
    for (int i = 0; i < 3; ++i) engine->Render(*textures);
    EXPECT_GT(textures->CachedSpriteCount(), 0u);
    EXPECT_EQ(triangles->CachedSpriteCount(), 0u);

    Surface a = Frame(*triangles), b = Frame(*textures);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    const Difference d = Compare(*a, *b);
    // A texture's pixel grid can sit up to a pixel off the screen's, so edges may move by one.
    EXPECT_LT(d.mean, 2.5) << GetParam().name;
    EXPECT_LT(d.farShare, 0.02) << GetParam().name;
    // TUMBLET_RENDER_COMPARE=dir writes each pair side by side (triangles left) for the eye.
    if (const char* dir = std::getenv("TUMBLET_RENDER_COMPARE"))
        SaveSideBySide(*a, *b,
                       (std::filesystem::path(dir) /
                        (std::string("render-compare-") + GetParam().name + ".png"))
                           .string());
}

// A large picture filled in bands on several threads is the picture one thread fills, to the
// byte, however the rows are split.
TEST_P(SpriteTextureTest, FilledInBandsMatchOneThreadExactly) {
    std::string error;
    auto system = SdlSystem::Create(true, error);
    ASSERT_NE(system, nullptr) << error;
    core::NullAudioBackend audio;
    auto firstFrame = [&](int threads) -> Surface {
        core::MemoryStore store;  // a run writes the save: each starts from the same one
        store.SetInt(keys::kNarration, 5);
        auto backend = SdlRenderBackend::CreateOffscreen(error);
        if (!backend) return nullptr;
        backend->SetRasterThreads(threads);
        if (std::string(GetParam().name) == "run") {
            app::Game game(store, audio, 3, Data());
            game.Start(app::kRunScene);
            for (int i = 0; i < 90; ++i) game.Frame({});
            game.engine().Render(*backend);
        } else {
            core::Engine engine(store, audio, 1);
            GetParam().play(engine);
            engine.Render(*backend);
        }
        return Frame(*backend);
    };
    Surface alone = firstFrame(1);
    ASSERT_TRUE(alone) << error;
    for (int threads : {2, 3, 4}) {
        Surface banded = firstFrame(threads);
        ASSERT_TRUE(banded) << error;
        ASSERT_EQ(banded->w, alone->w);
        ASSERT_EQ(banded->h, alone->h);
        long long differ = 0;
        for (int y = 0; y < alone->h; ++y)
            differ += std::memcmp(static_cast<const Uint8*>(alone->pixels) + y * alone->pitch,
                                  static_cast<const Uint8*>(banded->pixels) + y * banded->pitch,
                                  static_cast<size_t>(alone->w) * 4) != 0;
        EXPECT_EQ(differ, 0) << GetParam().name << ", " << threads << " threads: rows differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SpriteTextureTest, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
