#pragma once

#include <cstdint>

namespace core {

// The game clock. Every wait and every motion scaled by frame time reads `deltaTime`, so a time
// scale of 0 pauses them all; `unscaledDeltaTime` is the frame's real length.
class GameClock {
  public:
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    double time = 0;          // sum of deltaTime
    double unscaledTime = 0;  // sum of unscaledDeltaTime
    uint64_t frameCount = 0;
    int targetFrameRate = 60;

    // Starts a frame that lasted `unscaledSeconds` of real time.
    void Advance(float unscaledSeconds) {
        unscaledDeltaTime = unscaledSeconds;
        deltaTime = unscaledSeconds * timeScale;
        time += deltaTime;
        unscaledTime += unscaledSeconds;
        ++frameCount;
    }

    // Local date and time in 100 ns ticks since 0001-01-01 00:00 local time. It runs with the
    // unscaled clock from a base taken at start-up, and `AdvanceLocalTime` moves it on (tests,
    // the script's `clock` command).
    static constexpr uint64_t kTicksPerSecond = 10'000'000;
    uint64_t LocalTicks() const {
        return localBase_ + static_cast<uint64_t>(unscaledTime * kTicksPerSecond) + localOffset_;
    }
    void SetLocalBase(uint64_t ticks) { localBase_ = ticks; }
    void AdvanceLocalTime(double seconds) {
        localOffset_ += static_cast<uint64_t>(seconds * kTicksPerSecond);
    }
    // The machine's local time now, as ticks.
    static uint64_t SystemLocalTicks();

  private:
    uint64_t localBase_ = SystemLocalTicks();
    uint64_t localOffset_ = 0;
};

}  // namespace core
