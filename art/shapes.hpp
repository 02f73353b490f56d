#pragma once

// The geometry the picture recipes share: contours (closed outlines as point lists), ways to
// fill and reshape them, and the small strokes and features several pictures draw.

#include <vector>

#include "core/math.hpp"
#include "core/mesh.hpp"

namespace art {

using core::Color;
using core::MeshBuilder;
using core::Vec2;

// ---- points ----

inline Vec2 Add(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
Vec2 Rotate(Vec2 p, float radians);
// The point `r` from `c` in the direction `radians`.
Vec2 Polar(Vec2 c, float r, float radians);

// ---- contours ----

using Contour = std::vector<Vec2>;

float SignedArea(const Contour& c);
// The same outline running counter-clockwise, so outward normals are easy.
Contour Ccw(Contour c);
Vec2 Centroid(const Contour& c);
// Pushes every point of a counter-clockwise contour out along its normal (negative pulls in).
Contour Offset(const Contour& c, float d);
Contour Scaled(const Contour& c, Vec2 about, float sx, float sy);
Contour Moved(const Contour& c, Vec2 by);

Contour EllipseContour(Vec2 center, float rx, float ry, int segments = 40);
// Between an ellipse (power 2) and a rectangle: a soft, boxy oval.
Contour SuperEllipse(Vec2 center, float a, float b, float power, int segments = 48);
Contour RoundedRectContour(Vec2 center, float w, float h, float r);
// Five points alternating between the outer and inner radius, the first one straight up.
Contour StarContour(Vec2 center, float outer, float inner);
// A hill's upper half, squeezed into [-limit, limit] horizontally.
Contour HalfEllipse(Vec2 base, float rx, float ry, float limit, int segments = 28);
// The upper half of an ellipse as a convex outline, closed along its base.
Contour Dome(Vec2 base, float rx, float ry, int segments = 24);

// ---- filling ----

// Fills a shape that every point can see from `center` (not just convex ones): one fan of
// triangles from the centre, closed back to the first point.
void Fan(MeshBuilder& b, const Contour& c, Vec2 center, Color color);
// The same, fanned from the contour's centroid.
void FanAround(MeshBuilder& b, const Contour& c, Color color);
// A triangle pulled in evenly by `inset` on every side (shrunk toward its incentre).
void InsetTriangle(Vec2 a, Vec2 b, Vec2 c, float inset, Vec2 out[3]);
// An ellipse turned by `tilt` radians.
void TiltedEllipse(MeshBuilder& b, Vec2 c, float rx, float ry, float tilt, Color color);

// ---- strokes and sparkles ----

// A stroke along a circular arc (angles in degrees, counter-clockwise from a0 to a1).
void Arc(MeshBuilder& b, Vec2 center, float r, float a0, float a1, float width, Color color,
         int segments = 6);
// A flat ring of quads between two radii.
void Ring(MeshBuilder& b, Vec2 c, float r0, float r1, Color color, int segments = 48);
// A four-point twinkle.
void Sparkle(MeshBuilder& b, Vec2 c, float r, Color color);
// Two strokes crossing at `c`, each reaching `reach` along both diagonals.
void Cross(MeshBuilder& b, Vec2 c, float reach, float width, Color color);

// ---- eyes ----

// A big round eye looking at the viewer: white, pupil and two glints, outlined in ink.
void Eye(MeshBuilder& b, Vec2 c, float r);
// An eye looking along +x: white, pupil and a glint.
void SideEye(MeshBuilder& b, Vec2 c, float r);

}  // namespace art
