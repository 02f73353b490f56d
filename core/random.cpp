/*
 * Turns one 64-bit seed into a repeatable stream of draws and maps a draw onto an int or float
 * range. Both range methods go through Next, whose count lets Skip bring another generator to the
 * same place.
 */
#include "core/random.hpp"

#include <algorithm>

namespace core {

namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::Seed(uint64_t seed) {
    seed_ = seed;
    draws_ = 0;
    // Successive SplitMix outputs differ, so the four words cannot all be zero, a state Next would
    // never leave.
    for (auto& s : state_) s = SplitMix(seed);
}

// xoshiro256**
uint64_t Random::Next() {
    ++draws_;
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
}

int Random::RandomInt(int min, int max) {
    // An empty range takes no draw. Otherwise, for (-2, 3) the range is 5, and a draw of 13 gives
    // -2 + 3 = 1.
    if (max <= min) return min;
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(Next() % range));
}

float Random::RandomFloat(float min, float max) {
    constexpr uint64_t kSteps = (1ull << 24) - 1;
    const uint64_t step = Next() >> 40;
    // min + (max - min) can round past max, so the top step is max itself.
    if (step == kSteps) return max;
    const float u = static_cast<float>(step) / static_cast<float>(kSteps);
    const float value = min + (max - min) * u;
    return min <= max ? std::clamp(value, min, max) : std::clamp(value, max, min);
}

}  // namespace core
