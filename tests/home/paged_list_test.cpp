// The paged lists of the character menu and the store: which entries show in the band, and the
// easing toward a page.

#include "home/paged_list.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "core/engine.hpp"
#include "core/platform.hpp"
#include "core/progress_store.hpp"

namespace home {
namespace {

class Entry : public core::Behaviour {};

class PagedListTest : public ::testing::Test {
  protected:
    // A list parent at `offset` holding entries at the given heights.
    void Make(float offset, const std::vector<float>& heights) {
        engine.RegisterScene(0, "t", [&](core::Engine& e) {
            list = &e.CreateObject("list");
            list->SetLocalPosition({0, offset, 0});
            for (float y : heights) {
                core::GameObject& o = e.CreateObject("entry", list);
                o.SetLocalPosition({0, y, 0});
                entries.emplace_back(&o.Add<Entry>());
            }
        });
        engine.LoadSceneNow(0);
    }
    std::vector<bool> Shown() {
        std::vector<bool> shown;
        for (const auto& e : entries) shown.push_back(e->gameObject().activeSelf());
        return shown;
    }
    core::MemoryStore store;
    core::NullAudioBackend audio;
    core::Engine engine{store, audio, 1};
    core::GameObject* list = nullptr;
    std::vector<core::Ref<Entry>> entries;
};

// A band from 0 to 100 with entries 20 high: only those wholly inside show.
TEST_F(PagedListTest, OnlyEntriesWhollyInsideTheBandShow) {
    Make(0, {9, 10, 50, 90, 91, -40, 140});
    PagedList::ClipToBand(*list, entries, {0, 100, 10});
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, true, true, false, false, false}));
}

TEST_F(PagedListTest, TheListsOffsetMovesEntriesInAndOut) {
    Make(-100, {109, 150, 191, 50});
    PagedList::ClipToBand(*list, entries, {0, 100, 10});
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false, false}));
    list->SetLocalPosition({0, 0, 0});
    PagedList::ClipToBand(*list, entries, {0, 100, 10});
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false, true}));
}

TEST_F(PagedListTest, EasingGoesTowardThePageAndAnUnknownPageStaysPut) {
    Make(0, {});
    EXPECT_TRUE(PagedList::EaseToPage(*list, {0, -500}, 2, 1.0f / 60));
    const float moved = list->localPosition().y;
    EXPECT_LT(moved, 0);
    EXPECT_GT(moved, -500);
    for (int i = 0; i < 600; ++i) PagedList::EaseToPage(*list, {0, -500}, 2, 1.0f / 60);
    EXPECT_NEAR(list->localPosition().y, -500, 0.5f);
    EXPECT_FALSE(PagedList::EaseToPage(*list, {0, -500}, 3, 1.0f / 60));
    EXPECT_FALSE(PagedList::EaseToPage(*list, {0, -500}, 0, 1.0f / 60));
    EXPECT_NEAR(list->localPosition().y, -500, 0.5f);
}

}  // namespace
}  // namespace home
