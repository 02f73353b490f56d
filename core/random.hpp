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

    // Where the generator stands: the last seed and the draws since. Seeding with `seed()` and
    // skipping `draws()` brings another generator to the same place (a run's replay).
    uint64_t seed() const { return seed_; }
    uint64_t draws() const { return draws_; }
    void Skip(uint64_t draws) {
        for (uint64_t i = 0; i < draws; ++i) Next();
    }

    // Uniform in [min, max); returns min when the range is empty.
    int RandomInt(int min, int max);
    // Uniform in [min, max], both bounds reachable.
    float RandomFloat(float min, float max);

  private:
    uint64_t state_[4] = {};
    uint64_t seed_ = 0;
    uint64_t draws_ = 0;
};

}  // namespace core
