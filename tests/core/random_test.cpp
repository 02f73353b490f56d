/*
 * Checks the bounds and the repeatability of core::Random. Integer ranges exclude their upper
 * bound and are drawn from 2000 times so that every value turns up; float ranges include both
 * ends, which two chosen seeds must hit exactly. Generators are built inside each test from fixed
 * seeds, so a failure repeats on the next run.
 */
#include "core/random.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

namespace core {
namespace {

struct IntRange {
    int min, max;
};
void PrintTo(const IntRange& r, std::ostream* os) {
    *os << "[" << r.min << ", " << r.max << ")";
}

class RandomIntBounds : public ::testing::TestWithParam<IntRange> {};

TEST_P(RandomIntBounds, ReachesEveryValueFromMinToJustBelowMax) {
    const IntRange range = GetParam();
    Random random(3);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = random.RandomInt(range.min, range.max);
        ASSERT_GE(v, range.min);
        ASSERT_LT(v, range.max);
        seen.insert(v);
    }
    // The asserts above keep every draw in range, so the count of distinct values is enough to
    // prove full coverage: {-2, 2} must give 4 of them, -2, -1, 0 and 1.
    EXPECT_EQ(seen.size(), static_cast<size_t>(range.max - range.min));
}

INSTANTIATE_TEST_SUITE_P(Ranges, RandomIntBounds,
                         ::testing::Values(IntRange{0, 2}, IntRange{0, 3}, IntRange{-2, 2},
                                           IntRange{5, 6}, IntRange{-7, -4}));

TEST(RandomTest, AnEmptyIntRangeGivesItsMin) {
    Random random(3);
    EXPECT_EQ(random.RandomInt(4, 4), 4);
    // A reversed range counts as empty too.
    EXPECT_EQ(random.RandomInt(4, 1), 4);
}

// Seeds whose first draw is the generator's largest and smallest step (found by a search over
// seeds); with them RandomFloat must give exactly its two bounds.
constexpr uint64_t kSeedOfTopStep = 8280086;
constexpr uint64_t kSeedOfBottomStep = 15115159;

struct FloatRange {
    float min, max;
};
void PrintTo(const FloatRange& r, std::ostream* os) {
    *os << "[" << r.min << ", " << r.max << "]";
}

class RandomFloatBounds : public ::testing::TestWithParam<FloatRange> {};

TEST_P(RandomFloatBounds, ReachesBothBoundsExactly) {
    const FloatRange range = GetParam();
    // Only the first draw of this seed is the extreme one, so each check needs a fresh generator.
    // The comparison is exact: a result one rounding step short of the bound fails.
    Random top(kSeedOfTopStep);
    EXPECT_EQ(top.RandomFloat(range.min, range.max), range.max);
    Random bottom(kSeedOfBottomStep);
    EXPECT_EQ(bottom.RandomFloat(range.min, range.max), range.min);
}

TEST_P(RandomFloatBounds, StaysWithinTheBounds) {
    const FloatRange range = GetParam();
    // The range from 10 to -2.2 is reversed, so the bounds are sorted before comparing.
    const float lo = std::min(range.min, range.max), hi = std::max(range.min, range.max);
    Random random(11);
    for (int i = 0; i < 5000; ++i) {
        float v = random.RandomFloat(range.min, range.max);
        ASSERT_GE(v, lo);
        ASSERT_LE(v, hi);
    }
}

// Bounds whose difference rounds, so min + (max - min) is not max in float arithmetic.
INSTANTIATE_TEST_SUITE_P(Ranges, RandomFloatBounds,
                         ::testing::Values(FloatRange{2, 5}, FloatRange{-3.3f, 7.1f},
                                           FloatRange{-1.7f, -0.3f}, FloatRange{0.35f, 1.45f},
                                           FloatRange{10, -2.2f}));

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        uint64_t x = a.Next();
        EXPECT_EQ(x, b.Next());
        // Single draws of the two seeds may coincide; one difference in 100 is enough.
        differs |= x != c.Next();
    }
    EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace core
