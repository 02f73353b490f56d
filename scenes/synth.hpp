#pragma once

// Building blocks of the synthesised sounds.

#include <cmath>
#include <cstdint>

#include "core/math.hpp"

namespace scenes::synth {

inline constexpr int kRate = 44100;

// Noise from a fixed seed so every build of a sound is identical.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }
};

// A one-pole low-pass filter.
struct LowPass {
    float a, y = 0;
    explicit LowPass(float cutoffHz)
        : a(1 - std::exp(-core::kTwoPi * cutoffHz / static_cast<float>(kRate))) {}
    float Step(float x) { return y += a * (x - y); }
};

}  // namespace scenes::synth
