#pragma once

// Pictures of the checkpoint flags, resting and waving, and of the perfect-jump effect, in the
// style of art.hpp (world units, y up).

#include "core/math.hpp"
#include "core/mesh.hpp"

namespace art {

// A checkpoint flag at rest on a pole 1.0 tall, pivot at the bottom of the pole.
core::Image Flag();
// The same pole, stone base and knob without its pennant, for the waving flag.
core::Image FlagPole();
// The pennant in pose `frame` of `frames` of its wave, ~0.5 long; pivot where it meets the pole,
// flying toward +x.
core::Image WavingPennant(int frame, int frames);
// A bright ring with a crown of light-blue sparkles, ~1.0 across; pivot at the centre.
core::Image PerfectBurst();

}  // namespace art
