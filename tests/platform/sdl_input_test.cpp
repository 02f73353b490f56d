/*
 * Feeds SDL events through the real event queue and checks what SdlInput::Poll makes of them for
 * one frame. Small builders make the events, a table pairs event lists with the expected input,
 * and the fixture pushes them before a single Poll. A second Poll with the same PlatformInput
 * shows which values last for one frame. Later tests cover the script's Push commands and a
 * virtual pad that is attached and detached while running. SDL and the renderer have to exist
 * before SdlInput and outlive it.
 */
#include "platform/sdl_input.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl_system.hpp"

namespace platform {
namespace {

// Offscreen, window coordinates are logical pixels, so the cases below read directly.
SDL_Event Click(int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    // SDL_Event is a union, so it is cleared first; fields the test does not set then read as
    // zero.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    e.button.state = SDL_PRESSED;
    return e;
}

// SDL gives touches as fractions of the window: on the 540 by 960 screen (0.5, 0.25) is pixel
// (270, 240). The touch id separates a real finger from one SDL made out of a mouse click.
SDL_Event Finger(float nx, float ny, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = touch;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    return e;
}

// No modifier is held unless WithMod adds one. A non-zero `repeat` marks a key that is being held
// down.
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

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

using core::UiKey;

// One row of the table. The rows fill it by position, so the order of the fields matters: after
// the keys come quit, pause, back, fullscreen and focusLost. The ending "false, false, true" of
// PadB therefore means back. A new flag belongs at the end.
struct InputCase {
    const char* name;
    std::vector<SDL_Event> events;
    bool tap;
    core::Vec2 at;
    std::vector<UiKey> keys = {};
    bool quit = false, pause = false, back = false, fullscreen = false, focusLost = false;
};

class SdlInputTest : public ::testing::TestWithParam<InputCase> {
  protected:
    void SetUp() override {
        std::string error;
        system_ = SdlSystem::Create(true, error);
        ASSERT_NE(system_, nullptr) << error;
        render_ = SdlRenderBackend::CreateOffscreen(error);
        ASSERT_NE(render_, nullptr) << error;
        // The input is given the renderer because clicks and touches have to be turned into
        // positions on its screen.
        input_ = std::make_unique<SdlInput>(*render_);
    }
    void TearDown() override {
        // Released in the reverse order of SetUp: the input uses the renderer, and both need SDL.
        input_.reset();
        render_.reset();
        system_.reset();
    }
    void Push(std::vector<SDL_Event> events) {
        // SDL_PushEvent copies the event into the queue, so the local vector may go afterwards. It
        // returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
        // an error.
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
    // Without a tap the position carries no meaning, so it is left unchecked.
    if (c.tap) {
        EXPECT_FLOAT_EQ(input.tapPosition.x, c.at.x);
        EXPECT_FLOAT_EQ(input.tapPosition.y, c.at.y);
    }
    // The whole list is compared, so order and repeats count: Return and keypad Enter in one frame
    // give two Confirms.
    EXPECT_EQ(input.keys, c.keys);
    EXPECT_EQ(input.quit, c.quit);
    EXPECT_EQ(input.togglePause, c.pause);
    EXPECT_EQ(input.back, c.back);
    EXPECT_EQ(input.toggleFullscreen, c.fullscreen);
    EXPECT_EQ(input.focusLost, c.focusLost);

    // Everything belongs to that frame only; a quit request stays.
    input_->Poll(input);
    // The same struct goes in again with its old values still set, so Poll itself has to clear
    // them.
    EXPECT_FALSE(input.tapBegan);
    EXPECT_TRUE(input.keys.empty());
    EXPECT_FALSE(input.togglePause || input.back || input.toggleFullscreen || input.focusLost);
    EXPECT_EQ(input.quit, c.quit);
}

// For key events only: `key` shares its memory with the other members of the union.
SDL_Event WithMod(SDL_Event e, Uint16 mod) {
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event Pad(Uint8 button) {
    return PadButton(button);
}

// Positions run from 0 to 539 across and 0 to 959 down, so clicks at x = 540, y = 960 and x = -1
// are dropped. AltReturn expects no Confirm, so the shortcut must not press a button as well.
// Hidden followed by Shown within one frame cancels out and reports no lost focus. The lambda at
// the end names each case; GoogleTest requires such names to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Events, SdlInputTest,
    ::testing::Values(
        InputCase{"LeftClick", {Click(100, 200)}, true, {100, 200}},
        InputCase{"RightClick", {Click(100, 200, SDL_BUTTON_RIGHT)}, false, {}},
        InputCase{
            "ClickMadeFromTouch", {Click(100, 200, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)}, false, {}},
        InputCase{"ClickOutsideScreen", {Click(540, 200), Click(10, 960), Click(-1, 5)}, false, {}},
        InputCase{"Finger", {Finger(0.5f, 0.25f)}, true, {270, 240}},
        // A touch in a bar arrives clamped onto the screen's edge.
        InputCase{"FingerOnTheEdge", {Finger(0, 0.5f), Finger(0.5f, 1)}, false, {}},
        InputCase{"TouchMadeFromMouse", {Finger(0.5f, 0.25f, SDL_MOUSE_TOUCHID)}, false, {}},
        InputCase{"Space", {Key(SDLK_SPACE)}, false, {}, {UiKey::Confirm}},
        InputCase{"ReturnAndKeypadEnter",
                  {Key(SDLK_RETURN), Key(SDLK_KP_ENTER)},
                  false,
                  {},
                  {UiKey::Confirm, UiKey::Confirm}},
        InputCase{"Arrows",
                  {Key(SDLK_UP), Key(SDLK_DOWN), Key(SDLK_LEFT), Key(SDLK_RIGHT)},
                  false,
                  {},
                  {UiKey::Up, UiKey::Down, UiKey::Left, UiKey::Right}},
        InputCase{"TabAndShiftTab",
                  {Key(SDLK_TAB), WithMod(Key(SDLK_TAB), KMOD_LSHIFT)},
                  false,
                  {},
                  {UiKey::Next, UiKey::Previous}},
        InputCase{"HeldKeyRepeats", {Key(SDLK_SPACE, 1)}, false, {}},
        InputCase{"OtherKey", {Key(SDLK_a)}, false, {}},
        InputCase{"PadAAndDpad",
                  {Pad(SDL_CONTROLLER_BUTTON_A), Pad(SDL_CONTROLLER_BUTTON_DPAD_UP),
                   Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN), Pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                   Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)},
                  false,
                  {},
                  {UiKey::Confirm, UiKey::Up, UiKey::Down, UiKey::Left, UiKey::Right}},
        InputCase{"PadB", {Pad(SDL_CONTROLLER_BUTTON_B)}, false, {}, {}, false, false, true},
        InputCase{"PadStart", {Pad(SDL_CONTROLLER_BUTTON_START)}, false, {}, {}, false, true},
        InputCase{"EscapeAndPPause", {Key(SDLK_ESCAPE)}, false, {}, {}, false, true},
        InputCase{"P", {Key(SDLK_p)}, false, {}, {}, false, true},
        InputCase{"F11", {Key(SDLK_F11)}, false, {}, {}, false, false, false, true},
        InputCase{"AltReturn",
                  {WithMod(Key(SDLK_RETURN), KMOD_LALT)},
                  false,
                  {},
                  {},
                  false,
                  false,
                  false,
                  true},
        InputCase{"FocusLost",
                  {Window(SDL_WINDOWEVENT_FOCUS_LOST)},
                  false,
                  {},
                  {},
                  false,
                  false,
                  false,
                  false,
                  true},
        InputCase{"Minimised",
                  {Window(SDL_WINDOWEVENT_MINIMIZED)},
                  false,
                  {},
                  {},
                  false,
                  false,
                  false,
                  false,
                  true},
        InputCase{"Hidden",
                  {Window(SDL_WINDOWEVENT_HIDDEN)},
                  false,
                  {},
                  {},
                  false,
                  false,
                  false,
                  false,
                  true},
        InputCase{"FocusGained", {Window(SDL_WINDOWEVENT_FOCUS_GAINED)}, false, {}},
        InputCase{"HiddenAndShownAgain",
                  {Window(SDL_WINDOWEVENT_HIDDEN), Window(SDL_WINDOWEVENT_SHOWN)},
                  false,
                  {}},
        InputCase{"TwoClicksKeepTheFirst", {Click(50, 60), Click(70, 80)}, true, {50, 60}},
        InputCase{"QuitEvent", {Quit()}, false, {}, {}, true},
        InputCase{"TapAndQuit", {Click(5, 6), Quit()}, true, {5, 6}, {}, true}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// The script's key, pad and focus commands make the same events a real device would.
TEST_F(SdlInputTest, PushedKeysPadButtonsAndFocusArriveAsRealOnes) {
    std::string error;
    ASSERT_TRUE(input_->PushKey("Return", error)) << error;
    ASSERT_TRUE(input_->PushKey("Shift+Tab", error)) << error;
    // The pad button goes through the same queue as the keys, so the expected list follows the
    // order of the three calls.
    ASSERT_TRUE(input_->PushPadButton("dpup", error)) << error;
    core::PlatformInput input;
    input_->Poll(input);
    EXPECT_EQ(input.keys, (std::vector<UiKey>{UiKey::Confirm, UiKey::Previous, UiKey::Up}));

    ASSERT_TRUE(input_->PushKey("Alt+Return", error)) << error;
    ASSERT_TRUE(input_->PushKey("Escape", error)) << error;
    ASSERT_TRUE(input_->PushPadButton("b", error)) << error;
    input_->PushFocus(false);
    input_->Poll(input);
    // None of these four is a menu key. Alt+Return in particular must not leave a Confirm behind.
    EXPECT_TRUE(input.keys.empty());
    EXPECT_TRUE(input.toggleFullscreen && input.togglePause && input.back && input.focusLost);

    // An unknown name gives false and is repeated in the error, so whoever wrote the script can
    // see which word was wrong.
    EXPECT_FALSE(input_->PushKey("Launch Rocket", error));
    EXPECT_NE(error.find("Launch Rocket"), std::string::npos);
    EXPECT_FALSE(input_->PushPadButton("z", error));
    EXPECT_NE(error.find("\"z\""), std::string::npos);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A pad plugged in after start-up: SDL's virtual joystick stands in for the hardware.
TEST(SdlPadTest, APadPluggedInLaterIsOpenedAndItsButtonsArrive) {
    std::string error;
    auto system = SdlSystem::Create(true, error);
    ASSERT_NE(system, nullptr) << error;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    auto render = SdlRenderBackend::CreateOffscreen(error);
    ASSERT_NE(render, nullptr) << error;
    // Declared after the system and the renderer, so it is destroyed before them.
    SdlInput input(*render);
    core::PlatformInput frame;
    input.Poll(frame);
    // The starting point: no pad is open, so the counts of 1 and 0 below come from the virtual pad
    // alone.
    ASSERT_EQ(input.OpenPadCount(), 0u);

    SDL_VirtualJoystickDesc pad{};
    pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // Described as a game controller, so that SDL offers it through the controller interface and
    // its button numbers match SDL_CONTROLLER_BUTTON_*.
    pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    pad.naxes = SDL_CONTROLLER_AXIS_MAX;
    pad.name = "test pad";
    // This returns a device index, a place in the current list of devices, and not the lasting
    // instance id that the lookup below needs.
    const int device = SDL_JoystickAttachVirtualEx(&pad);
    ASSERT_GE(device, 0) << SDL_GetError();
    input.Poll(frame);
    EXPECT_EQ(input.OpenPadCount(), 1u) << "the pad plugged in was not opened";

    // SDL finds a joystick by instance id only while it is open, so this has to come after the
    // Poll that opened the pad.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    // Setting the virtual button only stores its state. The update is what compares it with the
    // last state and queues the press that Poll reads.
    SDL_JoystickUpdate();
    input.Poll(frame);
    EXPECT_EQ(frame.keys, std::vector<UiKey>{UiKey::Confirm});

    // Detaching queues the removal, and the next Poll has to close the pad in answer to it.
    SDL_JoystickDetachVirtual(device);
    input.Poll(frame);
    EXPECT_EQ(input.OpenPadCount(), 0u) << "the pad pulled out was kept open";
}

}  // namespace
}  // namespace platform
