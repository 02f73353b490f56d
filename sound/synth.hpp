#pragma once

// Building blocks of the synthesised sounds.

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/math.hpp"
#include "core/platform.hpp"

namespace sound::synth {

inline constexpr int kRate = 44100;

using Samples = std::vector<float>;

// The number of samples in `seconds`, rounded.
int Count(float seconds);
// The time of a sample from the start.
float Seconds(int sample);

// Ramps the ends to silence (no clicks) unless it loops, and scales the loudest sample to `peak`.
core::Sound Finish(const char* name, Samples s, float peak, bool fadeEnds = true);

// An exact sine of a phase in cycles; the music's quicker table sine lives with the music.
inline float Sine(float phase) {
    return std::sin(core::kTwoPi * phase);
}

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

// What the low-pass takes away.
struct HighPass {
    LowPass low;
    explicit HighPass(float cutoffHz) : low(cutoffHz) {}
    float Step(float x) { return x - low.Step(x); }
};

}  // namespace sound::synth
