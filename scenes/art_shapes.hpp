#pragma once

// Small shape helpers the picture recipes share.

#include "core/mesh.hpp"

namespace scenes::art {

// A flat ring of quads between two radii.
void Ring(core::MeshBuilder& b, core::Vec2 c, float r0, float r1, core::Color color,
          int segments = 48);
// A four-point twinkle.
void Sparkle(core::MeshBuilder& b, core::Vec2 c, float r, core::Color color);

}  // namespace scenes::art
