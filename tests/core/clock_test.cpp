/*
 * Checks the clock's two sides: the local calendar, counted in 100 ns ticks from year one, and
 * frame time, both scaled and unscaled. The system reading is taken under several values of TZ,
 * which a guard object holds for the length of one test. The remaining tests step a clock by hand
 * with Advance, so they don't depend on real time passing.
 */
#include "core/clock.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>
#include <type_traits>

namespace core {
namespace {

// 0001-01-01 to 1970-01-01 in 100 ns ticks.
constexpr uint64_t kUnixEpochTicks = 621'355'968'000'000'000ull;

static_assert(std::is_same_v<decltype(GameClock{}.LocalTicks()), uint64_t>);
static_assert(GameClock::kTicksPerSecond == 10'000'000);

// Sets TZ for one test and puts the old value back.
class TimeZone {
  public:
    explicit TimeZone(const char* zone) {
        // Copied into a string before setenv, since the text getenv points to may change with the
        // variable. An unset TZ leaves the optional empty, so the destructor can tell it from a
        // set but empty one.
        if (const char* old = getenv("TZ")) old_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

  private:
    std::optional<std::string> old_;
};

struct ZoneCase {
    const char* zone;  // POSIX TZ: the sign is west of Greenwich
    int offsetHours;   // local time minus UTC
};

class LocalTicksZone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(LocalTicksZone, CountsFromYearOneInLocalTime) {
    const ZoneCase c = GetParam();
    TimeZone zone(c.zone);
    const int64_t before = time(nullptr);
    const uint64_t ticks = GameClock::SystemLocalTicks();
    const int64_t after = time(nullptr);
    const auto expected = [&](int64_t unix) {
        // The offset is added while the number is still signed, so a negative one works: -5 hours
        // takes off 18000 s before the cast.
        return kUnixEpochTicks + static_cast<uint64_t>(unix + int64_t{c.offsetHours} * 3600) *
                                     GameClock::kTicksPerSecond;
    };
    EXPECT_GE(ticks, expected(before));
    // time() gives whole seconds, so with before and after both 100 the reading may lie anywhere
    // from 100 up to, but not including, 101.
    EXPECT_LT(ticks, expected(after + 1));
}

INSTANTIATE_TEST_SUITE_P(Zones, LocalTicksZone,
                         ::testing::Values(ZoneCase{"UTC0", 0}, ZoneCase{"<+03>-3", 3},
                                           ZoneCase{"<-05>5", -5}));

TEST(GameClockTest, LocalTicksRunWithUnscaledTimeAndMoveOnWhenAdvanced) {
    GameClock clock;
    clock.SetLocalBase(kUnixEpochTicks);
    clock.timeScale = 0;  // paused game time does not stop the calendar
    // Thirty steps of 1/60 s make 0.5 s, or 5,000,000 ticks; the margin of 10 ticks takes up the
    // rounding of the float steps.
    for (int i = 0; i < 30; ++i) clock.Advance(1.0f / 60);
    EXPECT_NEAR(static_cast<double>(clock.LocalTicks() - kUnixEpochTicks), 5'000'000.0, 10.0);
    EXPECT_EQ(clock.time, 0);
    clock.AdvanceLocalTime(86400);
    EXPECT_NEAR(static_cast<double>(clock.LocalTicks() - kUnixEpochTicks),
                86400.0 * 10'000'000 + 5'000'000, 10.0);
}

TEST(GameClockTest, DeltaTimeIsScaledAndTimeSumsIt) {
    GameClock clock;
    clock.timeScale = 1.5f;
    clock.Advance(0.02f);
    clock.Advance(0.02f);
    EXPECT_FLOAT_EQ(clock.deltaTime, 0.03f);
    EXPECT_FLOAT_EQ(clock.unscaledDeltaTime, 0.02f);
    EXPECT_NEAR(clock.time, 0.06, 1e-6);
    EXPECT_NEAR(clock.unscaledTime, 0.04, 1e-6);
    EXPECT_EQ(clock.frameCount, 2u);
}

}  // namespace
}  // namespace core
