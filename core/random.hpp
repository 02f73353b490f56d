#pragma once

#include <cstdint>

namespace core {

// The game's one generator. Its own arithmetic (not <random>'s distributions) keeps a seeded
// session identical across standard libraries.
class Random {
  public:
    explicit Random(uint64_t seed = 0x7457u) { Seed(seed); }

    void Seed(uint64_t seed);
    uint64_t Next();

    // Uniform in [min, max); returns min when the range is empty.
    int RandomInt(int min, int max);
    // Uniform in [min, max], both bounds reachable.
    float RandomFloat(float min, float max);

  private:
    uint64_t state_[4] = {};
};

}  // namespace core
