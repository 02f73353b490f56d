// The pause panel over every window of the garden and of a run: drawn over all of it, and the
// only thing that takes a tap or a key.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/render.hpp"
#include "tests/home/home_fixture.hpp"

namespace {

using run::fixture::Advance;
using run::fixture::Frames;
using run::fixture::Press;

// What a frame drew, in order: the pictures and the texts.
class OrderBackend final : public core::RenderBackend {
  public:
    // Borrowed pointers, used only to tell one picture from another and never followed. They mean
    // something as long as the scene keeps its images.
    std::vector<const core::Mesh*> pictures;
    std::vector<std::string> texts;
    // Starting afresh with each frame means the lists hold just the last frame drawn.
    void BeginFrame(core::Color) override {
        pictures.clear();
        texts.clear();
    }
    // Triangles are not recorded, so the drawing order is judged by pictures and texts alone.
    void DrawTriangles(const std::vector<core::ScreenVertex>&, const std::vector<int>&) override {}
    void DrawSprite(const core::SpriteDraw& sprite) override {
        pictures.push_back(sprite.image->get());
    }
    void DrawText(const std::string& text, core::Vec2, const core::TextStyle&) override {
        texts.push_back(text);
    }
    void EndFrame() override {}
    bool SavePng(const std::string&, std::string& error) override {
        error = "recording only";
        return false;
    }
};

// Climbs from the object through its parents and starts with the object itself, so the root counts
// as being under itself.
bool Under(const core::GameObject& o, const core::GameObject& root) {
    for (const core::GameObject* p = &o; p; p = p->parent())
        if (p == &root) return true;
    return false;
}

struct PauseCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::function<void(core::Engine&)> open;
    std::string shownControl;  // a control of the window, up before the pause
};

class PauseOverWindows : public home::fixture::RealHome,
                         public ::testing::WithParamInterface<PauseCase> {
  public:
    using RealHome::engine;
    using RealHome::game;
    using RealHome::store;
};

// A run from the garden with five stars saved spots a rare creature; a fall offers the revive.
void FallIntoTheReviveOffer(core::Engine& e) {
    ASSERT_TRUE(Press(e, "StartGame"));
    Advance(e, 1);
    // The star window comes up before the spotted window, so they are closed in that order, with
    // two frames for each change to take effect.
    ASSERT_TRUE(Press(e, "ClosePurpleStarWindow"));
    Frames(e, 2);
    ASSERT_TRUE(Press(e, "CloseSpottedWindow"));
    Frames(e, 2);
    // Ends the run directly instead of playing until a real fall; the second after it brings up
    // the offer.
    e.FindFirst<run::ManagerGame>()->GameOver();
    Advance(e, 1);
}

// Opens one window, pauses over it, then checks two things: that the panel's pictures and texts
// close the drawn frame, and that a tap at the window's own control does not reach it.
TEST_P(PauseOverWindows, ThePanelIsDrawnOverTheWindowAndAloneTakesTaps) {
    const PauseCase& c = GetParam();
    // The creatures and the saved values are set before StartHome, so the garden starts with them.
    Own({0, 1, 2});
    store.SetInt(keys::kAge, 20);
    store.SetInt(keys::kCoinCount, 9000);
    // The two revive cases need these five stars: their helper expects the star window at the
    // start of the run.
    store.SetInt(keys::kPurpleStar, 5);
    StartHome();
    Advance(3);
    c.open(engine());
    // An ASSERT that fails inside open leaves only that function, so this check is what stops the
    // test when the window is missing.
    ASSERT_TRUE(run::fixture::Shown(engine(), c.shownControl)) << "the window did not open";

    core::Vec2 at;
    int windowPresses = 0;
    for (core::Button* b : engine().ShownButtons())
        if (b->name() == c.shownControl) {
            // Taken while the window is still on top; after the pause the same point is tapped
            // again.
            at = b->Center();
            // Counts the presses and then calls the handler that was there, so the button behaves
            // as before. The counter is a local held by reference, so the handler must not run
            // after the test ends.
            b->onClick = [&windowPresses, then = b->onClick] {
                ++windowPresses;
                if (then) then();
            };
        }

    game->Pause();
    Frames(engine(), 1);
    const std::vector<std::string> panelControls{"Resume", "ToggleSound", "ToggleMusic",
                                                 "ReturnHome", "Quit"};
    // Order matters in the comparison that follows, as it is between two vectors.
    std::vector<std::string> listed = game->Dump().at("controls");
    EXPECT_EQ(listed, panelControls) << "only the panel's controls are listed while paused";

    // The panel's pictures and texts are the last drawn.
    core::GameObject& panel = *engine().FindRoot("pausePanel");
    OrderBackend backend;
    engine().Render(backend);
    std::vector<const core::Mesh*> panelPictures;
    // Sprites without an image are left out, because they have no picture to find among those
    // drawn.
    for (auto* s : engine().FindAll<core::SpriteRenderer>())
        if (Under(s->gameObject(), panel) && s->image) panelPictures.push_back(s->image.get());
    std::vector<std::string> panelTexts;
    for (auto* l : engine().ShownLabels())
        if (Under(l->gameObject(), panel)) panelTexts.push_back(l->text);
    // The iterators below step back from the end by the panel's counts; with fewer items drawn
    // than that they would pass the beginning.
    ASSERT_GE(backend.pictures.size(), panelPictures.size());
    ASSERT_GE(backend.texts.size(), panelTexts.size());
    // With 12 pictures drawn and 4 in the panel, this takes those at 8 to 11.
    std::vector<const core::Mesh*> lastPictures(backend.pictures.end() - panelPictures.size(),
                                                backend.pictures.end());
    std::vector<std::string> lastTexts(backend.texts.end() - panelTexts.size(),
                                       backend.texts.end());
    // The scene search and the drawing may list the same items in different orders, so both sides
    // are sorted. Repeated pictures still have to match in number.
    std::sort(panelPictures.begin(), panelPictures.end());
    std::sort(lastPictures.begin(), lastPictures.end());
    std::sort(panelTexts.begin(), panelTexts.end());
    std::sort(lastTexts.begin(), lastTexts.end());
    EXPECT_EQ(lastPictures, panelPictures);
    EXPECT_EQ(lastTexts, panelTexts);

    // A tap where the window's control was lands on the panel or its shade, never on the window.
    EXPECT_FALSE(game->quitRequested());
    run::fixture::Tap(engine(), at);
    EXPECT_EQ(windowPresses, 0) << "the window under the panel answered";
}

INSTANTIATE_TEST_SUITE_P(
    EveryWindow, PauseOverWindows,
    ::testing::Values(
        PauseCase{"Store", [](core::Engine& e) { ASSERT_TRUE(Press(e, "OpenStoreWindow")); },
                  "CloseStoreWindow"},
        PauseCase{"CharacterMenu",
                  [](core::Engine& e) { ASSERT_TRUE(Press(e, "OpenCharacterSelectionWindow")); },
                  "CloseCharacterSelectionWindow"},
        PauseCase{"GiftPad", [](core::Engine& e) { ASSERT_TRUE(Press(e, "OpenFreeWindow")); }, "5"},
        PauseCase{"Credits", [](core::Engine& e) { ASSERT_TRUE(Press(e, "OpenCreditsWindow")); },
                  "CloseCreditsWindow"},
        PauseCase{"Leaderboard", [](core::Engine& e) { ASSERT_TRUE(Press(e, "OpenLeaderboard")); },
                  "CloseLeaderboard"},
        PauseCase{"ReviveOffer", [](core::Engine& e) { FallIntoTheReviveOffer(e); }, "PayToRevive"},
        PauseCase{"AdvertisementCard",
                  [](core::Engine& e) {
                      // The advertisement is reached from the revive offer, so that has to be up
                      // first.
                      FallIntoTheReviveOffer(e);
                      ASSERT_TRUE(Press(e, "WatchAdToRevive"));
                      // 360 frames, which is six seconds at 60 frames a second.
                      Frames(e, 6 * 60);  // real seconds: the close control shows
                  },
                  "CloseAd"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
