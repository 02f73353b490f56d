/*
 * Draws the game's pictures as meshes computed in code, from creatures, hill steps and hazards to
 * the backdrop and the UI icons. Each picture function fills its own MeshBuilder layer by layer,
 * later shapes covering earlier ones, and returns the built image, so the order of the calls is
 * part of the drawing. Curved outlines start as lists of points, which the contour helpers scale,
 * move or offset before Fan turns them into filled triangles. Nothing is kept between calls, y
 * grows upward, and the icons take their size as an argument while scene pieces mostly use fixed
 * units.
 */
#include "scenes/art.hpp"
#include "scenes/art_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace scenes::art {

using core::MeshBuilder;
using core::Vec2;

namespace {

constexpr float kPi = 3.14159265358979f;

// ---- palette ----
// Warm earth and fresh greens against a soft blue sky; every outline is a darker shade of what
// it surrounds so nothing looks pasted on.
constexpr Color kInk{0.13f, 0.11f, 0.17f, 1};  // pupils, mouths, the darkest lines
constexpr Color kWhite{1, 1, 1, 1};
// Partly transparent, so the body colour shows through and the same blush suits every creature.
constexpr Color kCheek{1.0f, 0.45f, 0.52f, 0.45f};
constexpr Color kShadow{0, 0, 0, 0.22f};

constexpr Color kSkyTop{0.42f, 0.68f, 0.93f, 1};
constexpr Color kSkyMid{0.66f, 0.85f, 0.97f, 1};
constexpr Color kSkyLow{0.86f, 0.94f, 0.97f, 1};
constexpr Color kSkyHorizon{0.99f, 0.94f, 0.86f, 1};
constexpr Color kHillFar{0.70f, 0.85f, 0.88f, 1};
constexpr Color kHillMid{0.62f, 0.82f, 0.74f, 1};
constexpr Color kHillNear{0.55f, 0.78f, 0.60f, 1};
constexpr Color kCloud{1, 1, 1, 0.9f};

constexpr Color kEarth{0.66f, 0.45f, 0.30f, 1};
constexpr Color kEarthShade{0.56f, 0.37f, 0.24f, 1};
constexpr Color kEarthDark{0.40f, 0.26f, 0.17f, 1};
constexpr Color kGrass{0.47f, 0.77f, 0.33f, 1};
constexpr Color kGrassLight{0.65f, 0.88f, 0.45f, 1};
constexpr Color kGrassDark{0.29f, 0.55f, 0.22f, 1};

constexpr Color kStone{0.42f, 0.44f, 0.52f, 1};
constexpr Color kStoneLight{0.62f, 0.64f, 0.70f, 1};
constexpr Color kStoneDark{0.24f, 0.25f, 0.32f, 1};
constexpr Color kBars{0.18f, 0.18f, 0.24f, 1};
constexpr Color kBarsShine{0.36f, 0.37f, 0.45f, 1};

constexpr Color kRock{0.58f, 0.57f, 0.56f, 1};
constexpr Color kRockLight{0.70f, 0.69f, 0.67f, 1};
constexpr Color kRockShade{0.48f, 0.47f, 0.47f, 1};
constexpr Color kRockDark{0.32f, 0.31f, 0.32f, 1};

constexpr Color kWood{0.80f, 0.60f, 0.36f, 1};
constexpr Color kWoodDark{0.50f, 0.33f, 0.18f, 1};
constexpr Color kWarning{0.96f, 0.55f, 0.20f, 1};

constexpr Color kSteel{0.83f, 0.86f, 0.90f, 1};
constexpr Color kSteelLight{0.95f, 0.97f, 0.99f, 1};
constexpr Color kSteelDark{0.27f, 0.30f, 0.36f, 1};

constexpr Color kGold{1.0f, 0.80f, 0.20f, 1};
constexpr Color kGoldRim{0.93f, 0.62f, 0.12f, 1};
constexpr Color kGoldDark{0.60f, 0.36f, 0.08f, 1};
constexpr Color kGoldShine{1.0f, 0.97f, 0.78f, 1};

constexpr Color kBoulder{0.60f, 0.53f, 0.46f, 1};
constexpr Color kBoulderShade{0.49f, 0.43f, 0.37f, 1};
constexpr Color kBoulderLight{0.70f, 0.64f, 0.57f, 1};
constexpr Color kBoulderDark{0.33f, 0.28f, 0.24f, 1};

constexpr Color kLeaf{0.40f, 0.72f, 0.30f, 1};
constexpr Color kLeafLight{0.55f, 0.83f, 0.40f, 1};
constexpr Color kLeafDark{0.24f, 0.48f, 0.20f, 1};
constexpr Color kPetal{1.0f, 0.96f, 0.98f, 1};
constexpr Color kPetalPink{1.0f, 0.66f, 0.76f, 1};
constexpr Color kFlowerHeart{1.0f, 0.82f, 0.25f, 1};

constexpr Color kFlag{0.95f, 0.36f, 0.34f, 1};
constexpr Color kFlagLight{1.0f, 0.62f, 0.55f, 1};
constexpr Color kFlagDark{0.62f, 0.18f, 0.20f, 1};
constexpr Color kPole{0.90f, 0.88f, 0.84f, 1};
constexpr Color kPoleDark{0.45f, 0.42f, 0.40f, 1};

constexpr Color kStar{0.66f, 0.42f, 0.92f, 1};
constexpr Color kStarLight{0.80f, 0.64f, 1.0f, 1};
constexpr Color kStarDark{0.36f, 0.18f, 0.55f, 1};

constexpr Color kGlowOuter{1.0f, 0.92f, 0.40f, 0.16f};
constexpr Color kGlowMid{1.0f, 0.95f, 0.55f, 0.30f};
// ZapGlow stacks its three bands, so their alphas build up toward the middle radius. With ordinary
// blending, the place where all three overlap ends near 1 - 0.84 * 0.70 * 0.25 = 0.85.
constexpr Color kGlowCore{1.0f, 1.0f, 0.88f, 0.75f};

constexpr Color kSack{0.86f, 0.70f, 0.48f, 1};
constexpr Color kSackShade{0.74f, 0.57f, 0.37f, 1};
constexpr Color kSackDark{0.46f, 0.32f, 0.18f, 1};
constexpr Color kRope{0.78f, 0.30f, 0.26f, 1};

constexpr Color kMeterFrame{0.20f, 0.18f, 0.28f, 1};
constexpr Color kMeterTrough{0.34f, 0.32f, 0.44f, 1};
constexpr Color kMeterTroughShade{0.27f, 0.25f, 0.36f, 1};

// Tinted pictures stay grey so the sprite tint decides their colour.
constexpr Color kTintLine{0.66f, 0.66f, 0.66f, 1};
constexpr Color kTintDark{0.22f, 0.22f, 0.22f, 1};

// ---- step geometry ----
constexpr float kStepW = 4.6f;
// A step's walking surface is y = 0 and its body hangs down to -0.55, spanning x = -2.3 to 2.3.
// Things that stand on a step therefore use positive y. Pebbles, scallops, bars and cracks are
// placed with literal numbers fitted to this size, so changing either constant means placing them
// again.
constexpr float kStepH = 0.55f;

// ---- colour helpers ----

Color Shade(Color c, float k) {
    // A factor below 1 darkens. Alpha is left alone, and nothing clamps the result, so a factor
    // above 1 can push a channel past 1.
    return {c.r * k, c.g * k, c.b * k, c.a};
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}

// ---- shape helpers ----

using Contour = std::vector<Vec2>;

Vec2 Add(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
// Turns counter-clockwise about the origin. A shape that should turn about its own centre has to
// be rotated before it is moved into place.
Vec2 Rotate(Vec2 p, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// The shoelace sum: positive for counter-clockwise contours, negative for clockwise ones. The unit
// square (0,0), (1,0), (1,1), (0,1) adds up to 2 and returns 1. The modulo joins the last point to
// the first, so contours do not repeat their starting point.
float SignedArea(const Contour& c) {
    float a = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const Vec2 p = c[i], q = c[(i + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// Contours run counter-clockwise so outward normals are easy.
Contour Ccw(Contour c) {
    if (SignedArea(c) < 0) std::reverse(c.begin(), c.end());
    return c;
}

// The plain average of the points, not the centre of the area, so a side with more points pulls it
// closer. The contour must have at least one point, or the division is by zero.
Vec2 Centroid(const Contour& c) {
    Vec2 sum;
    for (Vec2 p : c) sum = Add(sum, p);
    const float n = static_cast<float>(c.size());
    return {sum.x / n, sum.y / n};
}

// Fills a shape that every point can see from `center` (not just convex ones): one fan of
// triangles from the centre, closed back to the first point.
void Fan(MeshBuilder& b, const Contour& c, Vec2 center, Color color) {
    // Fewer than three points enclose nothing, so such a contour draws nothing.
    if (c.size() < 3) return;
    std::vector<Vec2> pts;
    pts.reserve(c.size() + 2);
    pts.push_back(center);
    pts.insert(pts.end(), c.begin(), c.end());
    // Without the repeated first point, the wedge between the last and first contour points would
    // stay empty. A contour of 4 points becomes 6 vertices and 4 triangles.
    pts.push_back(c.front());
    b.Polygon(pts, color);
}

// Suitable only when the average of the points can see the whole outline; for other shapes, pass a
// chosen centre to Fan.
void FanAround(MeshBuilder& b, const Contour& c, Color color) {
    Fan(b, c, Centroid(c), color);
}

// Pushes every point of a counter-clockwise contour out along its normal (negative pulls in).
Contour Offset(const Contour& c, float d) {
    Contour out;
    out.reserve(c.size());
    const size_t n = c.size();
    for (size_t i = 0; i < n; ++i) {
        // The direction from the previous to the next point stands in for the tangent, and (ty,
        // -tx) is its right-hand side, which is outward on a counter-clockwise contour. At (1, 0)
        // on a circle the tangent is (0, 1) and the push is (1, 0). Points move by d, but edges
        // beside a sharp corner move less: about 0.71 d for a square.
        const Vec2 prev = c[(i + n - 1) % n], next = c[(i + 1) % n];
        float tx = next.x - prev.x, ty = next.y - prev.y;
        const float len = std::sqrt(tx * tx + ty * ty);
        // When both neighbours coincide there is no direction; the tangent stays zero and the
        // point is left where it is instead of becoming NaN.
        if (len > 0) tx /= len, ty /= len;
        out.push_back({c[i].x + ty * d, c[i].y - tx * d});
    }
    return out;
}

// The point `about` is the one that stays fixed, so scaling about a place near the feet shrinks a
// body downward instead of toward its middle.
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

// Starts at the rightmost point and runs counter-clockwise for positive radii, without repeating
// the first point at the end.
Contour EllipseContour(Vec2 center, float rx, float ry, int segments = 40) {
    Contour c;
    for (int i = 0; i < segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        c.push_back({center.x + rx * std::cos(a), center.y + ry * std::sin(a)});
    }
    return c;
}

// Between an ellipse (power 2) and a rectangle: a soft, boxy oval.
Contour SuperEllipse(Vec2 center, float a, float b, float power, int segments = 48) {
    Contour c;
    for (int i = 0; i < segments; ++i) {
        const float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float ct = std::cos(t), st = std::sin(t);
        // The exponent 2 / power is 1 for a plain ellipse and smaller for boxier shapes: with
        // power 2.6, the 45 degree value rises from 0.707 to about 0.77, filling out the corner.
        // The power is taken of the absolute value because a negative base with a fractional
        // exponent gives NaN; copysign then restores the side.
        const float x = std::copysign(std::pow(std::fabs(ct), 2 / power), ct);
        const float y = std::copysign(std::pow(std::fabs(st), 2 / power), st);
        c.push_back({center.x + a * x, center.y + b * y});
    }
    return c;
}

Contour RoundedRectContour(Vec2 center, float w, float h, float r) {
    // Limits the radius to half the shorter side, so the corner centres cannot cross over. A
    // radius that large turns the ends into half circles.
    r = std::min({r, w / 2, h / 2});
    Contour c;
    const float ix = w / 2 - r, iy = h / 2 - r;
    const Vec2 corners[4] = {{ix, iy}, {-ix, iy}, {-ix, -iy}, {ix, -iy}};
    constexpr int kSteps = 6;
    for (int k = 0; k < 4; ++k) {
        for (int s = 0; s <= kSteps; ++s) {
            // Corner k covers the quarter turn that starts at k * 90 degrees, so the corners array
            // must stay in counter-clockwise order from the top right. For k = 1 and s = 3 the
            // angle is 1.5 * 90 = 135 degrees, the middle of the top left corner. The straight
            // sides come from joining one corner's last point to the next one's first.
            const float a = (static_cast<float>(k) + static_cast<float>(s) / kSteps) * kPi / 2;
            c.push_back({center.x + corners[k].x + r * std::cos(a),
                         center.y + corners[k].y + r * std::sin(a)});
        }
    }
    return c;
}

// Five points alternating between the outer and inner radius, the first one straight up.
Contour StarContour(Vec2 center, float outer, float inner) {
    Contour c;
    for (int i = 0; i < 10; ++i) {
        const float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
        const float r = (i % 2 == 0) ? outer : inner;
        c.push_back({center.x + r * std::cos(a), center.y + r * std::sin(a)});
    }
    return c;
}

// A hill's upper half, squeezed into [-limit, limit] horizontally.
Contour HalfEllipse(Vec2 base, float rx, float ry, float limit, int segments = 28) {
    Contour c;
    for (int i = 0; i <= segments; ++i) {
        const float a = kPi * static_cast<float>(i) / static_cast<float>(segments);
        // Points beyond the limit slide sideways onto it and keep their height, which gives the
        // hill a straight vertical cut instead of letting it stick out past the backdrop.
        const float x = std::clamp(base.x + rx * std::cos(a), -limit, limit);
        c.push_back({x, base.y + ry * std::sin(a)});
    }
    return c;
}

// A stroke along a circular arc (angles in degrees, counter-clockwise from a0 to a1).
void Arc(MeshBuilder& b, Vec2 center, float r, float a0, float a1, float width, Color color,
         int segments = 6) {
    // Angles between 180 and 360 trace the lower half of the circle, so the 215 to 325 used for
    // mouths makes a smile with both ends turned up. Each stroke starts where the last one ended,
    // which keeps the line unbroken.
    Vec2 prev{center.x + r * std::cos(a0 * kPi / 180), center.y + r * std::sin(a0 * kPi / 180)};
    for (int i = 1; i <= segments; ++i) {
        const float a = (a0 + (a1 - a0) * static_cast<float>(i) / segments) * kPi / 180;
        const Vec2 p{center.x + r * std::cos(a), center.y + r * std::sin(a)};
        b.Stroke(prev, p, width, color);
        prev = p;
    }
}

// A triangle pulled in evenly by `inset` on every side (shrunk toward its incentre).
void InsetTriangle(Vec2 a, Vec2 b, Vec2 c, float inset, Vec2 out[3]) {
    auto dist = [](Vec2 p, Vec2 q) { return std::hypot(p.x - q.x, p.y - q.y); };
    const float la = dist(b, c), lb = dist(a, c), lc = dist(a, b);
    const float per = la + lb + lc;
    // The incentre is the average of the corners, each weighted by the length of the side opposite
    // it. It is the one point at equal distance from all three sides, so shrinking toward it moves
    // every side in by the same amount.
    const Vec2 in{(la * a.x + lb * b.x + lc * c.x) / per, (la * a.y + lb * b.y + lc * c.y) / per};
    const float area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    const float r = 2 * area / per;
    // r is the radius of the inscribed circle. A 3-4-5 triangle has area 6 and perimeter 12, so r
    // = 1, and an inset of 0.25 scales it by 0.75. An inset of r or more collapses all the corners
    // onto the incentre instead of turning the triangle inside out.
    const float k = r > inset ? (r - inset) / r : 0.0f;
    const Vec2 src[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        out[i] = {in.x + (src[i].x - in.x) * k, in.y + (src[i].y - in.y) * k};
    }
}

// ---- creatures ----

// Where a body shape puts its face; all in the body's own units, feet at y = 0.
struct BodyPlan {
    Contour outline;
    Vec2 eyes[2];
    float eyeRadius = 0.1f;
    // Anchor for the mouth; the smile and the dazed "o" are both drawn relative to it, and the
    // cheeks compare their side with it.
    Vec2 mouth;
    Vec2 shine;
    float shineRx = 0.06f, shineRy = 0.035f;
    // In radians, counter-clockwise.
    float shineTilt = 0.6f;
};

// Each case lays out its shape in whatever coordinates suit its formula, with the face in the same
// coordinates, and the shared tail then tilts, centres and grounds everything together. Fields a
// case does not set keep the struct's defaults, as Round does for its eye radius. A new shape
// needs its own case, because without one the outline stays empty.
BodyPlan PlanFor(BodyShape shape) {
    BodyPlan p;
    float tilt = 0;
    switch (shape) {
        case BodyShape::Round:
            p.outline = EllipseContour({0, 0.3f}, 0.3f, 0.3f, 48);
            p.eyes[0] = {-0.115f, 0.36f};
            p.eyes[1] = {0.115f, 0.36f};
            p.mouth = {0, 0.215f};
            p.shine = {-0.17f, 0.47f};
            break;
        case BodyShape::Tall:
            p.outline = SuperEllipse({0, 0.36f}, 0.235f, 0.36f, 2.6f);
            p.eyes[0] = {-0.1f, 0.5f};
            p.eyes[1] = {0.1f, 0.5f};
            p.eyeRadius = 0.092f;
            p.mouth = {0, 0.36f};
            p.shine = {-0.15f, 0.6f};
            p.shineRx = 0.035f;
            p.shineRy = 0.06f;
            p.shineTilt = 0.3f;
            break;
        case BodyShape::Wide:
            p.outline = SuperEllipse({0, 0.25f}, 0.37f, 0.25f, 2.6f);
            p.eyes[0] = {-0.14f, 0.3f};
            p.eyes[1] = {0.14f, 0.3f};
            p.mouth = {0, 0.155f};
            p.shine = {-0.27f, 0.36f};
            p.shineRx = 0.05f;
            p.shineRy = 0.03f;
            p.shineTilt = 1.1f;
            break;
        case BodyShape::Pear: {
            // Narrow head, heavy hips.
            constexpr int kSeg = 48;
            for (int i = 0; i < kSeg; ++i) {
                const float t = 2 * kPi * static_cast<float>(i) / kSeg;
                // The sine factor narrows the upper half and widens the lower one: 30 degrees
                // above the middle the half-width is about 0.22, and 30 degrees below it is about
                // 0.28.
                const float x = 0.29f * std::cos(t) * (1 - 0.24f * std::sin(t));
                p.outline.push_back({x, 0.32f + 0.32f * std::sin(t)});
            }
            p.eyes[0] = {-0.095f, 0.42f};
            p.eyes[1] = {0.095f, 0.42f};
            p.eyeRadius = 0.088f;
            p.mouth = {0, 0.285f};
            p.shine = {-0.13f, 0.53f};
            p.shineRx = 0.035f;
            p.shineRy = 0.05f;
            p.shineTilt = 0.4f;
            break;
        }
        case BodyShape::Drop: {
            // A round bottom rising to a soft point.
            constexpr int kSeg = 56;
            for (int i = 0; i < kSeg; ++i) {
                const float t = 2 * kPi * static_cast<float>(i) / kSeg;
                // t = 0 is the tip. There sin(t / 2) is near zero too, which pinches the sides
                // into a point, while toward the bottom it nears 1 and leaves them round. At 60
                // degrees the half-width is about 0.17, at 120 degrees about 0.29.
                const float x = 0.39f * std::sin(t) * std::sin(t / 2);
                p.outline.push_back({x, 0.34f + 0.34f * std::cos(t)});
            }
            p.eyes[0] = {-0.115f, 0.29f};
            p.eyes[1] = {0.115f, 0.29f};
            p.eyeRadius = 0.095f;
            p.mouth = {0, 0.15f};
            p.shine = {-0.1f, 0.5f};
            p.shineRx = 0.03f;
            p.shineRy = 0.055f;
            p.shineTilt = 0.5f;
            break;
        }
        case BodyShape::Bean: {
            // An upright oval with a dent on one side, leaning over.
            constexpr int kSeg = 56;
            for (int i = 0; i < kSeg; ++i) {
                const float t = 2 * kPi * static_cast<float>(i) / kSeg;
                // Brings the angle into the range from -pi to pi, so the dent, centred 0.35
                // radians below the right-hand side, is one smooth dip. Without the wrap, angles
                // just under a full turn would count as far away from it and the dent would be cut
                // off at t = 0. At t = 5.93 the wrapped value plus 0.35 is about 0, and the radius
                // shrinks by the full 16 percent.
                float d = t > kPi ? t - 2 * kPi : t;
                d += 0.35f;
                const float dent = 1 - 0.16f * std::exp(-(d * d) / 0.2f);
                p.outline.push_back({0.235f * std::cos(t) * dent, 0.34f * std::sin(t) * dent});
            }
            p.eyes[0] = {-0.085f, 0.12f};
            p.eyes[1] = {0.105f, 0.12f};
            p.eyeRadius = 0.088f;
            p.mouth = {0.01f, -0.02f};
            p.shine = {-0.13f, 0.2f};
            p.shineRx = 0.03f;
            p.shineRy = 0.055f;
            p.shineTilt = 0.2f;
            tilt = 0.4f;
            break;
        }
        case BodyShape::Square:
            p.outline = RoundedRectContour({0, 0.28f}, 0.58f, 0.56f, 0.14f);
            p.eyes[0] = {-0.125f, 0.34f};
            p.eyes[1] = {0.125f, 0.34f};
            p.mouth = {0, 0.19f};
            p.shine = {-0.19f, 0.46f};
            p.shineRx = 0.06f;
            p.shineRy = 0.03f;
            p.shineTilt = 0.0f;
            break;
        case BodyShape::Star: {
            // A round body with five little rounded points.
            constexpr int kSeg = 90;
            for (int i = 0; i < kSeg; ++i) {
                const float t = 2 * kPi * static_cast<float>(i) / kSeg;
                // The cosine peaks five times per turn, first straight up. Clamping its negative
                // half to zero keeps the body round between the points, and cubing it below makes
                // each point slimmer: the radius runs from 0.245 to 0.33, but a half-height bump
                // of 0.5 adds only about 0.011.
                const float bump = std::max(0.0f, std::cos(5 * (t - kPi / 2)));
                const float r = 0.245f + 0.085f * bump * bump * bump;
                p.outline.push_back({r * std::cos(t), r * std::sin(t)});
            }
            p.eyes[0] = {-0.105f, 0.035f};
            p.eyes[1] = {0.105f, 0.035f};
            p.eyeRadius = 0.09f;
            p.mouth = {0, -0.1f};
            p.shine = {-0.09f, 0.19f};
            p.shineRx = 0.05f;
            p.shineRy = 0.028f;
            p.shineTilt = 0.5f;
            break;
        }
    }

    if (tilt != 0) {
        // Tilting has to come before the bounds are measured, since it changes which point is
        // lowest. Outline and shine take the full angle.
        for (Vec2& v : p.outline) v = Rotate(v, tilt);
        for (Vec2& e : p.eyes) e = Rotate(e, tilt * 0.35f);  // the face stays nearly level
        p.mouth = Rotate(p.mouth, tilt * 0.35f);
        p.shine = Rotate(p.shine, tilt);
        p.shineTilt += tilt;
    }
    // Feet on y = 0, centred left to right.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f;
    for (Vec2 v : p.outline) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
    }
    // Outline and face must all move by this same shift, or the face would slide off the body.
    const Vec2 shift{-(minX + maxX) / 2, -minY};
    // The winding matters to Offset in Creature: the drop's formula runs clockwise, and without
    // Ccw its dark rim would be pulled inward and hidden behind the body.
    p.outline = Ccw(Moved(p.outline, shift));
    for (Vec2& e : p.eyes) e = Add(e, shift);
    p.mouth = Add(p.mouth, shift);
    p.shine = Add(p.shine, shift);
    return p;
}

void TiltedEllipse(MeshBuilder& b, Vec2 c, float rx, float ry, float tilt, Color color) {
    // Built around the origin so the tilt turns the ellipse about its own centre; only then is it
    // moved to c.
    Contour e = EllipseContour({0, 0}, rx, ry, 20);
    for (Vec2& v : e) v = Add(Rotate(v, tilt), c);
    b.Polygon(e, color);
}

void Eye(MeshBuilder& b, Vec2 c, float r) {
    b.Circle(c.x, c.y, r + 0.014f, kInk, 28);
    b.Circle(c.x, c.y, r, kWhite, 28);
    const float pr = r * 0.56f;
    // The pupil is pushed the same way in both eyes, so they look in one direction. Its centre
    // sits about 0.16 r off and its radius is 0.56 r, so it reaches 0.72 r and stays inside the
    // white.
    const Vec2 pupil{c.x + r * 0.12f, c.y - r * 0.1f};
    b.Circle(pupil.x, pupil.y, pr, kInk, 24);
    b.Circle(pupil.x + pr * 0.38f, pupil.y + pr * 0.4f, pr * 0.36f, kWhite, 14);
    b.Circle(pupil.x - pr * 0.4f, pupil.y - pr * 0.42f, pr * 0.14f, kWhite, 8);
}

void CrossEye(MeshBuilder& b, Vec2 c, float r) {
    // The arms end 0.7 r out on both axes, about 0.99 r from the centre, so the cross takes up
    // nearly the same room as the open eye it replaces.
    const float k = r * 0.7f;
    b.Stroke({c.x - k, c.y - k}, {c.x + k, c.y + k}, r * 0.36f, kInk);
    b.Stroke({c.x - k, c.y + k}, {c.x + k, c.y - k}, r * 0.36f, kInk);
}

// Paints back to front: rim, body, shading, belly, shine, cheeks, then eyes and mouth. The dead
// flag changes only the eyes and mouth, so a living and a dead creature of the same shape share
// their silhouette and can be swapped without a jump.
Image Creature(BodyShape shape, Color body, Color belly, bool dead) {
    const BodyPlan p = PlanFor(shape);
    const Vec2 center = Centroid(p.outline);
    MeshBuilder b;
    // A slightly larger, darker copy goes underneath, and only its edge stays visible as the
    // outline. The rim lies outside the plan, so it dips a little below y = 0.
    Fan(b, Offset(p.outline, 0.024f), center, Shade(body, 0.55f));
    Fan(b, p.outline, center, body);

    // A softer darker band under the belly gives the body some weight.
    float minY = 1e9f;
    for (Vec2 v : p.outline) minY = std::min(minY, v.y);
    const Vec2 low{center.x, minY + 0.02f};
    // The dark copy is mostly hidden by the body-coloured one drawn next, which sits a little
    // higher and is narrower. On a round body 0.6 high, the dark one spans about 0.010 to 0.310
    // and the cover 0.017 to 0.329, leaving a thin curved band at the bottom and sides.
    FanAround(b, Scaled(p.outline, low, 0.86f, 0.5f), Shade(body, 0.84f));
    FanAround(b, Scaled(p.outline, {low.x, low.y + 0.015f}, 0.82f, 0.52f), body);

    // Belly: the body's own outline, shrunk toward the feet.
    FanAround(b, Scaled(p.outline, {center.x, minY + 0.035f}, 0.56f, 0.46f), belly);

    TiltedEllipse(b, p.shine, p.shineRx, p.shineRy, p.shineTilt, Mix(body, kWhite, 0.55f));

    const float r = p.eyeRadius;
    for (const Vec2& e : p.eyes) {
        // Cheeks go on the outer side of each eye. The test uses the mouth's x and not zero,
        // because centring the outline can shift the whole face sideways.
        const float side = e.x < p.mouth.x ? -1.0f : 1.0f;
        b.Ellipse(e.x + side * r * 0.55f, e.y - r * 1.15f, r * 0.52f, r * 0.3f, kCheek, 16);
    }
    if (dead) {
        for (const Vec2& e : p.eyes) CrossEye(b, e, r);
        // A small dazed "o".
        b.Ellipse(p.mouth.x, p.mouth.y - 0.005f, 0.032f, 0.026f, kInk, 16);
        b.Ellipse(p.mouth.x, p.mouth.y - 0.012f, 0.018f, 0.011f, Mix(kCheek, kInk, 0.3f), 12);
    } else {
        for (const Vec2& e : p.eyes) Eye(b, e, r);
        // The arc's centre is 0.035 above the anchor and its radius is 0.04, so the lowest part of
        // the smile falls just 0.005 under p.mouth.
        Arc(b, {p.mouth.x, p.mouth.y + 0.035f}, 0.04f, 215, 325, 0.018f, kInk, 5);
    }
    return b.Build();
}

// ---- steps ----

void AddEarthStep(MeshBuilder& b) {
    // The outline is the full step and the fill after it is inset by 0.03 at the sides, which
    // leaves an even dark border. The same pattern of a dark shape under a smaller light one
    // repeats through the other steps.
    b.RoundedRect(0, -kStepH / 2, kStepW, kStepH, 0.13f, kEarthDark);
    b.RoundedRect(0, -kStepH / 2 + 0.005f, kStepW - 0.06f, kStepH - 0.07f, 0.1f, kEarth);
    b.RoundedRect(0, -0.43f, kStepW - 0.1f, 0.14f, 0.07f, kEarthShade);
    // Pebbles, placed by hand so each step looks the same.
    static constexpr float kPebbles[][3] = {{-1.85f, -0.33f, 0.05f}, {-1.2f, -0.42f, 0.035f},
                                            {-0.55f, -0.3f, 0.04f},  {0.2f, -0.41f, 0.05f},
                                            {0.85f, -0.31f, 0.035f}, {1.45f, -0.4f, 0.045f},
                                            {2.0f, -0.32f, 0.03f}};
    for (const auto& pb : kPebbles) {
        b.Ellipse(pb[0], pb[1], pb[2] * 1.4f, pb[2], kEarthShade, 14);
        // A small light patch toward the upper left makes the pebble look raised; its offset and
        // size follow the pebble's own radius.
        b.Ellipse(pb[0] - pb[2] * 0.2f, pb[1] + pb[2] * 0.25f, pb[2] * 0.7f, pb[2] * 0.4f,
                  Mix(kEarth, kWhite, 0.15f), 10);
    }
    // Grass cap with a scalloped hem.
    constexpr float kGrassH = 0.17f;
    b.RoundedRect(0, -kGrassH / 2, kStepW, kGrassH, 0.085f, kGrassDark);
    // Eleven scallops from -2.05 to 2.05. The bound is 2.06 so rounding in the repeated float
    // additions cannot drop the last one. The lighter loop below must use the same positions, or
    // its circles would no longer sit inside these.
    for (float x = -2.05f; x <= 2.06f; x += 0.41f)
        b.Circle(x, -kGrassH + 0.005f, 0.075f, kGrassDark, 16);
    b.RoundedRect(0, -kGrassH / 2 + 0.005f, kStepW - 0.05f, kGrassH - 0.04f, 0.065f, kGrass);
    for (float x = -2.05f; x <= 2.06f; x += 0.41f)
        b.Circle(x, -kGrassH + 0.01f, 0.055f, kGrass, 16);
    b.Stroke({-2.1f, -0.038f}, {2.1f, -0.038f}, 0.026f, kGrassLight);
}

}  // namespace

// Matches the whole name exactly, including case. `ok` is written on both outcomes, and an unknown
// name returns Round with `ok` false, so the caller has to test `ok` to tell it from a real
// "round".
BodyShape ParseBodyShape(const std::string& name, bool& ok) {
    static const std::pair<const char*, BodyShape> kNames[] = {
        {"round", BodyShape::Round},   {"tall", BodyShape::Tall}, {"wide", BodyShape::Wide},
        {"pear", BodyShape::Pear},     {"drop", BodyShape::Drop}, {"bean", BodyShape::Bean},
        {"square", BodyShape::Square}, {"star", BodyShape::Star}};
    for (const auto& [text, shape] : kNames) {
        if (name == text) {
            ok = true;
            return shape;
        }
    }
    ok = false;
    return BodyShape::Round;
}

Image CreatureBody(BodyShape shape, Color body, Color belly) {
    return Creature(shape, body, belly, false);
}

Image DeadBody(BodyShape shape, Color body, Color belly) {
    return Creature(shape, body, belly, true);
}

// The leg hangs from about y = 0 down to -0.166, so the position given to it is that of its top.
// It is drawn only in white and grey, leaving the creature's leg colour to the sprite tint.
Image CreatureLeg() {
    MeshBuilder b;
    constexpr float kLine = 0.012f;
    b.RoundedRect(0, -0.065f, 0.06f + 2 * kLine, 0.13f + kLine, 0.03f + kLine, kTintLine);
    b.Ellipse(0, -0.128f, 0.044f + kLine, 0.026f + kLine, kTintLine, 20);
    b.RoundedRect(0, -0.062f, 0.06f, 0.124f, 0.03f, kWhite);
    b.Ellipse(0, -0.128f, 0.044f, 0.026f, kWhite, 20);
    return b.Build();
}

Image Leaf(Color color) {
    Contour leaf;
    constexpr int kSeg = 10;
    for (int i = 0; i <= kSeg; ++i) {  // lower edge, left to right
        const float u = -1 + 2 * static_cast<float>(i) / kSeg;
        // The factor 1 - u * u is 0 at both ends and 1 in the middle, so the two edges meet in
        // points at x = -0.06 and 0.06 and are furthest apart halfway.
        leaf.push_back({0.06f * u, -0.028f * (1 - u * u)});
    }
    // Leaves out both ends, because the lower edge already holds the tips: 11 points there and 9
    // here. A doubled tip would give Offset two equal points in a row to work with.
    for (int i = kSeg - 1; i > 0; --i) {  // upper edge back
        const float u = -1 + 2 * static_cast<float>(i) / kSeg;
        leaf.push_back({0.06f * u, 0.028f * (1 - u * u)});
    }
    constexpr float kTilt = 0.6f;
    for (Vec2& v : leaf) v = Rotate(v, kTilt);
    leaf = Ccw(leaf);
    MeshBuilder b;
    Fan(b, Offset(leaf, 0.007f), {0, 0}, Shade(color, 0.6f));
    Fan(b, leaf, {0, 0}, color);
    // The vein's end points are turned by the same tilt as the outline, so the line stays along
    // the middle of the leaf.
    b.Stroke(Rotate({-0.045f, 0}, kTilt), Rotate({0.045f, 0}, kTilt), 0.007f, Shade(color, 0.72f));
    b.Ellipse(-0.012f, 0.018f, 0.018f, 0.008f, Mix(color, kWhite, 0.4f), 10);
    return b.Build();
}

Image NormalGround() {
    MeshBuilder b;
    AddEarthStep(b);
    return b.Build();
}

Image ClosedGround() {
    MeshBuilder b;
    b.RoundedRect(0, -kStepH / 2, kStepW, kStepH, 0.1f, kStoneDark);
    b.RoundedRect(0, -kStepH / 2, kStepW - 0.06f, kStepH - 0.06f, 0.08f, kStone);
    // A barred gate: vertical bars with a shine, held by two rails.
    for (float x = -2.0f; x <= 2.01f; x += 0.4f) {
        b.RoundedRect(x, -0.33f, 0.1f, 0.36f, 0.04f, kBars);
        // The shine is off-centre to the left and narrower than the bar, so a dark edge remains on
        // both sides.
        b.Rect(x - 0.018f, -0.33f, 0.022f, 0.3f, kBarsShine);
    }
    // The rails follow the bars so that they cross in front of them.
    b.RoundedRect(0, -0.22f, kStepW - 0.2f, 0.05f, 0.025f, kBars);
    b.RoundedRect(0, -0.45f, kStepW - 0.2f, 0.05f, 0.025f, kBars);
    // Stone cap with rivets.
    b.RoundedRect(0, -0.075f, kStepW, 0.15f, 0.06f, kStoneDark);
    b.RoundedRect(0, -0.075f, kStepW - 0.05f, 0.11f, 0.045f, kStoneLight);
    b.Stroke({-2.15f, -0.04f}, {2.15f, -0.04f}, 0.02f, Mix(kStoneLight, kWhite, 0.4f));
    // Five rivets, 0.9 apart. The extra 0.01 in the bound protects the last one at 1.8 from float
    // rounding.
    for (float x = -1.8f; x <= 1.81f; x += 0.9f) {
        b.Circle(x, -0.085f, 0.03f, kStoneDark, 12);
        b.Circle(x - 0.007f, -0.078f, 0.013f, Mix(kStoneLight, kWhite, 0.5f), 8);
    }
    return b.Build();
}

Image HazardGround() {
    MeshBuilder b;
    b.RoundedRect(0, -kStepH / 2, kStepW, kStepH, 0.1f, kRockDark);
    b.RoundedRect(0, -kStepH / 2, kStepW - 0.06f, kStepH - 0.06f, 0.08f, kRock);
    b.RoundedRect(0, -0.44f, kStepW - 0.1f, 0.12f, 0.06f, kRockShade);
    // Broken facets and cracks so it reads as bare, crumbly rock.
    static constexpr float kFacets[][6] = {{-2.0f, -0.18f, -1.55f, -0.18f, -1.75f, -0.34f},
                                           {-0.9f, -0.18f, -0.35f, -0.18f, -0.6f, -0.38f},
                                           {0.4f, -0.18f, 0.85f, -0.18f, 0.62f, -0.3f},
                                           {1.5f, -0.18f, 2.05f, -0.18f, 1.8f, -0.36f}};
    for (const auto& f : kFacets) b.Triangle({f[0], f[1]}, {f[2], f[3]}, {f[4], f[5]}, kRockShade);
    static constexpr float kCracks[][6] = {{-1.3f, -0.16f, -1.2f, -0.3f, -1.32f, -0.42f},
                                           {-0.05f, -0.16f, 0.05f, -0.27f, -0.02f, -0.37f},
                                           {1.15f, -0.16f, 1.05f, -0.29f, 1.18f, -0.44f},
                                           {-2.05f, -0.38f, -1.92f, -0.46f, -1.75f, -0.45f}};
    // Most cracks start at y = -0.16, exactly where the cap drawn later ends, so they seem to run
    // out from under it. Each is two strokes that share a middle point, the second one thinner so
    // the crack tapers.
    for (const auto& c : kCracks) {
        b.Stroke({c[0], c[1]}, {c[2], c[3]}, 0.025f, kRockDark);
        b.Stroke({c[2], c[3]}, {c[4], c[5]}, 0.02f, kRockDark);
    }
    static constexpr float kSpots[][3] = {{-1.6f, -0.44f, 0.03f},
                                          {-0.4f, -0.46f, 0.025f},
                                          {0.3f, -0.35f, 0.03f},
                                          {1.55f, -0.47f, 0.025f},
                                          {2.05f, -0.3f, 0.02f}};
    for (const auto& s : kSpots) b.Ellipse(s[0], s[1], s[2] * 1.3f, s[2], kRockDark, 12);
    // A flat cap with a chipped lower edge.
    b.RoundedRect(0, -0.08f, kStepW, 0.16f, 0.07f, kRockDark);
    for (float x = -2.1f; x <= 2.11f; x += 0.3f) {
        b.Triangle({x - 0.11f, -0.14f}, {x + 0.11f, -0.14f}, {x + 0.02f, -0.2f}, kRockDark);
    }
    b.RoundedRect(0, -0.075f, kStepW - 0.05f, 0.115f, 0.05f, kRockLight);
    // Repeats the x positions of the dark chips with smaller triangles, so each light chip keeps a
    // dark edge. Changing the start or the spacing in one loop means changing both.
    for (float x = -2.1f; x <= 2.11f; x += 0.3f) {
        b.Triangle({x - 0.085f, -0.13f}, {x + 0.085f, -0.13f}, {x + 0.02f, -0.172f}, kRockLight);
    }
    b.Stroke({-2.15f, -0.035f}, {2.15f, -0.035f}, 0.02f, Mix(kRockLight, kWhite, 0.35f));
    return b.Build();
}

Image SignGround() {
    MeshBuilder b;
    AddEarthStep(b);
    // The whole sign is placed relative to kX and kBoardY, so it can be shifted as one piece. At
    // 1.5 the board's right edge is 1.81, well inside the step's half-width of 2.3.
    constexpr float kX = 1.5f;
    // Post.
    b.RoundedRect(kX, 0.26f, 0.09f, 0.52f, 0.03f, kWoodDark);
    b.RoundedRect(kX, 0.26f, 0.05f, 0.5f, 0.02f, kWood);
    // Board.
    constexpr float kBoardY = 0.58f, kBoardW = 0.62f, kBoardH = 0.44f;
    b.RoundedRect(kX, kBoardY, kBoardW, kBoardH, 0.07f, kWoodDark);
    b.RoundedRect(kX, kBoardY, kBoardW - 0.06f, kBoardH - 0.06f, 0.05f, kWood);
    b.Stroke({kX - 0.25f, kBoardY + 0.005f}, {kX + 0.25f, kBoardY + 0.005f}, 0.012f,
             Shade(kWood, 0.85f));
    // Warning: a boulder rolling down a slope, on an orange plate.
    b.RoundedRect(kX, kBoardY, kBoardW - 0.16f, kBoardH - 0.14f, 0.04f, kWarning);
    b.Stroke({kX - 0.2f, kBoardY + 0.03f}, {kX + 0.2f, kBoardY - 0.11f}, 0.03f, kWoodDark);
    // Chosen to rest on the slope: its centre is about 0.079 from the slope's middle line, close
    // to the 0.07 radius plus half the 0.03 stroke. Moving the slope or resizing the rock needs a
    // new position here.
    const Vec2 rock{kX - 0.014f, kBoardY + 0.049f};
    b.Circle(rock.x, rock.y, 0.07f, kBoulderDark, 20);
    b.Circle(rock.x, rock.y, 0.053f, kBoulder, 20);
    b.Stroke({rock.x - 0.005f, rock.y + 0.03f}, {rock.x + 0.015f, rock.y - 0.005f}, 0.012f,
             kBoulderDark);
    // Speed lines behind it.
    b.Stroke({kX - 0.19f, kBoardY + 0.12f}, {kX - 0.11f, kBoardY + 0.092f}, 0.016f, kWoodDark);
    b.Stroke({kX - 0.2f, kBoardY + 0.075f}, {kX - 0.12f, kBoardY + 0.047f}, 0.016f, kWoodDark);
    // Nail heads.
    b.Circle(kX - 0.26f, kBoardY + 0.17f, 0.014f, kWoodDark, 8);
    b.Circle(kX + 0.26f, kBoardY + 0.17f, 0.014f, kWoodDark, 8);
    return b.Build();
}

// The origin is the middle of the foot and the post rises to 0.5, so placing it on a step's y = 0
// stands it on the surface. The grass comes last to cover the lower corners.
Image StepEdge() {
    MeshBuilder b;
    b.RoundedRect(0, 0.25f, 0.25f, 0.5f, 0.08f, kStoneDark);
    b.RoundedRect(-0.005f, 0.255f, 0.19f, 0.44f, 0.06f, kStoneLight);
    b.RoundedRect(0.035f, 0.24f, 0.06f, 0.38f, 0.03f, Shade(kStoneLight, 0.85f));
    b.RoundedRect(-0.045f, 0.33f, 0.035f, 0.22f, 0.017f, Mix(kStoneLight, kWhite, 0.45f));
    // A grass tuft at its foot.
    b.Triangle({-0.15f, 0}, {-0.04f, 0}, {-0.12f, 0.11f}, kGrassDark);
    b.Triangle({-0.1f, 0}, {0.02f, 0}, {-0.05f, 0.09f}, kGrass);
    b.Triangle({0.04f, 0}, {0.15f, 0}, {0.12f, 0.1f}, kGrass);
    return b.Build();
}

Image HillEdge() {
    Contour spire = Ccw({{-0.15f, 0},
                         {0.15f, 0},
                         {0.14f, 0.16f},
                         {0.09f, 0.34f},
                         {0.02f, 0.53f},
                         {-0.05f, 0.44f},
                         {-0.11f, 0.3f},
                         {-0.14f, 0.15f}});
    const Vec2 c{0, 0.2f};
    MeshBuilder b;
    Fan(b, spire, c, kRockDark);
    // The negative distance pulls the outline inward, so the first fan stays visible as a dark
    // rim. That direction depends on the contour being counter-clockwise.
    const Contour inner = Offset(spire, -0.03f);
    Fan(b, inner, c, Shade(kRock, 0.72f));
    b.Polygon({{-0.11f, 0.03f}, {-0.01f, 0.03f}, {0.015f, 0.46f}, {-0.04f, 0.4f}, {-0.1f, 0.27f}},
              Shade(kRock, 0.88f));
    b.Stroke({0.06f, 0.3f}, {0.03f, 0.18f}, 0.018f, kRockDark);
    b.Stroke({0.03f, 0.18f}, {0.07f, 0.08f}, 0.015f, kRockDark);
    return b.Build();
}

Image Spike(float width, float height) {
    width = std::max(width, 0.01f);
    height = std::max(height, 0.01f);
    // Chooses a whole number of teeth close to the preferred proportion, then stretches them to
    // fill the width exactly. A strip 2 wide and 0.5 high gives 2 / 0.36 = 5.6, so 6 teeth of
    // 0.333 each. At least one is drawn, however narrow the strip, and the minimum sizes above
    // keep these divisions away from zero.
    const int n = std::max(1, static_cast<int>(std::lround(width / (height * 0.72f))));
    const float sw = width / static_cast<float>(n);
    // The outline thins out for low or narrow teeth so it cannot swallow them. The strip of 2 by
    // 0.5 compares 0.028, 0.06 and 0.05 and uses 0.028.
    const float line = std::min({0.028f, height * 0.12f, sw * 0.15f});
    const float plate = std::min(0.07f, height * 0.22f);
    MeshBuilder b;
    // Dark outlines first, all of them, so neighbours share a clean edge.
    for (int i = 0; i < n; ++i) {
        const float x0 = -width / 2 + sw * static_cast<float>(i);
        b.Triangle({x0, 0}, {x0 + sw, 0}, {x0 + sw / 2, height}, kSteelDark);
    }
    b.Rect(0, plate / 2, width, plate, kSteelDark);
    for (int i = 0; i < n; ++i) {
        const float x0 = -width / 2 + sw * static_cast<float>(i);
        Vec2 in[3];
        // Corner order is kept: in[0] and in[1] are the two ends of the base and in[2] is the tip,
        // which the lit face below relies on.
        InsetTriangle({x0, 0}, {x0 + sw, 0}, {x0 + sw / 2, height}, line, in);
        b.Triangle(in[0], in[1], in[2], kSteel);
        // Lit left face.
        const Vec2 mid{(in[0].x + in[1].x) / 2, in[0].y};
        b.Triangle(in[0], mid, in[2], kSteelLight);
    }
    // On small spikes the two outlines can be thicker than the plate, so a minimum height is kept.
    // At 0.08 wide and 0.1 high the plate is 0.022 and the outlines take 0.024, and the bar falls
    // back to 0.006 instead of turning negative.
    b.Rect(0, plate / 2, width - 2 * line, std::max(plate - 2 * line, line * 0.5f),
           Shade(kSteel, 0.6f));
    return b.Build();
}

namespace {

// Every measure is a fraction of the diameter, so the same drawing serves the small coin on the
// hill, the pixel-sized icon and the sign on the coin bag.
void AddCoin(MeshBuilder& b, Vec2 c, float d) {
    const float r = d / 2;
    b.Circle(c.x, c.y, r, kGoldDark, 36);
    b.Circle(c.x, c.y, r * 0.88f, kGoldRim, 36);
    // Shifted slightly down and to the right of the gold face drawn after it, so a thin shaded
    // edge shows on that side only and the face looks raised.
    b.Circle(c.x + r * 0.03f, c.y - r * 0.03f, r * 0.7f, Shade(kGoldRim, 0.92f), 32);
    b.Circle(c.x, c.y, r * 0.66f, kGold, 32);
    // Raised mark in the middle.
    b.RoundedRect(c.x + r * 0.03f, c.y - r * 0.03f, r * 0.24f, r * 0.74f, r * 0.12f, kGoldDark);
    b.RoundedRect(c.x, c.y, r * 0.2f, r * 0.7f, r * 0.1f, kGoldRim);
    // Shine.
    Arc(b, c, r * 0.77f, 110, 160, r * 0.1f, kGoldShine, 4);
    b.Circle(c.x - r * 0.3f, c.y + r * 0.38f, r * 0.1f, kGoldShine, 12);
}

}  // namespace

Image Coin() {
    MeshBuilder b;
    AddCoin(b, {0, 0}, 0.34f);
    return b.Build();
}

Image CoinIcon(float px) {
    MeshBuilder b;
    AddCoin(b, {0, 0}, px);
    return b.Build();
}

Image CoinBag(float px) {
    const float s = px;
    const float line = s * 0.035f;
    MeshBuilder b;
    // Outline pass.
    b.Ellipse(0, -s * 0.14f, s * 0.4f + line, s * 0.34f + line, kSackDark, 40);
    b.Polygon({{-s * 0.14f - line, s * 0.12f},
               {s * 0.14f + line, s * 0.12f},
               {s * 0.1f + line, s * 0.3f},
               {-s * 0.1f - line, s * 0.3f}},
              kSackDark);
    // All the dark shapes are finished before the first sack colour goes on. Outlining part by
    // part would leave dark lines where the neck meets the body.
    b.Ellipse(-s * 0.08f, s * 0.38f, s * 0.1f + line, s * 0.08f + line, kSackDark, 20);
    b.Ellipse(s * 0.08f, s * 0.38f, s * 0.1f + line, s * 0.08f + line, kSackDark, 20);
    // Sack.
    b.Ellipse(-s * 0.08f, s * 0.38f, s * 0.1f, s * 0.08f, kSackShade, 20);
    b.Ellipse(s * 0.08f, s * 0.38f, s * 0.1f, s * 0.08f, kSack, 20);
    b.Polygon({{-s * 0.14f, s * 0.1f},
               {s * 0.14f, s * 0.1f},
               {s * 0.1f, s * 0.3f},
               {-s * 0.1f, s * 0.3f}},
              kSack);
    b.Ellipse(0, -s * 0.14f, s * 0.4f, s * 0.34f, kSack, 40);
    b.Ellipse(s * 0.06f, -s * 0.2f, s * 0.32f, s * 0.26f, kSackShade, 36);
    // Covers most of the shaded ellipse but sits higher and further left, which leaves a crescent
    // of shade at the lower right.
    b.Ellipse(0, -s * 0.12f, s * 0.32f, s * 0.28f, kSack, 36);
    b.Ellipse(-s * 0.22f, s * 0.0f, s * 0.05f, s * 0.09f, Mix(kSack, kWhite, 0.45f), 14);
    // Tie.
    b.RoundedRect(0, s * 0.24f, s * 0.34f, s * 0.07f, s * 0.035f, Shade(kRope, 0.7f));
    b.RoundedRect(0, s * 0.245f, s * 0.3f, s * 0.045f, s * 0.022f, kRope);
    // Coin sign.
    AddCoin(b, {0, -s * 0.15f}, s * 0.36f);
    return b.Build();
}

Image Boulder(float radius) {
    constexpr int kSeg = 40;
    Contour rock;
    float maxR = 0;
    for (int i = 0; i < kSeg; ++i) {
        const float t = 2 * kPi * static_cast<float>(i) / kSeg;
        // Slightly lumpy, never past `radius`, so it still matches a round collider.
        const float r = 1 + 0.02f * std::sin(3 * t + 0.5f) + 0.014f * std::cos(5 * t) +
                        0.01f * std::sin(7 * t + 1.0f);
        // Tracks the largest lump so the contour can be scaled by radius / maxR. Its furthest
        // point then lands on the radius itself and the rest fall slightly inside; the three waves
        // add at most 0.044, so the rock stays close to round.
        maxR = std::max(maxR, r);
        rock.push_back({r * std::cos(t), r * std::sin(t)});
    }
    rock = Scaled(rock, {0, 0}, radius / maxR, radius / maxR);
    const float R = radius;
    MeshBuilder b;
    Fan(b, rock, {0, 0}, kBoulderDark);
    Fan(b, Scaled(rock, {0, 0}, 0.9f, 0.9f), {0, 0}, kBoulderShade);
    // The fan centre is moved by the same offset as the contour. The shift up and to the left
    // leaves more of the shaded layer visible at the lower right.
    Fan(b, Moved(Scaled(rock, {0, 0}, 0.76f, 0.76f), {-0.07f * R, 0.08f * R}),
        {-0.07f * R, 0.08f * R}, kBoulder);
    TiltedEllipse(b, {-0.38f * R, 0.42f * R}, 0.2f * R, 0.1f * R, 0.75f, kBoulderLight);
    // Cracks and chips; they also show the boulder turning.
    const float w = 0.055f * R;
    b.Stroke({0.05f * R, 0.62f * R}, {0.22f * R, 0.3f * R}, w, kBoulderDark);
    b.Stroke({0.22f * R, 0.3f * R}, {0.12f * R, 0.02f * R}, w * 0.85f, kBoulderDark);
    b.Stroke({0.22f * R, 0.3f * R}, {0.42f * R, 0.22f * R}, w * 0.7f, kBoulderDark);
    b.Stroke({-0.62f * R, -0.12f * R}, {-0.32f * R, -0.3f * R}, w, kBoulderDark);
    b.Stroke({-0.32f * R, -0.3f * R}, {-0.36f * R, -0.58f * R}, w * 0.8f, kBoulderDark);
    b.Stroke({0.52f * R, -0.38f * R}, {0.3f * R, -0.5f * R}, w * 0.8f, kBoulderDark);
    b.Circle(-0.05f * R, -0.18f * R, 0.06f * R, kBoulderShade, 12);
    b.Circle(0.4f * R, 0.5f * R, 0.045f * R, kBoulderShade, 10);
    b.Circle(-0.2f * R, 0.25f * R, 0.04f * R, kBoulderShade, 10);
    return b.Build();
}

Image Plant() {
    struct Blob {
        float x, y, r;
    };
    static constexpr Blob kBush[] = {{-0.14f, 0.155f, 0.13f},
                                     {0.14f, 0.155f, 0.13f},
                                     {0, 0.3f, 0.175f},
                                     {-0.06f, 0.13f, 0.12f},
                                     {0.07f, 0.14f, 0.12f}};
    constexpr float kLine = 0.022f;
    MeshBuilder b;
    // The outlines of all the blobs come before any fill, so the fills merge into one bush with a
    // single dark edge around it and no lines inside.
    for (const Blob& l : kBush) b.Circle(l.x, l.y, l.r + kLine, kLeafDark, 28);
    for (const Blob& l : kBush) b.Circle(l.x, l.y, l.r, kLeaf, 28);
    b.Ellipse(0.06f, 0.1f, 0.2f, 0.07f, Shade(kLeaf, 0.86f), 24);
    b.Ellipse(-0.06f, 0.36f, 0.07f, 0.04f, kLeafLight, 16);
    b.Ellipse(-0.19f, 0.2f, 0.045f, 0.03f, kLeafLight, 12);
    // Flowers.
    struct Flower {
        float x, y;
        Color petal;
    };
    const Flower flowers[] = {
        {0.08f, 0.36f, kPetal}, {-0.15f, 0.13f, kPetalPink}, {0.19f, 0.17f, kPetal}};
    for (const Flower& f : flowers) {
        for (int i = 0; i < 5; ++i) {
            // Five petals 72 degrees apart, the first one straight up. Their radius of 0.024
            // against a distance of 0.03 makes them overlap, and the heart drawn last hides the
            // middle.
            const float a = kPi / 2 + static_cast<float>(i) * 2 * kPi / 5;
            b.Circle(f.x + 0.03f * std::cos(a), f.y + 0.03f * std::sin(a), 0.024f, f.petal, 12);
        }
        b.Circle(f.x, f.y, 0.02f, kFlowerHeart, 12);
    }
    return b.Build();
}

Image PerfectLine() {
    constexpr int kDashes = 5;
    constexpr float kW = 0.7f, kH = 0.08f, kGap = 0.05f;
    // Solves for the dash length that fills the width: (0.7 - 4 * 0.05) / 5 = 0.1. The dash
    // centres then run from -0.3 to 0.3 in steps of 0.15, keeping the line centred.
    constexpr float kDash = (kW - kGap * (kDashes - 1)) / kDashes;
    MeshBuilder b;
    for (int i = 0; i < kDashes; ++i) {
        const float x = -kW / 2 + kDash / 2 + static_cast<float>(i) * (kDash + kGap);
        const float fade = (i == 0 || i == kDashes - 1) ? 0.65f : 1.0f;
        b.RoundedRect(x, 0, kDash, kH, kH / 2, WithAlpha(kWhite, fade));
    }
    return b.Build();
}

Image Flag() {
    MeshBuilder b;
    // Little stone base.
    b.Polygon({{-0.13f, 0}, {0.13f, 0}, {0.1f, 0.07f}, {-0.1f, 0.07f}}, kStoneDark);
    b.Polygon({{-0.1f, 0.015f}, {0.1f, 0.015f}, {0.08f, 0.055f}, {-0.08f, 0.055f}}, kStoneLight);
    // Pole.
    b.RoundedRect(0, 0.5f, 0.06f, 0.9f, 0.03f, kPoleDark);
    b.RoundedRect(-0.004f, 0.5f, 0.032f, 0.88f, 0.016f, kPole);
    // Pennant, fluttering to the right.
    Contour pennant =
        Ccw({{0.03f, 0.92f}, {0.5f, 0.8f}, {0.54f, 0.76f}, {0.5f, 0.72f}, {0.03f, 0.58f}});
    // A point inside the pennant that can see its whole outline. The dark copy and the fill share
    // it, and it needs checking again if the pennant's points change.
    const Vec2 pc{0.2f, 0.75f};
    Fan(b, Offset(pennant, 0.022f), pc, kFlagDark);
    Fan(b, pennant, pc, kFlag);
    b.Polygon({{0.03f, 0.8f}, {0.38f, 0.765f}, {0.38f, 0.735f}, {0.03f, 0.7f}}, kFlagLight);
    // Gold knob on top.
    b.Circle(0, 0.955f, 0.045f, kGoldDark, 16);
    b.Circle(0, 0.955f, 0.032f, kGold, 16);
    b.Circle(-0.01f, 0.966f, 0.011f, kGoldShine, 8);
    return b.Build();
}

Image Star(float radius) {
    const float R = radius;
    const float line = 0.1f * R;
    // Shrunk by `line` because the stroke around the edge is 2 * line wide and adds half of that
    // back outside. For a radius of 1 the tips are at 0.9 and the stroke reaches out to 1.
    const Contour star = Ccw(StarContour({0, 0}, R - line, (R - line) * 0.5f));
    MeshBuilder b;
    // A wide stroke round the edge gives the outline soft, rounded tips.
    Fan(b, star, {0, 0}, kStarDark);
    for (size_t i = 0; i < star.size(); ++i) {
        b.Stroke(star[i], star[(i + 1) % star.size()], 2 * line, kStarDark);
    }
    // Filling again covers the inner half of the stroke and leaves only the outer half as the
    // outline.
    Fan(b, star, {0, 0}, kStar);
    const Contour glow = Moved(Scaled(star, {0, 0}, 0.55f, 0.55f), {-0.08f * R, 0.1f * R});
    Fan(b, glow, {-0.08f * R, 0.1f * R}, Mix(kStar, kStarLight, 0.6f));
    // Face.
    const float er = 0.13f * R;
    for (float side : {-1.0f, 1.0f}) {
        // The side mirrors the eye and its cheek, but the pupil and glint offsets below are not
        // mirrored, so both eyes look the same way.
        const Vec2 e{side * 0.18f * R, 0.02f * R};
        b.Ellipse(e.x + side * er * 0.6f, e.y - er * 1.3f, er * 0.5f, er * 0.3f, kCheek, 14);
        b.Circle(e.x, e.y, er + 0.025f * R, kStarDark, 20);
        b.Circle(e.x, e.y, er, kWhite, 20);
        b.Circle(e.x + er * 0.1f, e.y - er * 0.1f, er * 0.58f, kInk, 18);
        b.Circle(e.x + er * 0.3f, e.y + er * 0.15f, er * 0.22f, kWhite, 10);
    }
    Arc(b, {0, -0.12f * R}, 0.08f * R, 210, 330, 0.04f * R, kInk, 5);
    return b.Build();
}

Image ZapGlow() {
    MeshBuilder b;
    Ring(b, {0, 0}, 0.3f, 0.5f, kGlowOuter, 56);
    Ring(b, {0, 0}, 0.36f, 0.47f, kGlowMid, 56);
    Ring(b, {0, 0}, 0.405f, 0.445f, kGlowCore, 56);
    static constexpr float kTwinkles[][3] = {{0.31f, 0.31f, 0.07f},
                                             {-0.33f, -0.28f, 0.055f},
                                             {-0.28f, 0.34f, 0.045f},
                                             {0.35f, -0.25f, 0.05f}};
    for (const auto& t : kTwinkles) Sparkle(b, {t[0], t[1]}, t[2], kGlowCore);
    return b.Build();
}

Image Sky() {
    MeshBuilder b;
    // Three bands stacked from y = -10 to 10 that meet at -5 and 0. Each band ends in the colour
    // the next one starts with, so no seam shows; moving a joint means changing both neighbours.
    b.VerticalGradient(0, -7.5f, 12, 5, kSkyHorizon, kSkyLow);
    b.VerticalGradient(0, -2.5f, 12, 5, kSkyLow, kSkyMid);
    b.VerticalGradient(0, 5, 12, 10, kSkyMid, kSkyTop);
    return b.Build();
}

Image HillBackdrop() {
    // Half the width of the 12-unit sky, used to cut off the hills. The middle-row hill at 6.2
    // with a half-width of 1.8 would reach 8.0 and ends at 6.
    constexpr float kHalf = 6;
    MeshBuilder b;
    // Clouds first; the hills tuck under them.
    struct Puff {
        float x, y, r;
    };
    static constexpr Puff kClouds[][4] = {
        {{-4.1f, 4.2f, 0.35f}, {-3.6f, 4.4f, 0.5f}, {-3.0f, 4.25f, 0.38f}, {-3.55f, 4.05f, 0.3f}},
        {{2.6f, 3.5f, 0.3f}, {3.1f, 3.72f, 0.45f}, {3.65f, 3.55f, 0.33f}, {3.1f, 3.4f, 0.28f}},
        {{-0.6f, 4.7f, 0.22f}, {-0.25f, 4.82f, 0.3f}, {0.12f, 4.7f, 0.22f}, {-0.25f, 4.62f, 0.2f}}};
    for (const auto& cloud : kClouds) {
        for (const Puff& p : cloud) b.Circle(p.x, p.y, p.r, kCloud, 24);
    }
    // Three rows of hills, paler with distance.
    struct Hill {
        float x, rx, ry;
    };
    static constexpr Hill kFar[] = {{-4.5f, 3.2f, 3.0f}, {0.2f, 3.4f, 2.4f}, {4.8f, 3.0f, 3.2f}};
    static constexpr Hill kMid[] = {{-2.6f, 2.8f, 1.9f}, {2.6f, 3.0f, 2.1f}, {6.2f, 1.8f, 1.4f}};
    static constexpr Hill kNear[] = {{-5.2f, 2.4f, 1.2f}, {0.0f, 2.6f, 1.1f}, {4.6f, 2.2f, 1.0f}};
    // The rows must be drawn from far to near, because each one covers the foot of the row behind
    // it. All of them stand on y = 0.
    for (const Hill& h : kFar) b.Polygon(HalfEllipse({h.x, 0}, h.rx, h.ry, kHalf), kHillFar);
    for (const Hill& h : kMid) b.Polygon(HalfEllipse({h.x, 0}, h.rx, h.ry, kHalf), kHillMid);
    for (const Hill& h : kNear) b.Polygon(HalfEllipse({h.x, 0}, h.rx, h.ry, kHalf), kHillNear);
    return b.Build();
}

// ---- UI ----

Image Panel(float w, float h, Color fill) {
    // A quarter of the shorter side, up to 22: a panel of 200 by 60 gets 15, and one of 400 by 300
    // gets 22.
    const float r = std::min(22.0f, 0.25f * std::min(w, h));
    constexpr float kBorder = 4;
    MeshBuilder b;
    // The shadow is the full panel shifted down, so the picture extends 6 units below the height
    // asked for.
    b.RoundedRect(0, -6, w, h, r, kShadow);
    b.RoundedRect(0, 0, w, h, r, Shade(fill, 0.74f));
    // Reducing the corner radius by the border width keeps the inner and outer curves concentric,
    // and so the border equally thick round the corners. The minimum of 1 covers tiny panels.
    b.RoundedRect(0, 0, w - 2 * kBorder, h - 2 * kBorder, std::max(r - kBorder, 1.0f), fill);
    // A faint sheen across the top.
    const float sheenH = std::max((h - 2 * kBorder) * 0.3f, 1.0f);
    b.RoundedRect(0, h / 2 - kBorder - 6 - sheenH / 2, w - 4 * kBorder - 8, sheenH,
                  std::max(r - 2 * kBorder, 1.0f), Color{1, 1, 1, 0.1f});
    return b.Build();
}

Image Button(float w, float h, Color fill) {
    const float r = h / 2;
    // The darker copy drawn this far down shows as the button's thick lower edge, reaching below
    // the height asked for. It grows with the button up to a cap: 4.5 for a height of 50, but 6
    // for 80.
    const float lip = std::min(6.0f, h * 0.09f);
    MeshBuilder b;
    b.RoundedRect(0, -lip, w, h, r, Shade(fill, 0.66f));
    b.RoundedRect(0, 0, w, h, r, fill);
    const float th = h * 0.42f;
    // The highlight runs from 0.01 h to 0.43 h above the middle, so it stays in the upper half and
    // clear of the top edge.
    b.RoundedRect(0, h * 0.22f, w - h * 0.32f, th, th / 2, Mix(fill, kWhite, 0.28f));
    b.RoundedRect(-w / 2 + h * 0.42f, h * 0.28f, h * 0.22f, h * 0.12f, h * 0.06f,
                  Mix(fill, kWhite, 0.6f));
    return b.Build();
}

Image IconPlay(float px) {
    const float s = px;
    // Strokes along the three edges round off the triangle's corners. They also add half their
    // width outside it, so the tip reaches about 0.42 s and not 0.37 s.
    const float round = 0.1f * s;
    const Vec2 a{-0.26f * s, 0.36f * s}, c{-0.26f * s, -0.36f * s}, tip{0.37f * s, 0};
    MeshBuilder b;
    b.Triangle(a, c, tip, kWhite);
    b.Stroke(a, c, round, kWhite);
    b.Stroke(c, tip, round, kWhite);
    b.Stroke(tip, a, round, kWhite);
    return b.Build();
}

Image IconHome(float px) {
    const float s = px;
    MeshBuilder b;
    // Roof.
    b.Triangle({-0.4f * s, 0.02f * s}, {0.4f * s, 0.02f * s}, {0, 0.4f * s}, kWhite);
    b.Stroke({-0.4f * s, 0.02f * s}, {0, 0.39f * s}, 0.1f * s, kWhite);
    b.Stroke({0, 0.39f * s}, {0.4f * s, 0.02f * s}, 0.1f * s, kWhite);
    b.Rect(0.22f * s, 0.28f * s, 0.1f * s, 0.16f * s, kWhite);  // chimney
    // Walls around an open door.
    b.Rect(-0.19f * s, -0.17f * s, 0.2f * s, 0.46f * s, kWhite);
    b.Rect(0.19f * s, -0.17f * s, 0.2f * s, 0.46f * s, kWhite);
    // The door is a gap that is never painted, since the icon has only one colour: the walls leave
    // it 0.18 s wide, this piece closes it above at -0.06 s and the next one forms the floor at
    // -0.35 s.
    b.Rect(0, -0.0f * s, 0.2f * s, 0.12f * s, kWhite);
    b.Rect(0, -0.375f * s, 0.58f * s, 0.05f * s, kWhite);
    return b.Build();
}

Image IconCharacter(float px) {
    const float s = px;
    MeshBuilder b;
    b.Stroke({0.02f * s, 0.3f * s}, {0.1f * s, 0.41f * s}, 0.06f * s, kWhite);  // sprout
    b.Ellipse(0.15f * s, 0.42f * s, 0.07f * s, 0.04f * s, kWhite, 14);
    b.Ellipse(-0.15f * s, -0.38f * s, 0.09f * s, 0.05f * s, kWhite, 16);
    b.Ellipse(0.15f * s, -0.38f * s, 0.09f * s, 0.05f * s, kWhite, 16);
    b.Circle(0, -0.01f * s, 0.36f * s, kWhite, 40);
    for (float side : {-1.0f, 1.0f}) {
        // Eyes and mouth use a dark grey instead of the ink colour, so they stay distinct from the
        // white body when the whole icon is tinted.
        b.Circle(side * 0.13f * s, 0.04f * s, 0.075f * s, kTintDark, 20);
        b.Circle(side * 0.13f * s + 0.025f * s, 0.065f * s, 0.025f * s, kWhite, 10);
    }
    Arc(b, {0, -0.1f * s}, 0.07f * s, 215, 325, 0.03f * s, kTintDark, 5);
    return b.Build();
}

Image IconLeaderboard(float px) {
    const float s = px;
    const float w = 0.24f * s, bottom = -0.38f * s;
    const float heights[3] = {0.46f * s, 0.76f * s, 0.32f * s};
    const float xs[3] = {-0.28f * s, 0, 0.28f * s};
    MeshBuilder b;
    for (int i = 0; i < 3; ++i) {
        // Each bar's centre is half its height above the common bottom, which lines up their feet.
        // At a size of 100 the bottom is -38 and the tops come out at 8, 38 and -6, with the
        // middle bar the tallest.
        b.RoundedRect(xs[i], bottom + heights[i] / 2, w, heights[i], 0.05f * s, kWhite);
    }
    return b.Build();
}

Image IconClose(float px) {
    const float s = px, k = 0.28f * s;
    MeshBuilder b;
    b.Stroke({-k, -k}, {k, k}, 0.15f * s, kWhite);
    b.Stroke({-k, k}, {k, -k}, 0.15f * s, kWhite);
    return b.Build();
}

Image IconAd(float px) {
    const float s = px;
    const float l = -0.38f * s, r = 0.38f * s, t = 0.3f * s, bt = -0.22f * s;
    const float line = 0.08f * s;
    MeshBuilder b;
    // The screen is four strokes and not a filled rectangle, because the play triangle inside has
    // the same white and would vanish on a solid one.
    b.Stroke({l, bt}, {r, bt}, line, kWhite);
    b.Stroke({r, bt}, {r, t}, line, kWhite);
    b.Stroke({r, t}, {l, t}, line, kWhite);
    b.Stroke({l, t}, {l, bt}, line, kWhite);
    b.Rect(0, -0.3f * s, 0.07f * s, 0.1f * s, kWhite);  // stand
    b.Stroke({-0.15f * s, -0.37f * s}, {0.15f * s, -0.37f * s}, 0.06f * s, kWhite);
    b.Triangle({-0.09f * s, 0.17f * s}, {-0.09f * s, -0.09f * s}, {0.15f * s, 0.04f * s}, kWhite);
    return b.Build();
}

Image Meter(float w, float h) {
    const float r = h / 2;
    // Fifteen percent of the height, kept between 2 and 4: a height of 10 gives 2, 20 gives 3 and
    // 40 gives 4.
    const float frame = std::max(2.0f, std::min(4.0f, h * 0.15f));
    MeshBuilder b;
    b.RoundedRect(0, -3, w, h, r, kShadow);
    b.RoundedRect(0, 0, w, h, r, kMeterFrame);
    b.RoundedRect(0, 0, w - 2 * frame, h - 2 * frame, std::max(r - frame, 0.5f), kMeterTroughShade);
    // Shorter than the shade beneath it by 0.8 frame and moved down by 0.4 frame, so the lower
    // edges meet and all of the difference shows at the top as an inner shadow. With a frame of 3
    // that band is 2.4 high.
    b.RoundedRect(0, -frame * 0.4f, w - 2 * frame, h - 2.8f * frame,
                  std::max(r - 1.4f * frame, 0.5f), kMeterTrough);
    return b.Build();
}

// ---- shared shapes ----

// A flat ring of quads between two radii.
void Ring(MeshBuilder& b, Vec2 c, float r0, float r1, Color color, int segments) {
    for (int i = 0; i < segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / segments;
        const float a2 = 2 * kPi * static_cast<float>(i + 1) / segments;
        // Each quad ends at the angle where the next one begins, so neighbours share an edge
        // without overlapping. With see-through colours an overlap would show as a brighter line
        // at every joint.
        b.Polygon({{c.x + r0 * std::cos(a), c.y + r0 * std::sin(a)},
                   {c.x + r1 * std::cos(a), c.y + r1 * std::sin(a)},
                   {c.x + r1 * std::cos(a2), c.y + r1 * std::sin(a2)},
                   {c.x + r0 * std::cos(a2), c.y + r0 * std::sin(a2)}},
                  color);
    }
}

// A four-point twinkle.
void Sparkle(MeshBuilder& b, Vec2 c, float r, Color color) {
    const float t = r * 0.28f;
    // Two slim diamonds, one upright and one lying, each 0.28 r thick on either side of its axis.
    // They overlap in the middle, which makes the heart of the twinkle denser when the colour is
    // see-through.
    b.Polygon({{c.x, c.y + r}, {c.x - t, c.y}, {c.x, c.y - r}, {c.x + t, c.y}}, color);
    b.Polygon({{c.x + r, c.y}, {c.x, c.y + t}, {c.x - r, c.y}, {c.x, c.y - t}}, color);
}

// ---- more UI ----

Image IconCheck(float px) {
    const float s = px;
    MeshBuilder b;
    b.Stroke({-0.32f * s, 0.02f * s}, {-0.1f * s, -0.22f * s}, 0.15f * s, kWhite);
    b.Stroke({-0.1f * s, -0.22f * s}, {0.34f * s, 0.26f * s}, 0.15f * s, kWhite);
    return b.Build();
}

Image CreatureSilhouette(float px) {
    const float s = px;
    MeshBuilder b;
    // Every part is the same opaque white and there is no face, so the overlaps disappear and the
    // creature reads as one flat shape.
    b.Stroke({0.02f * s, 0.3f * s}, {0.1f * s, 0.43f * s}, 0.06f * s, kWhite);  // sprout
    b.Ellipse(0.16f * s, 0.44f * s, 0.08f * s, 0.045f * s, kWhite, 14);
    b.Ellipse(-0.15f * s, -0.4f * s, 0.1f * s, 0.06f * s, kWhite, 16);  // feet
    b.Ellipse(0.15f * s, -0.4f * s, 0.1f * s, 0.06f * s, kWhite, 16);
    b.Circle(0, -0.02f * s, 0.37f * s, kWhite, 40);
    return b.Build();
}

}  // namespace scenes::art
