/*
 * Converts a clip in one pass: it settles unusable arguments first, works out how far through the
 * input each output frame moves, then blends the two samples around each position into a left and
 * right pair.
 */
#include "platform/audio_resample.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

std::vector<int16_t> ResampleToStereoS16(const core::SoundClip& clip, float pitch, float volume,
                                         int outputRate) {
    const std::vector<float>& in = clip.Samples();
    if (in.empty() || outputRate <= 0) return {};
    if (!std::isfinite(pitch) || pitch <= 0) pitch = 1;
    pitch = std::clamp(pitch, 1.0f / 16, 16.0f);
    if (!std::isfinite(volume)) volume = 0;
    const int inputRate = clip.sampleRate > 0 ? clip.sampleRate : outputRate;

    // How far through the input one output frame moves.
    const double step = static_cast<double>(pitch) * inputRate / outputRate;
    const size_t n = in.size();
    // Rounded up so the tail is kept: 100 samples at 22050 Hz, pitch 1, to 44100 Hz give a step of
    // 0.5 and 200 frames.
    const size_t frames = static_cast<size_t>(std::ceil(static_cast<double>(n) / step));
    const float scale = volume * 32767.0f;

    std::vector<int16_t> out(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double pos = static_cast<double>(i) * step;
        // Rounding in the division could put the last position at `n`, so the index is held inside
        // the clip.
        const size_t k = std::min(static_cast<size_t>(pos), n - 1);
        const float frac = static_cast<float>(pos - static_cast<double>(k));
        const float a = in[k];
        const float b = k + 1 < n ? in[k + 1] : a;  // the last sample holds to the end
        float v = (a + (b - a) * frac) * scale;
        v = std::isnan(v) ? 0.0f : std::clamp(v, -32767.0f, 32767.0f);
        const auto s = static_cast<int16_t>(std::lround(v));
        out[2 * i] = s;
        out[2 * i + 1] = s;
    }
    return out;
}

}  // namespace platform
