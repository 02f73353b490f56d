#include "core/assert.hpp"

#include <gtest/gtest.h>

#include "core/object.hpp"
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

}  // namespace
}  // namespace core
