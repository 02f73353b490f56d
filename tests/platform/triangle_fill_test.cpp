// The pictures' own filler gives exactly SDL's software renderer's pixels: every picture of the
// game and shapes at the edges of its rules, whole, in bands and in columns.

#include "platform/triangle_fill.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/game.hpp"
#include "art/art.hpp"
#include "art/home.hpp"
#include "core/mesh.hpp"
#include "scenes/game_data.hpp"
#include "scenes/tuning.hpp"
#include "tests/run/run_fixture.hpp"

namespace platform {
namespace {

struct Batch {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    int width = 0, height = 0;
};

// A picture placed upright at `scale` pixels a unit, shifted by a fraction of a pixel, as the
// renderer places it in its texture.
Batch Place(const core::Mesh& mesh, float scale, float shift) {
    Batch b;
    // Leaves one pixel at the left and top, and room for the shift: a picture 10 units wide at 30
    // pixels a unit gets 303 columns and, unshifted, lies between 1 and 301.
    b.width = static_cast<int>(std::ceil((mesh.maxX - mesh.minX) * scale)) + 3;
    b.height = static_cast<int>(std::ceil((mesh.maxY - mesh.minY) * scale)) + 3;
    // Mesh y grows upwards and surface y downwards, so y is anchored at maxY and subtracted below:
    // the top edge lands on 1 + shift, as the left edge does.
    const float pivotX = 1 + shift - mesh.minX * scale, pivotY = 1 + shift + mesh.maxY * scale;
    for (const core::Mesh::Vertex& v : mesh.vertices) {
        // Clamped first, so a colour out of range cannot wrap around in a byte; 0.5 becomes 127.5
        // and rounds to 128.
        const auto byte = [](float c) {
            return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
        };
        b.vertices.push_back({{pivotX + v.x * scale, pivotY - v.y * scale},
                              {byte(v.color.r), byte(v.color.g), byte(v.color.b), byte(v.color.a)},
                              {0, 0}});
    }
    // Indices left over after the last whole triangle are dropped: of 8, the first 6 are kept.
    b.indices.assign(mesh.indices.begin(),
                     mesh.indices.end() - static_cast<long>(mesh.indices.size() % 3));
    return b;
}

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A surface of `w` x `h` that starts with a pattern of colours and alphas, so the blend of
// every pixel over what is there is compared too.
Surface Patterned(int w, int h, bool clear) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    auto* p = static_cast<Uint32*>(s->pixels);
    // Counts through the pixels in one run, as the rows of a 32-bit surface follow each other
    // without padding. Pixel 10 of the pattern has alpha 100, red 130, green 50 and blue 30; the
    // steps are odd, so a channel goes through all 256 values before it repeats.
    for (int i = 0; i < w * h; ++i)
        p[i] = clear ? 0u
                     : (static_cast<Uint32>((i * 7 + 30) & 0xff) << 24) |
                           (static_cast<Uint32>(i * 13 & 0xff) << 16) |
                           (static_cast<Uint32>(i * 5 & 0xff) << 8) | (i * 3 & 0xff);
    return s;
}

void FillWithSdl(SDL_Surface* surface, const SDL_Rect& clip, const Batch& b) {
    SDL_Renderer* raster = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(raster, nullptr) << SDL_GetError();
    // Geometry without a texture takes the renderer's draw blend mode, which starts as no
    // blending.
    SDL_SetRenderDrawBlendMode(raster, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(raster, &clip);
    SDL_RenderGeometry(raster, nullptr, b.vertices.data(), static_cast<int>(b.vertices.size()),
                       b.indices.data(), static_cast<int>(b.indices.size()));
    // SDL queues draw calls, so the pixels are certain to be there only after a flush. Destroying
    // the renderer leaves the surface to its owner.
    SDL_RenderFlush(raster);
    SDL_DestroyRenderer(raster);
}

// Counts the pixels where the two fills differ; the first one is described in `first`.
long Differences(const Batch& b, const SDL_Rect& clip, bool clear, std::string& first) {
    // Both surfaces start from the same pixels, and the whole of each is compared afterwards, so a
    // pixel written outside the clip counts as well.
    Surface ours = Patterned(b.width, b.height, clear), sdl = Patterned(b.width, b.height, clear);
    EXPECT_TRUE(FillTrianglesAsSdl(ours.get(), clip, b.vertices.data(),
                                   static_cast<int>(b.vertices.size()), b.indices.data(),
                                   static_cast<int>(b.indices.size())));
    FillWithSdl(sdl.get(), clip, b);
    long differ = 0;
    const auto* a = static_cast<const Uint32*>(ours->pixels);
    const auto* s = static_cast<const Uint32*>(sdl->pixels);
    for (int i = 0; i < b.width * b.height; ++i) {
        if (a[i] == s[i]) continue;
        if (differ++ == 0) {
            char text[96];
            std::snprintf(text, sizeof text, "at (%d, %d): %08x, SDL %08x", i % b.width,
                          i / b.width, a[i], s[i]);
            first = text;
        }
    }
    return differ;
}

SDL_Vertex V(float x, float y, SDL_Color c) {
    return SDL_Vertex{{x, y}, c, {0, 0}};
}

constexpr SDL_Color kRed{255, 0, 0, 255};

class TriangleFill : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so exact equality is asked only where
        // the filler knows the blend SDL uses.
        if (!TriangleFillKnowsBlend()) GTEST_SKIP() << "this SDL blends in a way of its own";
    }

    // Whole, in four bands of rows, and in a run of columns, onto clear and onto patterned
    // pixels.
    void ExpectSame(const Batch& b, const std::string& what) {
        // For a 40 x 30 batch the second clip covers columns 13 to 26, and the one that starts at
        // -5 keeps only its part inside the surface, 15 columns by 10 rows.
        std::vector<SDL_Rect> clips{{0, 0, b.width, b.height},
                                    {b.width / 3, 0, b.width / 3 + 1, b.height},
                                    {-5, -5, b.width / 2, b.height / 2}};
        // Each band ends where the next begins, even when the height is not a multiple of 4: 30
        // rows give 7, 8, 7 and 8.
        for (int band = 0; band < 4; ++band)
            clips.push_back(
                {0, b.height * band / 4, b.width, b.height * (band + 1) / 4 - b.height * band / 4});
        for (const SDL_Rect& clip : clips)
            for (bool clear : {true, false}) {
                std::string first;
                EXPECT_EQ(Differences(b, clip, clear, first), 0)
                    << what << ", clip " << clip.x << "," << clip.y << " " << clip.w << "x"
                    << clip.h << (clear ? " on clear pixels " : " over a pattern ") << first;
            }
    }
};

const scenes::GameData& Data() {
    return run::fixture::SharedGameData();
}

TEST_F(TriangleFill, EveryPictureOfTheGameAsSdlFillsIt) {
    const scenes::GameData& d = Data();
    std::vector<std::pair<std::string, core::Image>> pictures;
    for (size_t i = 0; i < d.characters.characterSprites.size(); ++i)
        pictures.emplace_back("creature " + std::to_string(i), d.characters.characterSprites[i]);
    for (size_t i = 0; i < d.turtles.characterSprites.size(); ++i)
        pictures.emplace_back("turtle " + std::to_string(i), d.turtles.characterSprites[i]);
    const scenes::CoursePictures& c = d.course;
    for (const core::Image& image :
         {c.normalGround, c.closedGround, c.hazardGround, c.signGround, c.stepEdge, c.hillEdge,
          c.smallSpike, c.largeSpike, c.coin, c.plant, c.perfectLine, c.boulder})
        pictures.emplace_back("course picture", image);
    const scenes::GardenPictures& g = d.garden;
    for (const core::Image& image : {g.floor, g.ledge[0], g.ledge[1], g.ledge[2], g.ladder, g.bush,
                                     g.food, g.glow, g.coin, g.sky, g.hills, g.leg})
        pictures.emplace_back("garden picture", image);
    pictures.emplace_back("title card", art::SplashCard(1080, 1920));
    pictures.emplace_back("panel", art::Panel(860, 860, core::Color{0.9f, 0.8f, 0.6f, 0.95f}));
    pictures.emplace_back("button", art::Button(420, 140, core::Color{0.3f, 0.7f, 0.3f, 1}));
    pictures.emplace_back("meter", art::Meter(640, 40));
    for (const auto& [name, image] : pictures) {
        ASSERT_TRUE(image) << name;
        // The size it is drawn at, whatever units the recipe is in: a few hundred pixels.
        const float span = std::max(image->maxX - image->minX, image->maxY - image->minY);
        // The longer side is brought to 37 and to 300 pixels, so a picture 10 units long is placed
        // at 3.7 and at 30 pixels a unit, each with and without a shift of 0.3.
        for (const float pixels : {37.0f, 300.0f}) {
            SCOPED_TRACE(name + " at " + std::to_string(pixels) + " px");
            for (const float shift : {0.0f, 0.3f})
                ExpectSame(Place(*image, pixels / span, shift), name);
        }
    }
}

// Shapes at the edges: corners on pixel centres and half pixels, both windings, thin slivers,
// corners off the surface, rectangles of two triangles (SDL fills those as rectangles) in
// every corner order, a rectangle whose corners differ in colour, and faint and clear colours.
TEST_F(TriangleFill, ShapesAtTheEdgesOfTheRules) {
    const SDL_Color red{220, 40, 30, 255}, faint{10, 200, 90, 3}, half{90, 90, 250, 128},
        clear{255, 255, 255, 0};
    const auto batch = [](std::vector<SDL_Vertex> v, std::vector<int> i) {
        Batch b;
        b.vertices = std::move(v);
        b.indices = std::move(i);
        // The size is fixed, not taken from the corners, so corners at x -12 or 55 lie outside the
        // 40 columns.
        b.width = 40, b.height = 30;
        return b;
    };
    // Triangles are blended in index order, and some cases draw the same area twice: the first
    // repeats corners 0, 1, 2 as 0, 2, 1 over itself. The sliver is 0.6 pixels high at its wide
    // end, and the last case has a triangle with all corners on y = 5 and one whose corners are
    // the same point.
    const struct {
        const char* name;
        Batch batch;
    } kCases[] = {
        {"both windings",
         batch({V(2.5f, 1.5f, red), V(30.2f, 8, half), V(9, 27.7f, faint), V(35, 25, red)},
               {0, 1, 2, 2, 1, 3, 0, 2, 1})},
        {"corners off the surface",
         batch({V(-12, -7.5f, half), V(55, 4, red), V(18, 44, half)}, {0, 1, 2})},
        {"a sliver", batch({V(3, 3, red), V(36, 4, red), V(36, 4.6f, red), V(20.5f, 3.5f, half)},
                           {0, 1, 2, 0, 3, 2})},
        {"rectangles in every order",
         batch({V(4, 4, half), V(20, 4, half), V(20, 16, half), V(4, 16, half), V(10.5f, 9.5f, red),
                V(37.5f, 9.5f, red), V(37.5f, 28.2f, red), V(10.5f, 28.2f, red)},
               {0, 1, 2, 0, 2, 3, 6, 5, 4, 7, 6, 4, 1, 2, 0, 3, 0, 2})},
        {"a rectangle of colours",
         batch({V(1, 1, red), V(39, 1, half), V(39, 29, faint), V(1, 29, red)},
               {0, 1, 2, 0, 2, 3})},
        {"faint and clear",
         batch({V(0, 0, faint), V(40, 0, clear), V(40, 30, faint), V(0, 30, half)},
               {0, 1, 2, 2, 3, 0, 0, 1, 3})},
        {"a flat and a point", batch({V(5, 5, red), V(25, 5, red), V(35, 5, red), V(8, 8, half)},
                                     {0, 1, 2, 3, 3, 3, 0, 1, 3})},
    };
    for (const auto& c : kCases) ExpectSame(c.batch, c.name);
}

TEST_F(TriangleFill, ACornerOutOfRangeDrawsNothingAsSdlRefusesTheBatch) {
    Batch b;
    b.vertices = {V(1, 1, kRed), V(9, 1, kRed), V(1, 9, kRed)};
    // Corner 3 does not exist among three vertices, and it spoils the whole batch: the first
    // triangle is sound yet must leave no mark. The filler is still expected to return true, as
    // Differences checks, since drawing nothing is what SDL does.
    b.indices = {0, 1, 2, 0, 1, 3};
    b.width = b.height = 10;
    std::string first;
    EXPECT_EQ(Differences(b, {0, 0, 10, 10}, true, first), 0) << first;
    // Equal pixels alone would also pass if both had drawn the first triangle, so the filler runs
    // once more and its 100 pixels, clear at the start, must still be 0.
    Surface ours = Patterned(10, 10, true);
    FillTrianglesAsSdl(ours.get(), {0, 0, 10, 10}, b.vertices.data(), 3, b.indices.data(), 6);
    const auto* p = static_cast<const Uint32*>(ours->pixels);
    EXPECT_TRUE(std::all_of(p, p + 100, [](Uint32 v) { return v == 0; }));
}

}  // namespace
}  // namespace platform
