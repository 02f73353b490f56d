/*
 * Draws frames with SdlRenderBackend, saves them as PNG files, loads them back and judges the
 * result by its pixels, so drawing is checked without a visible window. The fixture sets up the
 * system and an offscreen backend for each test, and its Frame helper runs begin, draw, end and
 * save before handing back a Picture. Tests then measure bounding boxes of matching pixels,
 * compare two pictures exactly, or read the backend's cache counters. The last test uses a real
 * window backend instead, and checks that releasing and remaking the window keeps both the picture
 * and the input working.
 */
#include "platform/sdl_render.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "core/mesh.hpp"
#include "platform/sdl_input.hpp"
#include "platform/sdl_system.hpp"
#include "tests/platform/sdl_events.hpp"

namespace platform {
namespace {

// As a background this is neither Whitish (red and green are 0) nor Blackish (blue is 255), so a
// search for either finds drawn pixels and not the clear colour.
constexpr core::Color kBlue{0, 0, 1, 1};
// Mid grey lands near 128 in each channel, between the Blackish limit of 40 and the Whitish limit
// of 200.
constexpr core::Color kGrey{0.5f, 0.5f, 0.5f, 1};

struct Pixel {
    int r, g, b, a;
};

// A PNG read back into memory.
class Picture {
  public:
    // A file that cannot be loaded or converted leaves surface_ null. Check Loaded() before
    // calling Width, Height, At or Find, as they dereference the surface without a test of their
    // own.
    explicit Picture(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (loaded == nullptr) return;
        // RGBA32 puts the bytes in memory in the order R, G, B, A on any endianness, which is what
        // At relies on when it reads p[0] to p[3].
        surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    ~Picture() { SDL_FreeSurface(surface_); }
    // The surface is owned, so a copy would free it a second time.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool Loaded() const { return surface_ != nullptr; }
    int Width() const { return surface_->w; }
    int Height() const { return surface_->h; }
    Pixel At(int x, int y) const {
        // The pitch is the length of a row in bytes and may include padding, so rows are stepped
        // by it and not by width * 4. Pixel (5, 2) is at 2 * pitch + 20. The coordinates are not
        // checked against the size.
        const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    struct Box {
        // With no match the minimums stay huge and the maximums stay -1, so test count before
        // using the bounds. The bounds are inclusive: a single match at x = 7 gives minX = maxX =
        // 7.
        int count = 0, minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    };
    // The bounds of the pixels matching `pred` within rows [y0, y1).
    Box Find(const std::function<bool(Pixel)>& pred, int y0 = 0, int y1 = 1 << 30) const {
        Box box;
        // Clamping both ends lets the default y1 of 1 << 30 mean "to the last row".
        for (int y = std::max(0, y0); y < std::min(Height(), y1); ++y) {
            for (int x = 0; x < Width(); ++x) {
                if (!pred(At(x, y))) continue;
                ++box.count;
                box.minX = std::min(box.minX, x);
                box.maxX = std::max(box.maxX, x);
                box.minY = std::min(box.minY, y);
                box.maxY = std::max(box.maxY, y);
            }
        }
        return box;
    }

  private:
    SDL_Surface* surface_ = nullptr;
};

// The margin below 255 lets slightly blended edge pixels count too; alpha is not looked at.
bool Whitish(Pixel p) {
    return p.r > 200 && p.g > 200 && p.b > 200;
}
bool Blackish(Pixel p) {
    return p.r < 40 && p.g < 40 && p.b < 40;
}

// Gives each test its own system, offscreen backend and PNG path. A fatal failure in SetUp skips
// the test body but still runs TearDown, which therefore has to cope with null pointers and an
// empty path.
class OffscreenRender : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        system_ = SdlSystem::Create(true, error);
        ASSERT_NE(system_, nullptr) << error;
        render_ = SdlRenderBackend::CreateOffscreen(error);
        ASSERT_NE(render_, nullptr) << error;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The name and the process id keep tests running side by side from writing the same file.
        // A slash left in would be taken for a directory: "Aligns/TextAnchor" with
        // "PlacesTheTextBoxByAlignment/Left" becomes
        // "Aligns_TextAnchor_PlacesTheTextBoxByAlignment_Left".
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';  // parameterised names contain slashes
        path_ = (std::filesystem::temp_directory_path() /
                 ("tumblet_render_" + std::to_string(getpid()) + "_" + name + ".png"))
                    .string();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        // The backend goes before the system it was created under, the reverse of SetUp.
        render_.reset();
        system_.reset();
    }

    // One frame with `draw`, written out and read back.
    std::unique_ptr<Picture> Frame(core::Color clear, const std::function<void()>& draw) {
        // The order matters: SavePng refuses before the first frame and between BeginFrame and
        // EndFrame.
        render_->BeginFrame(clear);
        draw();
        render_->EndFrame();
        std::string error;
        // A function that returns a value cannot use ASSERT, so a failed save carries on and
        // callers assert Loaded() themselves.
        EXPECT_TRUE(render_->SavePng(path_, error)) << error;
        // The pixels are held in memory, so a later Frame may overwrite the same file without
        // disturbing this Picture.
        return std::make_unique<Picture>(path_);
    }

    std::unique_ptr<SdlSystem> system_;
    std::unique_ptr<SdlRenderBackend> render_;
    std::string path_;
};

TEST_F(OffscreenRender, DrawsTrianglesAndTextIntoThePng) {
    const std::vector<core::ScreenVertex> triangle = {{100, 100, core::colors::Red},
                                                      {300, 100, core::colors::Red},
                                                      {200, 300, core::colors::Red}};
    auto picture = Frame(kBlue, [&] {
        render_->DrawTriangles(triangle, {0, 1, 2});
        // A bad index makes SDL refuse the batch rather than read past the vertices.
        render_->DrawTriangles(triangle, {0, 1, 7});
        core::TextStyle style;
        style.fontSize = 48;
        render_->DrawText("Tumble 123", {270, 700}, style);
    });
    ASSERT_TRUE(picture->Loaded());
    ASSERT_EQ(picture->Width(), 540);
    ASSERT_EQ(picture->Height(), 960);

    // At y = 150 the triangle's slanted sides are at x = 125 and x = 275, so x = 200 is well
    // inside, away from blended edges.
    const Pixel inside = picture->At(200, 150);
    EXPECT_EQ(inside.r, 255);
    EXPECT_EQ(inside.g, 0);
    EXPECT_EQ(inside.b, 0);
    const Pixel corner = picture->At(5, 5);
    EXPECT_EQ(corner.b, 255);
    EXPECT_EQ(corner.r, 0);

    // Neither the red triangle nor the blue background is Whitish, so the box holds the text
    // alone. It must stay within one font size of the anchor, in rows 653 to 747.
    const Picture::Box text = picture->Find(Whitish);
    EXPECT_GT(text.count, 300);
    EXPECT_GT(text.minY, 700 - 48);
    EXPECT_LT(text.maxY, 700 + 48);
}

struct AnchorCase {
    const char* name;
    const char* text;
    core::TextAlign align;
    float x;
    bool lastLineOnly;  // measure the line below the anchor, to see lines aligned one by one
};

class TextAnchor : public OffscreenRender, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(TextAnchor, PlacesTheTextBoxByAlignment) {
    const AnchorCase c = GetParam();
    constexpr float kY = 400;
    auto picture = Frame(kBlue, [&] {
        core::TextStyle style;
        style.fontSize = 40;
        style.align = c.align;
        render_->DrawText(c.text, {c.x, kY}, style);
    });
    ASSERT_TRUE(picture->Loaded());
    const Picture::Box all = picture->Find(Whitish);
    ASSERT_GT(all.count, 0);
    EXPECT_NEAR((all.minY + all.maxY) / 2.0, kY, 6.0) << "the box is centred on the anchor";

    // The box around both lines takes its sides from the wider one, which would hide a misplaced
    // "OK". Starting at row 404, just below the anchor at 400, leaves the short second line to be
    // measured.
    const Picture::Box box =
        c.lastLineOnly ? picture->Find(Whitish, static_cast<int>(kY) + 4) : all;
    ASSERT_GT(box.count, 0);
    switch (c.align) {
        case core::TextAlign::Left:
            // The tolerance goes one way: glyphs may start a little inside the anchor but not
            // before it, so x = 40 allows 40 to 46. Right alignment mirrors this, with 494 to 500
            // for x = 500.
            EXPECT_GE(box.minX, c.x);
            EXPECT_LE(box.minX, c.x + 6);
            break;
        case core::TextAlign::Center:
            EXPECT_NEAR((box.minX + box.maxX) / 2.0, c.x, 3.0);
            break;
        case core::TextAlign::Right:
            EXPECT_LE(box.maxX, c.x);
            EXPECT_GE(box.maxX, c.x - 6);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Aligns, TextAnchor,
    ::testing::Values(
        AnchorCase{"Left", "Hello", core::TextAlign::Left, 40, false},
        AnchorCase{"Center", "Hello", core::TextAlign::Center, 270, false},
        AnchorCase{"Right", "Hello", core::TextAlign::Right, 500, false},
        AnchorCase{"CenterLines", "Wide top line\nOK", core::TextAlign::Center, 270, true},
        AnchorCase{"RightLines", "Wide top line\nOK", core::TextAlign::Right, 500, true}),
    [](const ::testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.name); });

// The run without an outline is the control. Blending white text over grey gives nothing darker
// than the grey, so its dark count must be exactly 0 and dark pixels in the other run come from
// the outline. The white count shows the outline has not covered the fill.
TEST_F(OffscreenRender, OutlineDrawsBehindTheFill) {
    for (bool outlined : {false, true}) {
        auto picture = Frame(kGrey, [&] {
            core::TextStyle style;
            style.fontSize = 40;
            if (outlined) style.outline = {0, 0, 0, 1};
            render_->DrawText("Outline", {270, 480}, style);
        });
        ASSERT_TRUE(picture->Loaded());
        EXPECT_GT(picture->Find(Whitish).count, 100) << outlined;
        const int dark = picture->Find(Blackish).count;
        if (outlined) {
            EXPECT_GT(dark, 100);
        } else {
            EXPECT_EQ(dark, 0);
        }
    }
}

TEST_F(OffscreenRender, TextCacheReusesLabelsAndForgetsOldOnes) {
    core::TextStyle style;
    // Unlike Frame, this saves nothing, as the test reads the cache counter and not pixels.
    auto frame = [&](const std::function<void()>& draw) {
        render_->BeginFrame(kBlue);
        draw();
        render_->EndFrame();
    };
    frame([&] {
        render_->DrawText("Score 1", {270, 100}, style);
        render_->DrawText("Score 1", {270, 200}, style);
    });
    // Position is not part of what tells labels apart: one text drawn at two places shares one
    // entry.
    EXPECT_EQ(render_->CachedTextCount(), 1u);

    core::TextStyle faded = style;
    faded.color.a = 0.5f;  // fading is applied when drawing, not baked into a new texture
    frame([&] {
        render_->DrawText("Score 1", {270, 100}, faded);
        render_->DrawText("Best", {270, 200}, style);
    });
    // The faded "Score 1" reuses its entry, so "Best" is the one addition.
    EXPECT_EQ(render_->CachedTextCount(), 2u);

    core::TextStyle red = style;
    red.color = core::colors::Red;
    frame([&] { render_->DrawText("Best", {270, 200}, red); });
    // A different hue does need an entry of its own, unlike a different alpha: white "Score 1",
    // white "Best" and red "Best" make three.
    EXPECT_EQ(render_->CachedTextCount(), 3u);

    // Only the red label stays in use; the others go once they have been idle long enough.
    for (int i = 0; i < SdlRenderBackend::kTextKeepFrames; ++i)
        frame([&] { render_->DrawText("Best", {270, 200}, red); });
    EXPECT_EQ(render_->CachedTextCount(), 1u);
}

// How a turned or mirrored picture is drawn over ten frames, and how many textures that makes.
struct TurnCase {
    const char* name;
    float degrees;  // in the first frame
    // Zero keeps the angle the same from frame to frame; 7 gives 0, 7, 14 and so on up to 63 in
    // the tenth frame, so no angle comes twice.
    float degreesPerFrame;
    float scaleX;
    int copiesPerFrame;   // the same picture drawn this many times in each frame
    size_t texturesMade;  // the upright one, and one turned once it stayed put for a frame
};

// GoogleTest finds this by argument lookup and prints the case by name in failures, instead of
// dumping its bytes.
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class TurnedSprite : public OffscreenRender, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnedSprite, GetsATextureOfItsOwnOnlyWhileItStaysPut) {
    const TurnCase& c = GetParam();
    const core::Image badge = core::MeshBuilder()
                                  .Rect(0, 0, 2, 1, core::colors::Red)
                                  .Circle(0.5f, 0, 0.3f, core::colors::White)
                                  .Build();
    for (int frame = 0; frame < 10; ++frame) {
        render_->BeginFrame(kBlue);
        for (int i = 0; i < c.copiesPerFrame; ++i) {
            core::SpriteDraw draw;
            draw.image = &badge;
            draw.at = {270, 480};
            draw.scale = {40 * c.scaleX, 40};
            draw.degrees = c.degrees + c.degreesPerFrame * static_cast<float>(frame);
            render_->DrawSprite(draw);
        }
        render_->EndFrame();
    }
    // The counter adds up over all ten frames. A picture held at 30 degrees makes the upright
    // texture, then a turned one that later frames reuse, so 2; one that keeps spinning stays at
    // 1. A negative scaleX counts like a turn.
    EXPECT_EQ(render_->RasterisedSpriteCount(), c.texturesMade);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TurnedSprite,
    ::testing::Values(TurnCase{"upright", 0, 0, 1, 1, 1}, TurnCase{"stillTurned", 30, 0, 1, 1, 2},
                      TurnCase{"mirrored", 0, 0, -1, 1, 2}, TurnCase{"spinning", 0, 7, 1, 1, 1},
                      // Two copies at one angle in a frame are not one picture staying put.
                      TurnCase{"spinningTwice", 0, 7, 1, 2, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture wider than the screen is filled only where the screen shows it. Drawn again where
// more of it shows, faded (which needs to know its layers) or turned, it must come out as if it
// had been filled whole: the same pixels as a fresh screen drawing it straight away.
struct WideCase {
    const char* name;
    float moveX;  // logical pixels, from the first frame's place
    float alpha;
    float degrees;
    float scaleX;
};

void PrintTo(const WideCase& c, std::ostream* os) {
    *os << c.name;
}

class WidePicture : public OffscreenRender, public ::testing::WithParamInterface<WideCase> {};

// The picture is 40 units wide at 30 pixels a unit, 1200 pixels against a screen of 540, so part
// of it is out of view wherever it is drawn here.
TEST_P(WidePicture, DrawsAsIfFilledWhole) {
    const WideCase& c = GetParam();
    // Overlapping parts in several colours across its width, so every column tells.
    const core::Image wide = core::MeshBuilder()
                                 .Rect(0, 0, 40, 6, kGrey)
                                 .Rect(-12, 1, 10, 3, core::colors::Red)
                                 .Rect(12, -1, 10, 3, kBlue)
                                 .Circle(-5, 0, 2.5f, core::colors::White)
                                 .Circle(6, 1, 2, core::Color{0, 1, 0, 0.6f})
                                 .Build();
    // The backend is a parameter so that the reused and the fresh one get exactly the same drawing
    // call.
    const auto draw = [&](SdlRenderBackend& render, float x, float alpha, float degrees,
                          float scaleX) {
        core::SpriteDraw d;
        d.image = &wide;
        d.at = {x, 480};
        d.scale = {30 * scaleX, 30};
        d.degrees = degrees;
        d.tint = core::Color{1, 1, 1, alpha};
        render.DrawSprite(d);
    };
    // This frame's picture is not examined. It is drawn to leave the backend with textures filled
    // for x = 420, which the next frame must extend or replace correctly.
    Frame(kBlue, [&] { draw(*render_, 420, 1, 0, 1); });
    const auto second =
        Frame(kBlue, [&] { draw(*render_, 420 + c.moveX, c.alpha, c.degrees, c.scaleX); });

    std::string error;
    // A backend that has drawn nothing before has no earlier fill to reuse, so its output serves
    // as the reference.
    auto fresh = SdlRenderBackend::CreateOffscreen(error);
    ASSERT_NE(fresh, nullptr) << error;
    fresh->BeginFrame(kBlue);
    draw(*fresh, 420 + c.moveX, c.alpha, c.degrees, c.scaleX);
    fresh->EndFrame();
    const std::string freshPath = path_ + ".fresh.png";
    ASSERT_TRUE(fresh->SavePng(freshPath, error)) << error;
    const Picture expected(freshPath);
    // TearDown removes path_ alone, so the second file is deleted here, once its pixels are in
    // memory.
    std::filesystem::remove(freshPath);
    ASSERT_TRUE(second->Loaded() && expected.Loaded());
    // Counting first gives one failure with a total, where an expectation per pixel could report
    // up to 540 * 960 = 518400 of them.
    int differing = 0;
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x) {
            const Pixel a = second->At(x, y), b = expected.At(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) ++differing;
        }
    EXPECT_EQ(differing, 0);
}

// The moves put the picture's position at x = -80 and x = 720, both outside the screen, so columns
// hidden in the first frame come into view.
INSTANTIATE_TEST_SUITE_P(
    Cases, WidePicture,
    ::testing::Values(WideCase{"samePlace", 0, 1, 0, 1}, WideCase{"movedLeft", -500, 1, 0, 1},
                      WideCase{"movedRight", 300, 1, 0, 1}, WideCase{"faded", 0, 0.5f, 0, 1},
                      WideCase{"turned", 0, 1, 12, 1}, WideCase{"mirrored", 0, 1, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OffscreenRender, SavePngFailsClearly) {
    std::string error;
    EXPECT_FALSE(render_->SavePng(path_, error)) << "nothing drawn yet";
    EXPECT_NE(error.find(path_), std::string::npos) << error;

    render_->BeginFrame(kBlue);
    error.clear();
    EXPECT_FALSE(render_->SavePng(path_, error)) << "half a frame";
    render_->EndFrame();

    const std::string unwritable = "/nonexistent-tumblet-dir/shot.png";
    // Cleared so that the path found below must come from this call. A whole frame has been drawn
    // by now, which leaves the directory as the reason to fail.
    error.clear();
    EXPECT_FALSE(render_->SavePng(unwritable, error));
    EXPECT_NE(error.find(unwritable), std::string::npos) << error;
}

// The browser can take a window's drawing context away: the window is let go whole and made
// again, drawing the same frame from its pictures' recipes, and a click on the new window lands.
TEST(WindowRender, ReleasedAndRemadeDrawsTheSameFrameAgain) {
    // SDL reads this hint when video starts, so it has to be set before the system is created. The
    // dummy driver needs no display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    std::string error;
    auto system = SdlSystem::Create(false, error);
    ASSERT_NE(system, nullptr) << error;
    auto render = SdlRenderBackend::CreateWindow("remade", {}, error);
    ASSERT_NE(render, nullptr) << error;
    SdlInput input(*render);
    const core::Image badge = core::MeshBuilder()
                                  .Rect(0, 0, 2, 1, core::colors::Red)
                                  .Circle(0.5f, 0, 0.3f, core::colors::White)
                                  .Build();
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("tumblet_remade_" + std::to_string(getpid()) + ".png"))
                                 .string();
    auto frame = [&] {
        render->BeginFrame(kBlue);
        core::SpriteDraw draw;
        draw.image = &badge;
        draw.at = {270, 300};
        draw.scale = {60, 60};
        render->DrawSprite(draw);
        render->DrawText("Paused", {270, 600}, core::TextStyle{});
        render->EndFrame();
        std::string why;
        EXPECT_TRUE(render->SavePng(path, why)) << why;
        return std::make_unique<Picture>(path);
    };
    const auto before = frame();
    ASSERT_TRUE(before->Loaded());
    EXPECT_EQ(render->RasterisedSpriteCount(), 1u);

    // Letting go of the window empties both caches and zeroes the window id, but the backend
    // object lives on, and so does the input that refers to it.
    render->ReleaseWindow();
    EXPECT_TRUE(render->WindowReleased());
    EXPECT_EQ(render->WindowId(), 0u);
    EXPECT_EQ(render->CachedSpriteCount(), 0u);
    EXPECT_EQ(render->CachedTextCount(), 0u);
    EXPECT_FALSE(render->Offscreen()) << "a released window is still a window to come back";
    std::string why;
    EXPECT_FALSE(render->SavePng(path, why)) << "no frame of the released window is kept";

    ASSERT_TRUE(render->RemakeWindow(error)) << error;
    EXPECT_FALSE(render->WindowReleased());
    ASSERT_NE(render->WindowId(), 0u);
    const auto after = frame();
    ASSERT_TRUE(after->Loaded());
    // The sprite cache was empty after the release, so this 1 is a texture made since then; the
    // count starts over with the new window.
    EXPECT_EQ(render->RasterisedSpriteCount(), 1u) << "the picture is made again from its recipe";
    ASSERT_EQ(after->Width(), before->Width());
    ASSERT_EQ(after->Height(), before->Height());
    int differing = 0;
    for (int y = 0; y < before->Height(); ++y)
        for (int x = 0; x < before->Width(); ++x) {
            const Pixel a = before->At(x, y), b = after->At(x, y);
            differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
        }
    EXPECT_EQ(differing, 0);

    // The input made before the release reads the new window.
    core::PlatformInput ignored;
    // Takes whatever events making the windows has queued, so the next poll reports the click
    // alone.
    input.Poll(ignored);
    int w = 0, h = 0;
    // The middle of the window, whatever its size, must come out as the middle of the 540 by 960
    // logical screen, (270, 480). Two pixels are allowed for rounding.
    SDL_GetWindowSize(SDL_GetWindowFromID(render->WindowId()), &w, &h);
    SDL_Event click = testing_support::LeftClick(render->WindowId(), {w / 2, h / 2});
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error.
    ASSERT_EQ(SDL_PushEvent(&click), 1) << SDL_GetError();
    core::PlatformInput clicked;
    input.Poll(clicked);
    EXPECT_TRUE(clicked.tapBegan);
    EXPECT_NEAR(clicked.tapPosition.x, 270, 2);
    EXPECT_NEAR(clicked.tapPosition.y, 480, 2);
    std::error_code ignoredError;
    std::filesystem::remove(path, ignoredError);
}

}  // namespace
}  // namespace platform
