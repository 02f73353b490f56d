/*
 * Turns SDL's queued events into one frame of game input and can queue synthetic events that take
 * the same route. Poll wipes the caller's input, passes each waiting event to Impl::Handle in
 * queue order, then copies the drag state out. Presses and taps go straight into the input and
 * last one frame, while the drag pointer and the open pads stay in Impl between frames. The push
 * methods only queue an event, so its effect shows at the next Poll.
 */
#include "platform/sdl_input.hpp"

#include <SDL.h>

#include <unordered_map>

namespace platform {

namespace {

// Once a logical size is set, SDL's renderer has already moved mouse events onto the logical
// screen (offscreen, window pixels are logical pixels): a click outside it was in a bar.
bool MouseOnScreen(int x, int y, core::Vec2& out) {
    // The far edges are excluded: x may run from 0 to the width minus 1. On false `out` is left as
    // it was.
    if (x < 0 || y < 0 || x >= static_cast<int>(core::kScreenWidth) ||
        y >= static_cast<int>(core::kScreenHeight))
        return false;
    out = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// Touches arrive as 0 to 1 of the logical screen, those in a bar clamped onto its edge.
bool TouchOnScreen(float nx, float ny, core::Vec2& out) {
    // The comparisons are strict because a touch in a bar arrives as exactly 0 or 1; accepting
    // those values would turn it into a tap on the screen's edge.
    if (!(nx > 0 && nx < 1 && ny > 0 && ny < 1)) return false;  // also NaN
    out = {nx * core::kScreenWidth, ny * core::kScreenHeight};
    return true;
}

// Where a drag is: anywhere on or off the screen, held onto it.
core::Vec2 OntoScreen(float x, float y) {
    // Only NaN differs from itself, and it becomes 0. Unlike a tap, a drag may rest exactly on the
    // far edge: -5 gives 0, and anything above `hi` gives `hi`.
    auto clamp = [](float v, float hi) { return v != v ? 0 : v < 0 ? 0 : v > hi ? hi : v; };
    return {clamp(x, core::kScreenWidth), clamp(y, core::kScreenHeight)};
}

// Relies on Poll having cleared `tapBegan`. A second left click in the same frame is dropped here,
// yet Handle still moves the drag pointer to it.
void Tap(core::PlatformInput& input, core::Vec2 at) {
    if (input.tapBegan) return;  // the first click of the frame wins
    input.tapBegan = true;
    input.tapPosition = at;
}

// Keys and digits are appended, so several presses in one frame keep their order. The toggles are
// plain flags: two Escape presses read by one Poll count as one.
void Key(const SDL_KeyboardEvent& key, core::PlatformInput& input) {
    if (key.repeat != 0) return;  // a held key is one press
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    switch (key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
        case SDLK_p:
            input.togglePause = true;
            break;
        case SDLK_F11:
            input.toggleFullscreen = true;
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            // With Alt held no Confirm is sent, so switching to fullscreen does not also press
            // whatever has the focus.
            if (alt)
                input.toggleFullscreen = true;
            else
                input.keys.push_back(core::UiKey::Confirm);
            break;
        case SDLK_SPACE:
            input.keys.push_back(core::UiKey::Confirm);
            break;
        case SDLK_UP:
            input.keys.push_back(core::UiKey::Up);
            break;
        case SDLK_DOWN:
            input.keys.push_back(core::UiKey::Down);
            break;
        case SDLK_LEFT:
            input.keys.push_back(core::UiKey::Left);
            break;
        case SDLK_RIGHT:
            input.keys.push_back(core::UiKey::Right);
            break;
        case SDLK_TAB:
            input.keys.push_back((key.keysym.mod & KMOD_SHIFT) != 0 ? core::UiKey::Previous
                                                                    : core::UiKey::Next);
            break;
        default:
            // Both ranges run upwards from 1, so subtraction gives the digit: SDLK_7 - SDLK_0 is
            // 7, and keypad 4 is 3 past SDLK_KP_1, plus 1. SDL places keypad 0 after keypad 9,
            // hence the base of 1. Zero is ignored on both.
            if (key.keysym.sym >= SDLK_1 && key.keysym.sym <= SDLK_9)
                input.digits.push_back(static_cast<int>(key.keysym.sym - SDLK_0));
            else if (key.keysym.sym >= SDLK_KP_1 && key.keysym.sym <= SDLK_KP_9)
                input.digits.push_back(static_cast<int>(key.keysym.sym - SDLK_KP_1) + 1);
            break;
    }
}

void PadButton(Uint8 button, core::PlatformInput& input) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            input.keys.push_back(core::UiKey::Confirm);
            break;
        case SDL_CONTROLLER_BUTTON_B:
            input.back = true;
            break;
        case SDL_CONTROLLER_BUTTON_START:
            input.togglePause = true;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            input.keys.push_back(core::UiKey::Up);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            input.keys.push_back(core::UiKey::Down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            input.keys.push_back(core::UiKey::Left);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            input.keys.push_back(core::UiKey::Right);
            break;
        default:
            break;
    }
}

}  // namespace

// What has to survive from one Poll to the next, since the caller's input is wiped each time.
struct SdlInput::Impl {
    SdlRenderBackend& render;
    // Owned handles, keyed by instance id because that is what a removal event carries.
    std::unordered_map<SDL_JoystickID, SDL_GameController*> pads;
    // The pointer a drag follows: the left button, or the first finger down (one at a time).
    bool mouseHeld = false;
    bool fingerHeld = false;
    // Meaningful only while `fingerHeld` is true.
    SDL_FingerID finger = 0;
    // Shared by mouse and finger, and kept after release, so the position reported then is where
    // the drag ended.
    core::Vec2 pointer;

    explicit Impl(SdlRenderBackend& r) : render(r) {}
    ~Impl() {
        for (auto& [id, pad] : pads) SDL_GameControllerClose(pad);
    }

    void Handle(const SDL_Event& e, core::PlatformInput& input) {
        core::Vec2 at;
        switch (e.type) {
            case SDL_QUIT:
                input.quit = true;
                break;
            case SDL_KEYDOWN:
                Key(e.key, input);
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL also reports each touch as a click from SDL_TOUCH_MOUSEID; the finger
                // event already counts it.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                // A press in a bar sets nothing, so moving onto the screen with the button still
                // down starts no drag.
                if (MouseOnScreen(e.button.x, e.button.y, at)) {
                    Tap(input, at);
                    mouseHeld = true;
                    pointer = at;
                }
                break;
            case SDL_MOUSEBUTTONUP:
                // The position is not checked: a release off the screen must end the drag too.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    mouseHeld = false;
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID && mouseHeld)
                    pointer =
                        OntoScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                break;
            case SDL_FINGERDOWN:
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // a click dressed as a touch
                if (TouchOnScreen(e.tfinger.x, e.tfinger.y, at)) {
                    Tap(input, at);
                    // A second finger can still tap, but it does not take over the drag, not even
                    // after the first one lifts; that needs a new touch.
                    if (!fingerHeld) {
                        fingerHeld = true;
                        finger = e.tfinger.fingerId;
                        pointer = at;
                    }
                }
                break;
            case SDL_FINGERMOTION:
                if (fingerHeld && e.tfinger.fingerId == finger &&
                    e.tfinger.touchId != SDL_MOUSE_TOUCHID)
                    pointer = OntoScreen(e.tfinger.x * core::kScreenWidth,
                                         e.tfinger.y * core::kScreenHeight);
                break;
            case SDL_FINGERUP:
                if (fingerHeld && e.tfinger.fingerId == finger) fingerHeld = false;
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                PadButton(e.cbutton.button, input);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // Here `which` is a device index, valid only for opening; the lasting instance id
                // has to be asked from the opened pad.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    const SDL_JoystickID id =
                        SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    auto [it, added] = pads.emplace(id, pad);
                    if (!added) SDL_GameControllerClose(pad);  // already open: drop the extra ref
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED: {
                // Here `which` is the instance id. The entry is erased along with the close, so
                // the destructor cannot close the same pad again.
                auto it = pads.find(e.cdevice.which);
                if (it != pads.end()) {
                    SDL_GameControllerClose(it->second);
                    pads.erase(it);
                }
                break;
            }
            case SDL_WINDOWEVENT:
                // A window being made or restored may be hidden and shown again within one
                // frame: only a loss that is not taken back by a later event counts.
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        input.focusLost = true;
                        // The release may go to another window: no drag outlives the focus.
                        mouseHeld = fingerHeld = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                        // Takes back only the report. Hidden then shown within one Poll leaves
                        // `focusLost` false, but a drag ended by the loss stays ended until a new
                        // press.
                        input.focusLost = false;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_RENDER_DEVICE_RESET:
                // This frees the cached pictures and the kept backdrop as well as the labels; they
                // are made again when next drawn.
                render.DropTextCache();  // their textures went with the device
                break;
            default:
                break;
        }
    }

    // SDL returns 1 when the event was queued, 0 when a filter dropped it and a negative number on
    // error; the last two both count as failure.
    static bool Push(SDL_Event& e, std::string& error) {
        if (SDL_PushEvent(&e) == 1) return true;
        error = std::string("could not queue the event: ") + SDL_GetError();
        return false;
    }
};

SdlInput::SdlInput(SdlRenderBackend& render) : impl_(std::make_unique<Impl>(render)) {}
// Defined here, where Impl is complete, because the unique_ptr's deleter needs the full type.
SdlInput::~SdlInput() = default;

void SdlInput::Poll(core::PlatformInput& input) {
    // Saved across the reset so a quit request stays set until the caller clears it.
    const bool quit = input.quit;
    input = {};
    input.quit = quit;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) impl_->Handle(e, input);
    // Read after the queue is drained, so it is the state at the end of the frame: a click pressed
    // and released within one Poll gives `tapBegan` with `pointerDown` false.
    input.pointerDown = impl_->mouseHeld || impl_->fingerHeld;
    input.pointerPosition = impl_->pointer;
}

bool SdlInput::WaitForEvent(int milliseconds) {
    // With a null event SDL leaves the waiting event in the queue, so the next Poll still reads
    // it.
    return SDL_WaitEventTimeout(nullptr, milliseconds) == 1;
}

bool SdlInput::PushKey(const std::string& name, std::string& error) {
    Uint16 mod = KMOD_NONE;
    std::string key = name;
    // Each prefix is tried once, in this order, at the front of what remains. "Shift+Alt+Return"
    // sets both modifiers and leaves "Return"; combined prefixes must therefore come as Shift,
    // Alt, Ctrl.
    for (auto [prefix, bits] : {std::pair<const char*, Uint16>{"Shift+", KMOD_LSHIFT},
                                {"Alt+", KMOD_LALT},
                                {"Ctrl+", KMOD_LCTRL}}) {
        const std::string p = prefix;
        // The strict size test leaves a bare "Alt+" whole, so it fails the name lookup instead of
        // becoming an empty name.
        if (key.size() > p.size() && key.compare(0, p.size(), p) == 0) {
            mod = static_cast<Uint16>(mod | bits);
            key.erase(0, p.size());
        }
    }
    const SDL_Keycode sym = SDL_GetKeyFromName(key.c_str());
    if (sym == SDLK_UNKNOWN) {
        error = "no key is named \"" + name +
                "\" (SDL key names: Return, Space, Escape, Tab, Up, F11, ...)";
        return false;
    }
    // Zeroing leaves `repeat` at 0; otherwise Key would discard the press as a held key.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    // Key reads the modifiers from the event, not from the live keyboard, so they have to travel
    // with it.
    e.key.keysym.mod = mod;
    return Impl::Push(e, error);
}

bool SdlInput::PushPadButton(const std::string& name, std::string& error) {
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
    if (button == SDL_CONTROLLER_BUTTON_INVALID) {
        error = "no pad button is named \"" + name + "\" (a, b, x, y, start, back, dpup, ...)";
        return false;
    }
    // No pad id is set and none is needed: Handle looks only at the button, so this works with no
    // pad connected.
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = SDL_PRESSED;
    return Impl::Push(e, error);
}

void SdlInput::PushFocus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    // The id is 0 when there is no window. Handle does not compare it, so focus changes work
    // offscreen too.
    e.window.windowID = impl_->render.WindowId();
    SDL_PushEvent(&e);
}

// Pads are opened while Poll handles their arrival, so one just plugged in is counted only after
// the next Poll.
size_t SdlInput::OpenPadCount() const {
    return impl_->pads.size();
}

}  // namespace platform
