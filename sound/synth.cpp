/*
 * Converts between seconds and sample counts at kRate, and turns a finished sample buffer into a
 * named clip by fading its ends and then scaling its peak.
 */
#include "sound/synth.hpp"

#include <algorithm>
#include <memory>

namespace sound::synth {

int Count(float seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}

float Seconds(int sample) {
    return static_cast<float>(sample) / kRate;
}

core::Sound Finish(const char* name, Samples s, float peak, bool fadeEnds) {
    const int n = static_cast<int>(s.size());
    if (fadeEnds && n > 8) {
        // The n / 4 and n / 3 caps keep the ramps of a short sound apart: 12 samples get 3 in and
        // 4 out.
        const int in = std::min(Count(0.003f), n / 4), out = std::min(Count(0.012f), n / 3);
        for (int i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(in);
        for (int i = 0; i < out; ++i)
            s[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    }
    // Measured after the fades, which may have lowered the loudest sample. A silent or empty
    // buffer is left unscaled, as there is no peak to divide by.
    float loudest = 0;
    for (float v : s) loudest = std::max(loudest, std::fabs(v));
    if (loudest > 0) {
        const float k = peak / loudest;
        for (float& v : s) v *= k;
    }
    auto clip = std::make_shared<core::SoundClip>();
    clip->name = name;
    clip->sampleRate = kRate;
    clip->samples = std::move(s);
    return clip;
}

}  // namespace sound::synth
