// The moving spikes' sounds; the rest of the game's are in sounds.cpp.

#include "sound/sounds.hpp"

#include <cmath>

#include "sound/synth.hpp"

namespace sound {

namespace {

using core::kTwoPi;
using synth::Count;
using synth::Finish;
using synth::kRate;
using synth::LowPass;
using synth::Noise;
using synth::Samples;
using synth::Sine;

}  // namespace

Sound SpikeClack() {
    // Inharmonic partials ring like struck steel; a noise snap gives the attack.
    constexpr float kLength = 0.2f;
    constexpr float kPartials[][3] = {{1180, 1.0f, 26}, {1730, 0.6f, 34}, {2610, 0.4f, 46}};
    Samples s(Count(kLength));
    Noise noise(0xc1acu);
    LowPass body(3500);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float ring = 0;
        for (const auto& p : kPartials) ring += p[1] * Sine(p[0] * t) * std::exp(-t * p[2]);
        const float snap = body.Step(noise.Next()) * std::exp(-t * 90);
        s[i] = 0.55f * ring + 1.4f * snap;
    }
    return Finish("spikeClack", std::move(s), 0.6f);
}

Sound SpikeRattle() {
    // Four quick ticks, each a little quieter, over a short low buzz.
    constexpr float kLength = 0.22f;
    constexpr float kTick = 0.045f;
    Samples s(Count(kLength));
    Noise noise(0x7a77u);
    LowPass tone(2200);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const int tick = static_cast<int>(t / kTick);
        const float since = t - static_cast<float>(tick) * kTick;
        const float level = std::pow(0.72f, static_cast<float>(tick)) * std::exp(-since * 120);
        const float click = tone.Step(noise.Next()) * level;
        const float buzz = 0.25f * Sine(180 * t) * std::exp(-t * 14);
        s[i] = 1.6f * click + buzz + 0.3f * Sine(1400 * t) * level;
    }
    return Finish("spikeRattle", std::move(s), 0.55f);
}

Sound SpikeWhoosh() {
    // Noise swelling and fading under a rising zing.
    constexpr float kLength = 0.3f;
    Samples s(Count(kLength));
    Noise noise(0x5115u);
    LowPass lowA(900), lowB(300);
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float k = t / kLength;
        const float swell = std::sin(core::kPi * k);
        const float n = noise.Next();
        const float band = lowA.Step(n) - lowB.Step(n);  // a soft band of noise
        phase += (600 + 900 * k) / kRate;
        phase -= std::floor(phase);
        s[i] = 2.2f * band * swell + 0.22f * Sine(phase) * swell * swell;
    }
    return Finish("spikeWhoosh", std::move(s), 0.5f);
}

Sound SpikeRoll() {
    // Grinding noise pulsed by the spikes touching down, twelve times a second. Made a little
    // long and folded so the end runs into the start without a seam.
    constexpr float kLength = 1.0f, kFold = 0.08f;
    const int n = Count(kLength), fold = Count(kFold);
    Samples raw(static_cast<size_t>(n + fold));
    Noise noise(0x6011u);
    LowPass low(420), low2(420);
    for (size_t i = 0; i < raw.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float beat = 0.5f + 0.5f * std::cos(kTwoPi * 12 * t);
        const float grind = low2.Step(low.Step(noise.Next()));
        raw[i] = 5 * grind * (0.35f + 0.65f * beat * beat) + 0.12f * Sine(72 * t);
    }
    Samples s(raw.begin(), raw.begin() + n);
    for (int i = 0; i < fold; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(fold);
        s[i] = s[i] * k + raw[n + i] * (1 - k);
    }
    return Finish("spikeRoll", std::move(s), 0.45f, false);
}

}  // namespace sound
