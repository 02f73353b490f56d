#pragma once

// Pictures of the moving course: rolling spike balls, the beetle that walks the
// hill, plant petals and the little props. Same conventions as scenes/art.hpp: world units, y
// up, centred on the pivot.

#include "core/math.hpp"
#include "core/mesh.hpp"

namespace art {

using core::Color;
using core::Image;

// A steel ball with spikes all round, `radius` to the spike tips; pivot at the centre. The
// core colour tells the kinds apart, and its screw slot shows the ball turning.
Image SpikeBall(float radius, Color core);

// The beetle, facing +x, about 0.56 x 0.42, feet on y = 0 (pivot bottom centre), no legs.
Image BeetleBody();
// One beetle leg, ~0.03 x 0.1, pivot at its top (the hip).
Image BeetleLeg();
// The beetle flattened on its back with crossed eyes, ~0.6 x 0.25, pivot bottom centre.
Image BeetleFlat();

// A petal ~0.08 long for the plant's puff, pivot at its middle.
Image Petal(Color color);

// A four-bladed paper pinwheel of the given radius, pivot at the hub.
Image Pinwheel(float radius);
// A thin wooden stick `height` tall, pivot at its foot.
Image PinwheelStick(float height);

// A spiral snail shell ~0.3 across, resting on y = 0, pivot bottom centre.
Image SnailShell();
// The snail's soft body with its eye stalks, reaching from x = -0.14 to 0.3 along y = 0; the
// pivot sits under the shell so scaling x draws the body in.
Image SnailBody();

}  // namespace art
