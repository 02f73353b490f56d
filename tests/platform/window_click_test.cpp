// Real SDL mouse and touch events pushed into a real window at several sizes: each lands on the
// control drawn under it, and one in the letterbox bars on nothing.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "core/render.hpp"
#include "platform/sdl_input.hpp"
#include "platform/sdl_render.hpp"
#include "platform/sdl_system.hpp"
#include "tests/platform/sdl_events.hpp"

namespace platform {
namespace {

struct WindowCase {
    const char* name;
    int width, height;
    bool fullscreen;
};

// Where SDL letterboxes the 540 x 960 screen in a window of that size, worked out on its own.
struct Letterbox {
    float scale, left, top;
    explicit Letterbox(int w, int h) {
        scale = std::min(static_cast<float>(w) / 540, static_cast<float>(h) / 960);
        left = (static_cast<float>(w) - 540 * scale) / 2;
        top = (static_cast<float>(h) - 960 * scale) / 2;
    }
    SDL_Point ToWindow(core::Vec2 logical) const {
        return {static_cast<int>(left + logical.x * scale),
                static_cast<int>(top + logical.y * scale)};
    }
};

class WindowClickTest : public ::testing::TestWithParam<WindowCase> {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        std::string error;
        system_ = SdlSystem::Create(false, error);
        ASSERT_NE(system_, nullptr) << error;
        render_ = SdlRenderBackend::CreateWindow("clicks", {}, error);
        ASSERT_NE(render_, nullptr) << error;
        window_ = SDL_GetWindowFromID(render_->WindowId());
        ASSERT_NE(window_, nullptr);
        if (GetParam().fullscreen)
            render_->SetFullscreen(true);
        else
            SDL_SetWindowSize(window_, GetParam().width, GetParam().height);
        input_ = std::make_unique<SdlInput>(*render_);
        Settle();
        SDL_GetWindowSize(window_, &width_, &height_);
        if (!GetParam().fullscreen) {
            ASSERT_EQ(width_, GetParam().width);
            ASSERT_EQ(height_, GetParam().height);
        }

        engine_.RegisterScene(0, "clicks", [this](core::Engine& e) {
            core::GameObject& ui = e.CreateUiRoot("canvas");
            for (const auto& [name, at, size] : kControls) {
                core::GameObject& o = e.CreateObject(name, &ui);
                o.SetLocalPosition({at.x, at.y, 0});
                o.Add<core::Button>(name, size,
                                    [this, name = std::string(name)] { pressed_.push_back(name); });
            }
        });
        engine_.LoadSceneNow(0);
    }
    void TearDown() override {
        input_.reset();
        render_.reset();
        system_.reset();
    }

    // Lets the window's resize reach the renderer, and drops whatever else came of it.
    void Settle() {
        core::PlatformInput ignored;
        for (int i = 0; i < 3; ++i) {
            SDL_PumpEvents();
            input_->Poll(ignored);
        }
        engine_.Render(*render_);
    }

    // The controls pressed by one frame of the pushed events.
    std::vector<std::string> Press(std::vector<SDL_Event> events) {
        for (SDL_Event& e : events) EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        pressed_.clear();
        core::PlatformInput input;
        input_->Poll(input);
        tapped_ = input.tapBegan;
        engine_.Frame(1.0f / 60, input);
        return pressed_;
    }

    SDL_Event Click(SDL_Point at) const {
        return testing_support::LeftClick(render_->WindowId(), at);
    }
    // Touch devices report fingers as 0 to 1 of the window.
    SDL_Event Touch(SDL_Point at) const {
        SDL_Event e{};
        e.type = SDL_FINGERDOWN;
        e.tfinger.touchId = 3;
        e.tfinger.fingerId = 1;
        e.tfinger.windowID = render_->WindowId();
        e.tfinger.x = (static_cast<float>(at.x) + 0.5f) / static_cast<float>(width_);
        e.tfinger.y = (static_cast<float>(at.y) + 0.5f) / static_cast<float>(height_);
        e.tfinger.pressure = 1;
        return e;
    }
    // Points in the bars: left and right of a tall screen in a wide window, above and below
    // it in a narrow one. Those next to the screen are one logical pixel out: SDL's whole-number
    // mapping rounds anything nearer onto the edge pixel.
    std::vector<SDL_Point> BarPoints() const {
        Letterbox box(width_, height_);
        const int near = static_cast<int>(std::ceil(box.scale)) + 1;
        std::vector<SDL_Point> points;
        if (box.left >= 2) {
            points.push_back({static_cast<int>(box.left / 2), height_ / 2});
            points.push_back({static_cast<int>(box.left) - near, 300 * height_ / 960});
            points.push_back({width_ - static_cast<int>(box.left / 2), height_ / 2});
        }
        if (box.top >= 2) {
            points.push_back({width_ / 2, static_cast<int>(box.top / 2)});
            points.push_back({width_ / 2 + 170, static_cast<int>(box.top) - near});
            points.push_back({width_ / 2, height_ - static_cast<int>(box.top / 2)});
        }
        return points;
    }

    struct Control {
        const char* name;
        core::Vec2 at, size;
    };
    // "Let's go" in the middle, "Play again" low down, and two that touch the screen's edges,
    // where a click in the bar beside them must still do nothing.
    static constexpr Control kControls[] = {{"LetsGo", {270, 480}, {240, 100}},
                                            {"PlayAgain", {270, 800}, {280, 90}},
                                            {"LeftEdge", {30, 300}, {60, 120}},
                                            {"TopEdge", {470, 30}, {120, 60}}};

    std::unique_ptr<SdlSystem> system_;
    std::unique_ptr<SdlRenderBackend> render_;
    std::unique_ptr<SdlInput> input_;
    SDL_Window* window_ = nullptr;
    int width_ = 0, height_ = 0;
    core::MemoryStore store_;
    core::NullAudioBackend audio_;
    core::Engine engine_{store_, audio_, 1};
    std::vector<std::string> pressed_;
    bool tapped_ = false;
};

TEST_P(WindowClickTest, AClickOrTouchPressesTheControlDrawnUnderIt) {
    Letterbox box(width_, height_);
    for (const Control& c : kControls) {
        const SDL_Point at = box.ToWindow(c.at);
        EXPECT_EQ(Press({Click(at)}), std::vector<std::string>{c.name})
            << "click at " << at.x << "," << at.y << " in " << width_ << "x" << height_;
        EXPECT_EQ(Press({Touch(at)}), std::vector<std::string>{c.name})
            << "touch at " << at.x << "," << at.y << " in " << width_ << "x" << height_;
    }
}

TEST_P(WindowClickTest, AClickOrTouchInTheBarsDoesNothing) {
    const std::vector<SDL_Point> bars = BarPoints();
    ASSERT_FALSE(bars.empty()) << width_ << "x" << height_ << " has no bars";
    for (const SDL_Point& at : bars) {
        EXPECT_TRUE(Press({Click(at)}).empty()) << "click at " << at.x << "," << at.y;
        EXPECT_FALSE(tapped_) << "click at " << at.x << "," << at.y;
        EXPECT_TRUE(Press({Touch(at)}).empty()) << "touch at " << at.x << "," << at.y;
        EXPECT_FALSE(tapped_) << "touch at " << at.x << "," << at.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowClickTest,
                         ::testing::Values(WindowCase{"Wide1280x720", 1280, 720, false},
                                           WindowCase{"Wide1920x1080", 1920, 1080, false},
                                           WindowCase{"Narrow400x1000", 400, 1000, false},
                                           WindowCase{"Fullscreen", 0, 0, true}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace platform
