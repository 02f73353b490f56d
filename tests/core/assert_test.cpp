#include "core/assert.hpp"

#include <gtest/gtest.h>

#include "core/engine.hpp"
#include "core/object.hpp"
#include "core/render.hpp"
#include "tests/core/scene_fixture.hpp"

namespace core {
namespace {

using AssertDeathTest = testing_support::SceneTest;

TEST_F(AssertDeathTest, PrintsWhereAndWhyThenAborts) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(TUMBLET_ASSERT(1 + 1 == 3, "arithmetic is broken"),
                 "assert_test\\.cpp:[0-9]+: arithmetic is broken \\(failed: 1 \\+ 1 == 3\\)");
}

TEST_F(AssertDeathTest, APassingCheckDoesNothing) {
    int evaluated = 0;
    TUMBLET_ASSERT(++evaluated == 1, "evaluated once");
    EXPECT_EQ(evaluated, 1);
}

TEST_F(AssertDeathTest, AnEmptyRefDereferencedAborts) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    GameObject* doomed = nullptr;
    Build([&](Engine& e) { doomed = &e.CreateObject("doomed"); });
    Ref<GameObject> never;
    EXPECT_DEATH((void)never->name, "used an empty reference");
    Ref<GameObject> gone(doomed);
    engine.Destroy(*doomed);
    Frames(1);
    ASSERT_FALSE(gone);
    EXPECT_DEATH((void)gone->name, "used an empty reference");
    EXPECT_DEATH((void)(*gone).name, "used an empty reference");
}

// Moving an object under itself or a descendant would make a loop of parents; under an object
// being destroyed, it would go with it at the end of the frame without being asked.
TEST_F(AssertDeathTest, SetParentRefusesALoopAndADestroyedParent) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    GameObject *top = nullptr, *middle = nullptr, *leaf = nullptr, *other = nullptr;
    Build([&](Engine& e) {
        top = &e.CreateObject("top");
        middle = &e.CreateObject("middle", top);
        leaf = &e.CreateObject("leaf", middle);
        other = &e.CreateObject("other");
    });
    EXPECT_DEATH(top->SetParent(top), "its own ancestor");
    EXPECT_DEATH(top->SetParent(leaf), "its own ancestor");
    EXPECT_DEATH(middle->SetParent(leaf), "its own ancestor");
    leaf->SetParent(other);  // across trees is fine, and back again
    leaf->SetParent(middle);
    EXPECT_EQ(leaf->parent(), middle);
    engine.Destroy(*other);
    EXPECT_DEATH(leaf->SetParent(other), "being destroyed takes no children");
}

// A shown control's name is what the focus, the script and the dump find it by.
TEST_F(AssertDeathTest, AShownButtonKeepsItsName) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    Button* shown = nullptr;
    Build([&](Engine& e) {
        GameObject& ui = e.CreateUiRoot("ui");
        shown =
            &e.CreateObject("button", &ui).Add<Button>(ButtonDef{.name = "Play", .size = {10, 10}});
    });
    EXPECT_DEATH(shown->Rename("Other"), "keeps its name");
    Template entry{"entry", [](GameObject& root) { root.Add<Button>(ButtonDef{.name = "Entry"}); }};
    GameObject& clone = engine.Instantiate(
        entry, {}, nullptr, [](GameObject& built) { built.Get<Button>()->Rename("Entry3"); });
    EXPECT_EQ(clone.Get<Button>()->name(), "Entry3");
}

}  // namespace
}  // namespace core
