/*
 * Turns the machine's UTC time into local ticks counted from year 1.
 */
#include "core/clock.hpp"

#include <chrono>
#include <ctime>

namespace core {

uint64_t GameClock::SystemLocalTicks() {
    // Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
    constexpr uint64_t kEpochDays = 719162;
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch());
    // tm_gmtoff is seconds east of UTC with daylight saving included, so UTC+2 adds 7200 ×
    // 1,000,000 microseconds.
    int64_t localMicros = sinceEpoch.count() + static_cast<int64_t>(local.tm_gmtoff) * 1'000'000;
    // One microsecond is ten ticks.
    return kEpochDays * 86400 * kTicksPerSecond + static_cast<uint64_t>(localMicros) * 10;
}

}  // namespace core
