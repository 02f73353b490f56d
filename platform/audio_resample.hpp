#pragma once

#include <cstdint>
#include <vector>

#include "core/platform.hpp"

namespace platform {

inline constexpr int kOutputRate = 44100;

// Turns a mono float clip into interleaved stereo signed 16-bit frames at `outputRate`, played
// `pitch` times faster (and so higher): 1.2 gives about n / 1.2 frames. Linear interpolation
// between neighbouring samples. Samples are scaled by `volume` and clipped to the 16-bit range.
// A pitch that is not a positive finite number plays at 1; pitch is held to [1/16, 16].
std::vector<int16_t> ResampleToStereoS16(const core::SoundClip& clip, float pitch, float volume,
                                         int outputRate = kOutputRate);

}  // namespace platform
