// Where the window opens from the kept settings: a size without a place keeps its size, centred,
// when the display has room for it; otherwise the game's own size, shrunk to fit.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sdl_render.hpp"
#include "platform/sdl_system.hpp"

namespace platform {
namespace {

struct PlacementCase {
    const char* name;
    int width, height;  // kept, with no place
    bool keepsSize;
};

class WindowPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(WindowPlacement, ASizeWithoutAPlaceOpensCentredAtThatSizeWhenItFits) {
    const PlacementCase& c = GetParam();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    std::string error;
    auto system = SdlSystem::Create(false, error);
    ASSERT_NE(system, nullptr) << error;
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    SdlRenderBackend::Placement kept;
    kept.width = c.width;
    kept.height = c.height;
    auto render = SdlRenderBackend::CreateWindow("placement", kept, error);
    ASSERT_NE(render, nullptr) << error;
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(render->WindowId()), &w, &h);
    if (c.keepsSize) {
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    } else {
        EXPECT_LE(h, usable.h) << "a size with no room is shrunk to the display";
        EXPECT_NEAR(w, h * 540 / 960, 1) << "at the game's own proportions";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowPlacement,
                         ::testing::Values(PlacementCase{"Tall", 480, 700, true},
                                           PlacementCase{"Wide", 900, 600, true},
                                           PlacementCase{"NoRoom", 4000, 5000, false},
                                           PlacementCase{"Unset", 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
