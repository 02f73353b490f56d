#include "platform/sdl_input.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl_system.hpp"

namespace platform {
namespace {

// Offscreen, window coordinates are logical pixels, so the cases below read directly.
SDL_Event Click(int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    e.button.state = SDL_PRESSED;
    return e;
}

SDL_Event Finger(float nx, float ny, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = touch;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    return e;
}

SDL_Event Key(SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    return e;
}

SDL_Event PadButton(Uint8 button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = button;
    e.cbutton.state = SDL_PRESSED;
    return e;
}

SDL_Event Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

struct InputCase {
    const char* name;
    std::vector<SDL_Event> events;
    bool tap;
    core::Vec2 at;
    bool quit;
};

class SdlInputTest : public ::testing::TestWithParam<InputCase> {
  protected:
    void SetUp() override {
        std::string error;
        system_ = SdlSystem::Create(true, error);
        ASSERT_NE(system_, nullptr) << error;
        render_ = SdlRenderBackend::CreateOffscreen(error);
        ASSERT_NE(render_, nullptr) << error;
        input_ = std::make_unique<SdlInput>(*render_);
    }
    void TearDown() override {
        input_.reset();
        render_.reset();
        system_.reset();
    }
    void Push(std::vector<SDL_Event> events) {
        for (SDL_Event& e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    std::unique_ptr<SdlSystem> system_;
    std::unique_ptr<SdlRenderBackend> render_;
    std::unique_ptr<SdlInput> input_;
};

TEST_P(SdlInputTest, TurnsEventsIntoOneFrameOfInput) {
    const InputCase& c = GetParam();
    Push(c.events);
    core::PlatformInput input;
    input_->Poll(input);
    EXPECT_EQ(input.tapBegan, c.tap);
    if (c.tap) {
        EXPECT_FLOAT_EQ(input.tapPosition.x, c.at.x);
        EXPECT_FLOAT_EQ(input.tapPosition.y, c.at.y);
    }
    EXPECT_EQ(input.quit, c.quit);

    // The tap belongs to that frame only; a quit request stays.
    input_->Poll(input);
    EXPECT_FALSE(input.tapBegan);
    EXPECT_EQ(input.quit, c.quit);
}

const core::Vec2 kCentre{270, 480};

INSTANTIATE_TEST_SUITE_P(
    Events, SdlInputTest,
    ::testing::Values(
        InputCase{"LeftClick", {Click(100, 200)}, true, {100, 200}, false},
        InputCase{"RightClick", {Click(100, 200, SDL_BUTTON_RIGHT)}, false, {}, false},
        InputCase{"ClickMadeFromTouch",
                  {Click(100, 200, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
                  false,
                  {},
                  false},
        InputCase{"ClickOutsideScreen", {Click(600, 200), Click(10, 990)}, false, {}, false},
        InputCase{"Finger", {Finger(0.5f, 0.25f)}, true, {270, 240}, false},
        InputCase{"TouchMadeFromMouse", {Finger(0.5f, 0.25f, SDL_MOUSE_TOUCHID)}, false, {}, false},
        InputCase{"Space", {Key(SDLK_SPACE)}, true, kCentre, false},
        InputCase{"Return", {Key(SDLK_RETURN)}, true, kCentre, false},
        InputCase{"KeypadEnter", {Key(SDLK_KP_ENTER)}, true, kCentre, false},
        InputCase{"HeldKeyRepeats", {Key(SDLK_SPACE, 1)}, false, {}, false},
        InputCase{"OtherKey", {Key(SDLK_a)}, false, {}, false},
        InputCase{"PadA", {PadButton(SDL_CONTROLLER_BUTTON_A)}, true, kCentre, false},
        InputCase{"PadB", {PadButton(SDL_CONTROLLER_BUTTON_B)}, false, {}, false},
        InputCase{
            "TwoPressesKeepTheFirst", {Click(50, 60), Key(SDLK_SPACE)}, true, {50, 60}, false},
        InputCase{"Escape", {Key(SDLK_ESCAPE)}, false, {}, true},
        InputCase{"QuitEvent", {Quit()}, false, {}, true},
        InputCase{"TapAndQuit", {Click(5, 6), Quit()}, true, {5, 6}, true}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
