// Which shown window is on top: the highest layer, the latest made among equals.

#include "core/ui_window.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/engine.hpp"
#include "core/render.hpp"
#include "core/ui_focus.hpp"
#include "tests/core/scene_fixture.hpp"

namespace core {
namespace {

class UiWindowTest : public testing_support::SceneTest {
  protected:
    // Makes a window under the current ui, which must be set first. The button's ButtonDef name
    // equals the window's mainControl, which is how the focus finds it; the name of the button's
    // object plays no part.
    GameObject& Window(Engine& e, const std::string& name, int layer) {
        GameObject& w = e.CreateObject(name, ui);
        w.Add<UiWindow>({.mainControl = name + "Main", .layer = layer});
        GameObject& b = e.CreateObject(name + "Button", &w);
        b.Add<Button>(ButtonDef{name + "Main", {40, 40}, [] {}});
        return w;
    }
    // An empty string stands for no window shown.
    std::string Top() {
        UiWindow* w = engine.focus().TopWindow();
        return w ? w->gameObject().name : "";
    }
    GameObject* ui = nullptr;
};

TEST_F(UiWindowTest, TheHighestLayerIsOnTopThenTheLatestMadeAmongEquals) {
    GameObject *low = nullptr, *first = nullptr, *second = nullptr, *high = nullptr;
    Build([&](Engine& e) {
        ui = &e.CreateUiRoot("ui");
        // The highest layer is made first, so creation order alone would put it at the bottom.
        high = &Window(e, "high", 5);
        low = &Window(e, "low", -1);
        first = &Window(e, "first", 0);
        second = &Window(e, "second", 0);
    });
    EXPECT_EQ(Top(), "high");
    high->SetActive(false);
    EXPECT_EQ(Top(), "second");
    // The focus follows the top window: hiding high hands it to the main control of second.
    EXPECT_EQ(engine.focus().Focused()->name(), "secondMain");
    second->SetActive(false);
    EXPECT_EQ(Top(), "first");
    first->SetActive(false);
    EXPECT_EQ(Top(), "low");
    low->SetActive(false);
    EXPECT_EQ(Top(), "");
    // Shown again, a window takes its place by layer, not by when it came back.
    first->SetActive(true);
    high->SetActive(true);
    EXPECT_EQ(Top(), "high");
}

TEST_F(UiWindowTest, ADestroyedWindowLeavesTheTop) {
    GameObject* top = nullptr;
    Build([&](Engine& e) {
        ui = &e.CreateUiRoot("ui");
        Window(e, "under", 0);
        top = &Window(e, "over", 0);
    });
    EXPECT_EQ(Top(), "over");
    engine.Destroy(*top);
    // The top is read only after a full frame, so the test does not settle what it is straight
    // after Destroy.
    Frames(1);
    EXPECT_EQ(Top(), "under");
}

TEST_F(UiWindowTest, AWindowUnderAHiddenParentIsNotShown) {
    GameObject* holder = nullptr;
    Build([&](Engine& e) {
        ui = &e.CreateUiRoot("ui");
        holder = &e.CreateObject("holder", ui);
        // Window takes its parent from ui, so ui points at holder while inner is made and is then
        // put back.
        GameObject* keep = ui;
        ui = holder;
        Window(e, "inner", 0);
        ui = keep;
        // Only the holder is switched off. The window's own active state is never touched, so the
        // parent alone decides whether it is shown.
        holder->SetActive(false);
    });
    EXPECT_EQ(Top(), "");
    holder->SetActive(true);
    EXPECT_EQ(Top(), "inner");
}

}  // namespace
}  // namespace core
