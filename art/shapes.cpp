/*
 * Builds closed outlines as point lists, reshapes them and turns them into coloured triangles in a
 * caller's MeshBuilder. The contour functions hold no state and return new lists, so a recipe can
 * chain them, say making an outline, offsetting it and then filling both. The generators run
 * counter-clockwise for positive sizes (y up) and don't repeat the first point at the end; Offset
 * depends on that direction, and Ccw restores it for outlines from elsewhere. What is drawn later
 * covers what came before, so layered features go from back to front.
 */
#include "art/shapes.hpp"

#include <algorithm>
#include <cmath>

#include "art/palette.hpp"

namespace art {

using core::kPi;

// ---- points ----

Vec2 Rotate(Vec2 p, float radians) {
    // Positive angles turn counter-clockwise about the origin, so a shape has to be turned before
    // it is moved into place.
    const float c = std::cos(radians), s = std::sin(radians);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

Vec2 Polar(Vec2 c, float r, float radians) {
    return {c.x + r * std::cos(radians), c.y + r * std::sin(radians)};
}

// ---- contours ----

float SignedArea(const Contour& c) {
    // The shoelace sum: positive for counter-clockwise, negative for clockwise, 0 for an empty
    // contour. The square (0,0), (1,0), (1,1), (0,1) gives 1.
    float a = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const Vec2 p = c[i], q = c[(i + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

Contour Ccw(Contour c) {
    // Reversing also makes the old last point the first one.
    if (SignedArea(c) < 0) std::reverse(c.begin(), c.end());
    return c;
}

// The mean of the points, not of the area, so closely spaced points pull it their way. Needs at
// least one point.
Vec2 Centroid(const Contour& c) {
    Vec2 sum;
    for (Vec2 p : c) sum = Add(sum, p);
    const float n = static_cast<float>(c.size());
    return {sum.x / n, sum.y / n};
}

Contour Offset(const Contour& c, float d) {
    Contour out;
    out.reserve(c.size());
    const size_t n = c.size();
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i =
        // 0.
        const Vec2 prev = c[(i + n - 1) % n], next = c[(i + 1) % n];
        float tx = next.x - prev.x, ty = next.y - prev.y;
        const float len = std::sqrt(tx * tx + ty * ty);
        // When both neighbours coincide there is no direction to normalise, and the point stays
        // where it is.
        if (len > 0) tx /= len, ty /= len;
        // (ty, -tx) is the direction from prev to next turned right, which is outward on a
        // counter-clockwise contour. Each point moves by d itself, so at a square's corners the
        // move is diagonal and the sides shift by only about 0.71 d.
        out.push_back({c[i].x + ty * d, c[i].y - tx * d});
    }
    return out;
}

Contour Scaled(const Contour& c, Vec2 about, float sx, float sy) {
    Contour out;
    out.reserve(c.size());
    for (Vec2 p : c)
        out.push_back({about.x + (p.x - about.x) * sx, about.y + (p.y - about.y) * sy});
    return out;
}

Contour Moved(const Contour& c, Vec2 by) {
    Contour out;
    out.reserve(c.size());
    for (Vec2 p : c) out.push_back(Add(p, by));
    return out;
}

Contour EllipseContour(Vec2 center, float rx, float ry, int segments) {
    Contour c;
    for (int i = 0; i < segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        c.push_back({center.x + rx * std::cos(a), center.y + ry * std::sin(a)});
    }
    return c;
}

Contour SuperEllipse(Vec2 center, float a, float b, float power, int segments) {
    Contour c;
    for (int i = 0; i < segments; ++i) {
        const float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float ct = std::cos(t), st = std::sin(t);
        // The power is taken of the absolute value, as a negative base with a fractional exponent
        // gives NaN; copysign then restores the quadrant. With power 4 at 45 degrees, 0.71 becomes
        // 0.84, which pushes the outline towards the corner.
        const float x = std::copysign(std::pow(std::fabs(ct), 2 / power), ct);
        const float y = std::copysign(std::pow(std::fabs(st), 2 / power), st);
        c.push_back({center.x + a * x, center.y + b * y});
    }
    return c;
}

Contour RoundedRectContour(Vec2 center, float w, float h, float r) {
    // Keeps the arc centres from crossing over: w 10, h 4, r 3 gives r 2, so ix is 3 and iy is 0.
    r = std::min({r, w / 2, h / 2});
    Contour c;
    const float ix = w / 2 - r, iy = h / 2 - r;
    // In the order of the quarter turns below: corner k has its arc from k * 90 to (k + 1) * 90
    // degrees. The straight sides are the gaps between one arc's end and the next one's start.
    const Vec2 corners[4] = {{ix, iy}, {-ix, iy}, {-ix, -iy}, {ix, -iy}};
    constexpr int kSteps = 6;
    for (int k = 0; k < 4; ++k) {
        for (int s = 0; s <= kSteps; ++s) {
            const float a = (static_cast<float>(k) + static_cast<float>(s) / kSteps) * kPi / 2;
            c.push_back({center.x + corners[k].x + r * std::cos(a),
                         center.y + corners[k].y + r * std::sin(a)});
        }
    }
    return c;
}

Contour StarContour(Vec2 center, float outer, float inner) {
    Contour c;
    for (int i = 0; i < 10; ++i) {
        const float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
        const float r = (i % 2 == 0) ? outer : inner;
        c.push_back({center.x + r * std::cos(a), center.y + r * std::sin(a)});
    }
    return c;
}

Contour HalfEllipse(Vec2 base, float rx, float ry, float limit, int segments) {
    Contour c;
    for (int i = 0; i <= segments; ++i) {
        const float a = kPi * static_cast<float>(i) / static_cast<float>(segments);
        // The limit is measured from x = 0, not from base.x. Points past it keep their height and
        // line up as a vertical edge: with base.x 0, rx 5 and limit 3, that edge rises to 0.8 ry.
        const float x = std::clamp(base.x + rx * std::cos(a), -limit, limit);
        c.push_back({x, base.y + ry * std::sin(a)});
    }
    return c;
}

Contour Dome(Vec2 base, float rx, float ry, int segments) {
    Contour pts;
    for (int i = 0; i <= segments; ++i) {
        const float a = kPi * static_cast<float>(i) / static_cast<float>(segments);
        pts.push_back({base.x + rx * std::cos(a), base.y + ry * std::sin(a)});
    }
    return pts;
}

// ---- filling ----

void Fan(MeshBuilder& b, const Contour& c, Vec2 center, Color color) {
    if (c.size() < 3) return;
    std::vector<Vec2> pts;
    pts.reserve(c.size() + 2);
    pts.push_back(center);
    pts.insert(pts.end(), c.begin(), c.end());
    // Repeating the first point adds the last wedge, between the contour's end and its start.
    pts.push_back(c.front());
    b.Polygon(pts, color);
}

void FanAround(MeshBuilder& b, const Contour& c, Color color) {
    Fan(b, c, Centroid(c), color);
}

void InsetTriangle(Vec2 a, Vec2 b, Vec2 c, float inset, Vec2 out[3]) {
    auto dist = [](Vec2 p, Vec2 q) { return std::hypot(p.x - q.x, p.y - q.y); };
    const float la = dist(b, c), lb = dist(a, c), lc = dist(a, b);
    const float per = la + lb + lc;
    // The incentre: each corner weighted by the length of the side opposite it.
    const Vec2 in{(la * a.x + lb * b.x + lc * c.x) / per, (la * a.y + lb * b.y + lc * c.y) / per};
    const float area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    const float r = 2 * area / per;
    // The incentre lies r from every side, so scaling by k about it moves all sides in by the same
    // inset. A 3-4-5 triangle has r = 1, and inset 0.25 gives k = 0.75. An inset of r or more
    // collapses the triangle to the incentre.
    const float k = r > inset ? (r - inset) / r : 0.0f;
    const Vec2 src[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        out[i] = {in.x + (src[i].x - in.x) * k, in.y + (src[i].y - in.y) * k};
    }
}

void TiltedEllipse(MeshBuilder& b, Vec2 c, float rx, float ry, float tilt, Color color) {
    // Built around the origin so that the tilt turns it about its own centre.
    Contour e = EllipseContour({0, 0}, rx, ry, 20);
    for (Vec2& v : e) v = Add(Rotate(v, tilt), c);
    b.Polygon(e, color);
}

// ---- strokes and sparkles ----

void Arc(MeshBuilder& b, Vec2 center, float r, float a0, float a1, float width, Color color,
         int segments) {
    Vec2 prev{center.x + r * std::cos(a0 * kPi / 180), center.y + r * std::sin(a0 * kPi / 180)};
    for (int i = 1; i <= segments; ++i) {
        const float a = (a0 + (a1 - a0) * static_cast<float>(i) / segments) * kPi / 180;
        const Vec2 p{center.x + r * std::cos(a), center.y + r * std::sin(a)};
        b.Stroke(prev, p, width, color);
        prev = p;
    }
}

void Ring(MeshBuilder& b, Vec2 c, float r0, float r1, Color color, int segments) {
    for (int i = 0; i < segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / segments;
        // Computed just as the next quad computes its start, so neighbours share an edge without a
        // gap.
        const float a2 = 2 * kPi * static_cast<float>(i + 1) / segments;
        b.Polygon({{c.x + r0 * std::cos(a), c.y + r0 * std::sin(a)},
                   {c.x + r1 * std::cos(a), c.y + r1 * std::sin(a)},
                   {c.x + r1 * std::cos(a2), c.y + r1 * std::sin(a2)},
                   {c.x + r0 * std::cos(a2), c.y + r0 * std::sin(a2)}},
                  color);
    }
}

void Sparkle(MeshBuilder& b, Vec2 c, float r, Color color) {
    const float t = r * 0.28f;
    // Two thin diamonds, since the four-point outline is not convex; they overlap in the middle.
    b.Polygon({{c.x, c.y + r}, {c.x - t, c.y}, {c.x, c.y - r}, {c.x + t, c.y}}, color);
    b.Polygon({{c.x + r, c.y}, {c.x, c.y + t}, {c.x - r, c.y}, {c.x, c.y - t}}, color);
}

void Cross(MeshBuilder& b, Vec2 c, float reach, float width, Color color) {
    b.Stroke({c.x - reach, c.y - reach}, {c.x + reach, c.y + reach}, width, color);
    b.Stroke({c.x - reach, c.y + reach}, {c.x + reach, c.y - reach}, width, color);
}

// ---- eyes ----

void Eye(MeshBuilder& b, Vec2 c, float r) {
    // The ink disc shows only as a rim, whose width is fixed whatever the eye's radius.
    b.Circle(c.x, c.y, r + 0.014f, kLineInk, 28);
    b.Circle(c.x, c.y, r, kWhite, 28);
    const float pr = r * 0.56f;
    // Offset little enough that the pupil stays within the white: about 0.16 r + 0.56 r is under
    // r.
    const Vec2 pupil{c.x + r * 0.12f, c.y - r * 0.1f};
    b.Circle(pupil.x, pupil.y, pr, kLineInk, 24);
    b.Circle(pupil.x + pr * 0.38f, pupil.y + pr * 0.4f, pr * 0.36f, kWhite, 14);
    b.Circle(pupil.x - pr * 0.4f, pupil.y - pr * 0.42f, pr * 0.14f, kWhite, 8);
}

void SideEye(MeshBuilder& b, Vec2 c, float r) {
    b.Circle(c.x, c.y, r + 0.012f, kLineInk, 20);
    b.Circle(c.x, c.y, r, kWhite, 20);
    // Shifted towards +x for the sideways look; 0.3 r + 0.55 r still leaves white in front of the
    // pupil.
    b.Circle(c.x + r * 0.3f, c.y - r * 0.05f, r * 0.55f, kLineInk, 16);
    b.Circle(c.x + r * 0.45f, c.y + r * 0.2f, r * 0.2f, kWhite, 8);
}

}  // namespace art
