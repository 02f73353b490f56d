// The engine drawing a known scene through the real SDL software renderer, offscreen: a few
// sampled pixels show the backdrop, the world far to near and the interface on top.

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/engine.hpp"
#include "core/mesh.hpp"
#include "core/progress_store.hpp"
#include "core/render.hpp"
#include "platform/sdl_render.hpp"
#include "platform/sdl_system.hpp"

namespace platform {
namespace {

struct Rgb {
    int r, g, b;
};

// The colour of each named pixel of a PNG.
Rgb PixelOf(SDL_Surface* surface, int x, int y) {
    // Rows are `pitch` bytes apart, which may be more than width x 4, and each pixel takes four
    // bytes. The surface must be in SDL_PIXELFORMAT_RGBA32, whose bytes lie in the order R, G, B,
    // A on any machine.
    const auto* p = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

// Each channel may be off by 2 of 255, which leaves room for rounding in the drawing but still
// tells the scene's pure colours apart.
void ExpectColour(SDL_Surface* picture, int x, int y, Rgb want, const char* what) {
    Rgb got = PixelOf(picture, x, y);
    EXPECT_NEAR(got.r, want.r, 2) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, 2) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, 2) << what << " at " << x << "," << y;
}

TEST(EngineRenderTest, DrawsTheBackdropTheWorldFarToNearAndTheInterfaceOnTop) {
    std::string error;
    auto system = SdlSystem::Create(true, error);
    ASSERT_NE(system, nullptr) << error;
    auto backend = SdlRenderBackend::CreateOffscreen(error);
    ASSERT_NE(backend, nullptr) << error;

    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine{store, audio, 1};
    const core::Image square = core::MeshBuilder().Rect(0, 0, 1, 1, core::colors::White).Build();
    engine.RegisterScene(0, "picture", [&](core::Engine& e) {
        // 96 pixels a unit: the view is 10 units high around (0, 0).
        core::GameObject& cam = e.CreateObject("camera");
        // From z = -10 the near square at z = 0 is 10 away and the far one at z = 1 is 11 away, so
        // the far one has to be drawn first.
        cam.SetLocalPosition({0, 0, -10});
        cam.Add<core::Camera>(5.0f, core::Color{0, 0, 1, 1});
        // Made near first, so only the depth can put it on top.
        core::GameObject& near = e.CreateObject("near");
        near.SetLocalPosition({0.5f, 0.5f, 0});
        near.Add<core::SpriteRenderer>(square, core::Color{0, 1, 0, 1});
        core::GameObject& far = e.CreateObject("far");
        far.SetLocalPosition({0, 0, 1});
        far.SetLocalScale({2, 2, 1});
        far.Add<core::SpriteRenderer>(square, core::Color{1, 0, 0, 1});

        core::GameObject& ui = e.CreateUiRoot("canvas");
        core::GameObject& badge = e.CreateObject("badge", &ui);
        // Under the UI root, positions are screen pixels with y downwards. This badge covers about
        // 210 to 230 across and 520 to 540 down, inside the far square, so its pixel also shows
        // that the interface is drawn after the world.
        badge.SetLocalPosition({220, 530, 0});
        badge.SetLocalScale({20, 20, 1});
        badge.Add<core::SpriteRenderer>(square, core::Color{1, 1, 0, 1});
    });
    engine.LoadSceneNow(0);
    engine.Frame(1.0f / 60, {});
    engine.Render(*backend);

    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's picture.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tumblet_engine_render_" + std::to_string(getpid()) + ".png"))
                                 .string();
    ASSERT_TRUE(backend->SavePng(path, error)) << error;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    // Removed before the load is checked, so a picture that fails to load leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // PixelOf reads four bytes a pixel in RGBA order, while IMG_Load may return another layout.
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->w, 540);
    ASSERT_EQ(picture->h, 960);

    // World to pixel is x = 270 + 96 x and y = 480 - 96 y. The far square spans 174 to 366 across
    // and 384 to 576 down, the near one 270 to 366 and 384 to 480. So (200, 550) meets only the
    // far square, (320, 430) meets both, and (400, 480) is just to the right of them.
    ExpectColour(picture, 20, 20, {0, 0, 255}, "the backdrop");
    ExpectColour(picture, 200, 550, {255, 0, 0}, "the far square alone");
    ExpectColour(picture, 320, 430, {0, 255, 0}, "the near square over the far one");
    ExpectColour(picture, 220, 530, {255, 255, 0}, "the interface over the world");
    ExpectColour(picture, 400, 480, {0, 0, 255}, "beside the squares");
    SDL_FreeSurface(picture);
}

}  // namespace
}  // namespace platform
