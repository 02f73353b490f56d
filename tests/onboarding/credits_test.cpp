// The credits: the poster rule, the page slide and the link that opens only https:// addresses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "onboarding/click_to_web.hpp"
#include "onboarding/credits_page_manager.hpp"
#include "tests/core/recording_audio_backend.hpp"
#include "tests/home/menus_fixture.hpp"

namespace onboarding {
namespace {

// A bare engine holding just the credits' pages: three pages and four posters.
class CreditsPages : public ::testing::Test {
  protected:
    // The pages, their parent and the posters must all be in place before the frame at the end,
    // which runs the component's start-up.
    CreditsPages() : engine(store, audio) {
        core::GameObject& root = engine.CreateObject("credits");
        parent = &engine.CreateObject("pageParent", &root);
        pages = &root.Add<CreditsPageManager>();
        pages->pageXPos = {0, -10, -20};
        pages->pageParent = parent;
        for (int i = 0; i < 4; ++i)
            pages->posters.emplace_back(&engine.CreateObject("poster" + std::to_string(i), parent));
        // A frame of zero length runs start-up without moving the clock, so the page parent has
        // not begun to slide when a test starts.
        engine.Frame(0.0f, {});
    }
    // Reads the posters' own switches, in list order, whatever the state of their parents.
    std::vector<bool> Shown() {
        std::vector<bool> shown;
        for (const auto& p : pages->posters) shown.push_back(p->activeSelf());
        return shown;
    }

    // The store and the audio backend are declared before the engine that is built on them, so
    // they also outlive it.
    core::MemoryStore store;
    testing_support::RecordingAudioBackend audio;
    core::Engine engine;
    core::GameObject* parent = nullptr;
    CreditsPageManager* pages = nullptr;
};

// The count is page + 2, held at 4: page 0 shows two posters, page 1 three, and page 2 and later
// all four. Pages past the last real one are asked for as well, to check that the count stays put.
TEST(CreditsPosterRule, TwoOnTheFirstPageThreeOnTheSecondAllFromTheThird) {
    const int shown[] = {2, 3, 4, 4, 4};
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(CreditsPageManager::PostersShown(page), shown[page]) << "page " << page;
}

// Pages are numbered from 0, so the last of the three is 2. A call beyond either end leaves
// pageNum alone: the three PreviousPage calls go 2, 1, 0 and then stay at 0.
TEST_F(CreditsPages, StartHidesTheLaterPostersAndPagingAppliesTheRuleInFull) {
    using V = std::vector<bool>;
    EXPECT_EQ(Shown(), (V{true, true, false, false}));
    pages->NextPage();
    EXPECT_EQ(Shown(), (V{true, true, true, false}));
    pages->NextPage();
    EXPECT_EQ(pages->pageNum, 2);
    EXPECT_EQ(Shown(), (V{true, true, true, true}));
    pages->NextPage();
    EXPECT_EQ(pages->pageNum, 2) << "no page after the last";
    pages->PreviousPage();
    pages->PreviousPage();
    pages->PreviousPage();
    EXPECT_EQ(pages->pageNum, 0);
    EXPECT_EQ(Shown(), (V{true, true, false, false}));
    // A poster hidden by hand shows again when a page applies the rule.
    pages->posters[0]->SetActive(false);
    // Already on page 0, so the number cannot change, yet the call still sets the posters again
    // and brings poster 0 back.
    pages->PreviousPage();
    EXPECT_EQ(Shown(), (V{true, true, false, false}));
    EXPECT_TRUE(audio.played.empty()) << "paging is silent";
}

// The target for page 1 is x = -10. One frame of 0.1 seconds takes x from 0 to -3, three tenths of
// the distance. The slide keeps y but sets z to 0, which is why the parent starts at z = 2.
TEST_F(CreditsPages, ThePageParentSlidesAThirdOfTheWayInATenthOfASecond) {
    parent->SetLocalPosition({0, 4, 2});
    pages->NextPage();
    engine.Frame(0.1f, {});
    EXPECT_NEAR(parent->localPosition().x, -3, 1e-4f);
    EXPECT_EQ(parent->localPosition().y, 4);
    EXPECT_EQ(parent->localPosition().z, 0);
}

// ---- the link ----

TEST(WebAddress, OnlyAPlainHttpsAddressIsAccepted) {
    EXPECT_TRUE(ClickToWeb::AcceptableAddress("https://tumblet.example/"));
    EXPECT_TRUE(ClickToWeb::AcceptableAddress("https://tumblet.example"));
    EXPECT_TRUE(ClickToWeb::AcceptableAddress("https://tumblet.example:8443/credits?page=2#top"));
    const std::vector<std::string> hostile = {
        "",
        "http://tumblet.example/",
        "HTTPS://tumblet.example/",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "tumblet.example",
        " https://tumblet.example/",
        "https://",
        "https:///etc/passwd",
        "https://tumblet.example/a b",
        "https://tumblet.example/\n--help",
        "https://tumblet.example/\t",
        std::string("https://tumblet.example/\0x", 26),
        "https://tumblet.example/\x7f",
        "https://tumblet.example/\"; rm -rf ~",
        "https://tumblet.example/`id`",
        "https://tumblet.example/$(id)|sh",
        "https://tumblet.example/<script>",
        "https://tumblet.example\\evil.example",
        "https://tumblet.example@evil.example/",
        "https://:443/",
        "https://tumblét.example/",
    };
    for (const std::string& address : hostile)
        EXPECT_FALSE(ClickToWeb::AcceptableAddress(address)) << "accepted: " << address;
}

class ClickToWebTest : public ::testing::Test {
  protected:
    ClickToWebTest() : engine(store, audio) {
        link = &engine.CreateObject("link").Add<ClickToWeb>();
        // The recording browser only notes the addresses it is given, so a test can read them back
        // and nothing is opened.
        link->browser = &browser;
    }
    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine;
    core::RecordingWebBrowser browser;
    ClickToWeb* link = nullptr;
};

// The same link is tapped with both addresses. The count staying at 1 shows that the refused one
// never reached the browser.
TEST_F(ClickToWebTest, AnAcceptedAddressReachesTheBrowserAndARefusedOneOnlyAWarning) {
    link->webHTML = "https://tumblet.example/";
    link->OnTap();
    EXPECT_EQ(browser.opened, (std::vector<std::string>{"https://tumblet.example/"}));
    link->webHTML = "file:///etc/passwd";
    link->OnTap();
    EXPECT_EQ(browser.opened.size(), 1u);
    // Guards the back() below, which is undefined on an empty list.
    ASSERT_FALSE(engine.log().Lines().empty());
    EXPECT_EQ(engine.log().Lines().back().level, core::Log::Level::Warning);
}

// The real credits window of the home scene, through its buttons.
class CreditsWindow : public home::fixture::MenusHome {};

// Two NextPage presses lead from page 0 to page 2, where the link is pressed. The page number is
// read only after closing and reopening, so 2 shows that neither step went back to the first page.
TEST_F(CreditsWindow, ItsLinkOpensOurAddressAndItKeepsItsPageWhenReopened) {
    Own({0});
    StartMenus();
    ASSERT_TRUE(Pressed("OpenCreditsWindow"));
    EXPECT_FALSE(manager().playButton->activeSelf());
    ASSERT_TRUE(Pressed("NextPage"));
    ASSERT_TRUE(Pressed("NextPage"));
    // Gives the slide to the last page time to finish before the link is pressed at its place on
    // the screen.
    Advance(3);
    ASSERT_TRUE(Pressed("ClickToWeb"));
    EXPECT_EQ(game->recordedAddresses().opened,
              (std::vector<std::string>{"https://tumblet.example/"}));
    ASSERT_TRUE(Pressed("CloseCreditsWindow"));
    ASSERT_TRUE(Pressed("OpenCreditsWindow"));
    core::GameObject* window = engine().FindRoot("canvas");
    ASSERT_NE(window, nullptr);
    CreditsPageManager* pages = nullptr;
    // Looks only at the canvas's direct children, and the last one with the component wins.
    for (int i = 0; i < window->childCount(); ++i)
        if (auto* p = window->child(i)->Get<CreditsPageManager>()) pages = p;
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->pageNum, 2);
}

}  // namespace
}  // namespace onboarding
