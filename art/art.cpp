/*
 * Builds the game's pictures as meshes: creatures, ground steps, spikes, coins, scenery and UI
 * icons. A picture is made by adding shapes to a fresh MeshBuilder and returning Build(). Order
 * matters throughout, because later shapes cover earlier ones: dark outlines first, then fills,
 * then shading and highlights. Creature pictures start from PlanFor, which turns a kBodies recipe
 * into an outline and a face in one common frame, so the separate eye pictures line up with a body
 * of the same shape. Nothing is remembered between calls; the only shared data are constant
 * tables.
 */
#include "art/art.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "art/palette.hpp"
#include "art/shapes.hpp"

namespace art {

using core::kPi;

namespace {

// ---- creatures ----

// Where a body puts its face, in the body's own units.
struct Face {
    // Eye centres. Code that needs the outer side of an eye compares its x with the mouth's and
    // does not rely on the index.
    Vec2 eyes[2];
    float eyeRadius;
    Vec2 mouth;
    Vec2 shine;  // a tilted highlight
    // Half-sizes along the highlight's own axes, then its lean in radians; PlanFor adds the body's
    // tilt to that lean.
    float shineRx, shineRy, shineTilt;
};

// A body ready to draw: feet on y = 0, centred left to right.
struct BodyPlan : Face {
    Contour outline;
};

// `segments` points of the outline r(t) = (x(t), y(t)) for t once round the circle.
template <class F>
Contour Traced(int segments, F point) {
    Contour c;
    // Stops one short of `segments`, since t = 2 pi would repeat the point at t = 0. With 48
    // segments the points are 7.5 degrees apart.
    for (int i = 0; i < segments; ++i)
        c.push_back(point(2 * kPi * static_cast<float>(i) / static_cast<float>(segments)));
    return c;
}

// The centre is one radius up, so this outline already stands on y = 0.
Contour RoundOutline() {
    return EllipseContour({0, 0.3f}, 0.3f, 0.3f, 48);
}
// An exponent above an ellipse's 2 makes the sides fuller and the corners squarer; WideOutline
// uses the same one.
Contour TallOutline() {
    return SuperEllipse({0, 0.36f}, 0.235f, 0.36f, 2.6f);
}
Contour WideOutline() {
    return SuperEllipse({0, 0.25f}, 0.37f, 0.25f, 2.6f);
}
// Narrow head, heavy hips.
Contour PearOutline() {
    // The sine term narrows x above the middle and widens it below. At sin t = 0.5 (y = 0.48) the
    // half-width is about 0.22, and at sin t = -0.5 (y = 0.16) about 0.28.
    return Traced(48, [](float t) {
        return Vec2{0.29f * std::cos(t) * (1 - 0.24f * std::sin(t)), 0.32f + 0.32f * std::sin(t)};
    });
}
// A round bottom rising to a soft point.
Contour DropOutline() {
    // t = 0 is the tip. Close to it both x and the fall in height grow with t squared, so the
    // sides meet in a point, while at the bottom sin(t / 2) is near 1 and the curve stays round.
    // Past pi, sin t turns negative and draws the left side.
    return Traced(56, [](float t) {
        return Vec2{0.39f * std::sin(t) * std::sin(t / 2), 0.34f + 0.34f * std::cos(t)};
    });
}
// An upright oval with a dent on one side; the plan leans it over.
Contour BeanOutline() {
    // Wraps t to the range -pi to pi, so that points just before a full turn count as close to 0.
    // The dent is deepest, 16 percent, at t = -0.35. For example t = 6.0 becomes -0.283, then d =
    // 0.067, and the radius is multiplied by about 0.84.
    return Traced(56, [](float t) {
        float d = t > kPi ? t - 2 * kPi : t;
        d += 0.35f;
        const float dent = 1 - 0.16f * std::exp(-(d * d) / 0.2f);
        return Vec2{0.235f * std::cos(t) * dent, 0.34f * std::sin(t) * dent};
    });
}
Contour SquareOutline() {
    return RoundedRectContour({0, 0.28f}, 0.58f, 0.56f, 0.14f);
}
// A round body with five little rounded points.
Contour StarOutline() {
    return Traced(90, [](float t) {
        // One peak every 72 degrees, the first straight up. The max holds the radius at 0.245
        // between peaks, and cubing the bump makes the points narrower; the radius tops out at
        // 0.33.
        const float bump = std::max(0.0f, std::cos(5 * (t - kPi / 2)));
        const float r = 0.245f + 0.085f * bump * bump * bump;
        return Vec2{r * std::cos(t), r * std::sin(t)};
    });
}

// The raw material of a BodyPlan. The face is given in the same coordinates as the untilted
// outline, so a change to an outline function usually means new face numbers too.
struct BodyRecipe {
    Contour (*outline)();
    Face face;
    float tilt;  // radians the whole body leans over
};

// In the order of BodyShape.
// clang-format off
constexpr BodyRecipe kBodies[] = {
    //              eyes                                 radius  mouth            shine: at          rx      ry      tilt   lean
    {RoundOutline,  {{{-0.115f, 0.36f},  {0.115f, 0.36f}},  0.1f,   {0, 0.215f},     {-0.17f, 0.47f},  0.06f,  0.035f, 0.6f}, 0},
    {TallOutline,   {{{-0.1f, 0.5f},     {0.1f, 0.5f}},     0.092f, {0, 0.36f},      {-0.15f, 0.6f},   0.035f, 0.06f,  0.3f}, 0},
    {WideOutline,   {{{-0.14f, 0.3f},    {0.14f, 0.3f}},    0.1f,   {0, 0.155f},     {-0.27f, 0.36f},  0.05f,  0.03f,  1.1f}, 0},
    {PearOutline,   {{{-0.095f, 0.42f},  {0.095f, 0.42f}},  0.088f, {0, 0.285f},     {-0.13f, 0.53f},  0.035f, 0.05f,  0.4f}, 0},
    {DropOutline,   {{{-0.115f, 0.29f},  {0.115f, 0.29f}},  0.095f, {0, 0.15f},      {-0.1f, 0.5f},    0.03f,  0.055f, 0.5f}, 0},
    {BeanOutline,   {{{-0.085f, 0.12f},  {0.105f, 0.12f}},  0.088f, {0.01f, -0.02f}, {-0.13f, 0.2f},   0.03f,  0.055f, 0.2f}, 0.4f},
    {SquareOutline, {{{-0.125f, 0.34f},  {0.125f, 0.34f}},  0.1f,   {0, 0.19f},      {-0.19f, 0.46f},  0.06f,  0.03f,  0.0f}, 0},
    {StarOutline,   {{{-0.105f, 0.035f}, {0.105f, 0.035f}}, 0.09f,  {0, -0.1f},      {-0.09f, 0.19f},  0.05f,  0.028f, 0.5f}, 0},
};
// clang-format on
static_assert(std::size(kBodies) == static_cast<size_t>(BodyShape::Star) + 1,
              "one recipe for each body shape");

// `shape` is used as an index without a check, so it must be a real BodyShape value. The
// static_assert above compares only the number of recipes, so their order has to be kept by hand.
BodyPlan PlanFor(BodyShape shape) {
    const BodyRecipe& recipe = kBodies[static_cast<size_t>(shape)];
    BodyPlan p;
    // Copies just the Face part of the plan; the outline is made separately on the next line.
    static_cast<Face&>(p) = recipe.face;
    p.outline = recipe.outline();
    const float tilt = recipe.tilt;
    // Turns everything about the origin, before the shift below. For Bean the outline and shine
    // turn 0.4 radians, about 23 degrees, but the eyes and mouth only 0.14, about 8.
    if (tilt != 0) {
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
    // Centres the box round the outline, not its centroid, and lifts the lowest point to 0. Star
    // and Bean are drawn round the origin, so their minY is negative and they move up. The face
    // must get the same shift or it would slide off the body.
    const Vec2 shift{-(minX + maxX) / 2, -minY};
    p.outline = Ccw(Moved(p.outline, shift));
    for (Vec2& e : p.eyes) e = Add(e, shift);
    p.mouth = Add(p.mouth, shift);
    p.shine = Add(p.shine, shift);
    return p;
}

// Paints the layers from back to front: dark rim, body, shaded band, belly, shine, cheeks, then
// the eyes and mouth, which are the only parts that depend on `dead`.
Image Creature(BodyShape shape, Color body, Color belly, bool dead) {
    const BodyPlan p = PlanFor(shape);
    const Vec2 center = Centroid(p.outline);
    MeshBuilder b;
    // The rim is the outline grown by 0.024 and lies under the body. It therefore reaches a little
    // below y = 0, while the body's own fill stops there.
    Fan(b, Offset(p.outline, 0.024f), center, Shade(body, 0.55f));
    Fan(b, p.outline, center, body);

    // A softer darker band under the belly gives the body some weight.
    float minY = 1e9f;
    for (Vec2 v : p.outline) minY = std::min(minY, v.y);
    // The pivot sits just above the feet, so shrinking toward it keeps the band low on the body.
    const Vec2 low{center.x, minY + 0.02f};
    FanAround(b, Scaled(p.outline, low, 0.86f, 0.5f), Shade(body, 0.84f));
    // Paints the body colour back over most of the band, leaving a thin dark crescent at the
    // bottom. For Round the dark copy spans about y 0.01 to 0.31 and this one 0.017 to 0.33, so
    // nothing dark is left at the top.
    FanAround(b, Scaled(p.outline, {low.x, low.y + 0.015f}, 0.82f, 0.52f), body);

    // Belly: the body's own outline, shrunk toward the feet.
    FanAround(b, Scaled(p.outline, {center.x, minY + 0.035f}, 0.56f, 0.46f), belly);

    TiltedEllipse(b, p.shine, p.shineRx, p.shineRy, p.shineTilt, Mix(body, kWhite, 0.55f));

    const float r = p.eyeRadius;
    for (const Vec2& e : p.eyes) {
        // Measured from the mouth rather than from x = 0, because tilting and centring can move
        // the whole face sideways. The cheek goes outward and down: Round's left eye at (-0.115,
        // 0.36) with r = 0.1 puts it at (-0.17, 0.245).
        const float side = e.x < p.mouth.x ? -1.0f : 1.0f;
        b.Ellipse(e.x + side * r * 0.55f, e.y - r * 1.15f, r * 0.52f, r * 0.3f, kCheek, 16);
    }
    if (dead) {
        for (const Vec2& e : p.eyes) Cross(b, e, r * 0.7f, r * 0.36f, kLineInk);
        // A small dazed "o".
        b.Ellipse(p.mouth.x, p.mouth.y - 0.005f, 0.032f, 0.026f, kLineInk, 16);
        // A smaller pinkish ellipse inside the dark one turns it into a ring.
        b.Ellipse(p.mouth.x, p.mouth.y - 0.012f, 0.018f, 0.011f, Mix(kCheek, kLineInk, 0.3f), 12);
    } else {
        for (const Vec2& e : p.eyes) Eye(b, e, r);
        // The angles run through 270 degrees, the lowest point, so the ends turn up in a smile.
        // The centre is 0.035 above the mouth and the radius 0.04, which puts the lowest point
        // 0.005 below it.
        Arc(b, {p.mouth.x, p.mouth.y + 0.035f}, 0.04f, 215, 325, 0.018f, kLineInk, 5);
    }
    return b.Build();
}

// ---- steps ----

void AddEarthStep(MeshBuilder& b) {
    // The walking surface is y = 0 and the step hangs below it, so a body with its feet on y = 0
    // stands on it without an offset. The other ground pictures keep the same top and size.
    b.RoundedRect(0, -kStepHeight / 2, kStepWidth, kStepHeight, 0.13f, kEarthDark);
    b.RoundedRect(0, -kStepHeight / 2 + 0.005f, kStepWidth - 0.06f, kStepHeight - 0.07f, 0.1f,
                  kEarth);
    b.RoundedRect(0, -0.43f, kStepWidth - 0.1f, 0.14f, 0.07f, kEarthShade);
    // Pebbles, placed by hand so each step looks the same.
    static constexpr float kPebbles[][3] = {{-1.85f, -0.33f, 0.05f}, {-1.2f, -0.42f, 0.035f},
                                            {-0.55f, -0.3f, 0.04f},  {0.2f, -0.41f, 0.05f},
                                            {0.85f, -0.31f, 0.035f}, {1.45f, -0.4f, 0.045f},
                                            {2.0f, -0.32f, 0.03f}};
    for (const auto& pb : kPebbles) {
        // Each row is x, y and radius. The lighter ellipse that follows is moved up and to the
        // left, so the pebble looks lit from there.
        b.Ellipse(pb[0], pb[1], pb[2] * 1.4f, pb[2], kEarthShade, 14);
        b.Ellipse(pb[0] - pb[2] * 0.2f, pb[1] + pb[2] * 0.25f, pb[2] * 0.7f, pb[2] * 0.4f,
                  Mix(kEarth, kWhite, 0.15f), 10);
    }
    // Grass cap with a scalloped hem.
    constexpr float kGrassH = 0.17f;
    b.RoundedRect(0, -kGrassH / 2, kStepWidth, kGrassH, 0.085f, kGrassDark);
    // The bound is a little over 2.05 because adding 0.41 ten times in float may not land on it
    // exactly; the slack keeps the eleventh circle.
    for (float x = -2.05f; x <= 2.06f; x += 0.41f)
        b.Circle(x, -kGrassH + 0.005f, 0.075f, kGrassDark, 16);
    b.RoundedRect(0, -kGrassH / 2 + 0.005f, kStepWidth - 0.05f, kGrassH - 0.04f, 0.065f, kGrass);
    // The same circles again, smaller and 0.005 higher. The dark ones reach down to -0.24 and
    // these to -0.215, which leaves a dark rim along the hem.
    for (float x = -2.05f; x <= 2.06f; x += 0.41f)
        b.Circle(x, -kGrassH + 0.01f, 0.055f, kGrass, 16);
    b.Stroke({-2.1f, -0.038f}, {2.1f, -0.038f}, 0.026f, kGrassLight);
}

}  // namespace

// Matches the whole name, with case. `ok` is written on both paths, and an unknown name still
// returns Round, so only `ok` tells a failure from a real "round".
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

// Only the shut eyes, to be laid over a body. PlanFor is run again for the same shape, so the eyes
// land where CreatureBody drew them. `body` should be the colour that body was drawn with, or the
// lids show as discs.
Image CreatureEyesShut(BodyShape shape, Color body) {
    const BodyPlan p = PlanFor(shape);
    const float r = p.eyeRadius;
    MeshBuilder b;
    for (const Vec2& e : p.eyes) {
        // Wider than the eye radius, 0.12 for Round's 0.1, to hide the open eye beneath.
        b.Circle(e.x, e.y, r + 0.02f, body, 28);
        // The lid's lower edge: a soft curve with a lash at the outer end.
        Arc(b, {e.x, e.y + r * 0.45f}, r * 0.85f, 205, 335, 0.017f, kLineInk, 8);
    }
    return b.Build();
}

// Only the eyes, placed through the same plan as the body. `side` runs from -1 (left) through 0
// (ahead) to 1 (right) and is not clamped.
Image CreatureEyesLooking(BodyShape shape, float side) {
    const BodyPlan p = PlanFor(shape);
    const float r = p.eyeRadius;
    MeshBuilder b;
    for (const Vec2& e : p.eyes) {
        b.Circle(e.x, e.y, r + 0.014f, kLineInk, 28);
        b.Circle(e.x, e.y, r, kWhite, 28);
        const float pr = r * 0.56f;
        // At full side the pupil's centre moves 0.4 r and its radius is 0.56 r, so it just stays
        // inside the white. A `side` beyond about 1.09 would push it over the rim.
        const Vec2 pupil{e.x + side * r * 0.4f, e.y + r * 0.05f};
        b.Circle(pupil.x, pupil.y, pr, kLineInk, 24);
        // The glint sits up and to the right in both eyes and does not change with `side`.
        b.Circle(pupil.x + pr * 0.38f, pupil.y + pr * 0.4f, pr * 0.36f, kWhite, 14);
    }
    return b.Build();
}

Image CreatureLeg() {
    // The leg hangs from about y = 0, where it joins the body, to about -0.166 with its rim.
    MeshBuilder b;
    constexpr float kLine = 0.012f;
    b.RoundedRect(0, -0.065f, 0.06f + 2 * kLine, 0.13f + kLine, 0.03f + kLine, kTintLine);
    b.Ellipse(0, -0.128f, 0.044f + kLine, 0.026f + kLine, kTintLine, 20);
    // Both white shapes come after both dark ones. Finishing the leg before starting the foot
    // would leave a line across the ankle.
    b.RoundedRect(0, -0.062f, 0.06f, 0.124f, 0.03f, kWhite);
    b.Ellipse(0, -0.128f, 0.044f, 0.026f, kWhite, 20);
    return b.Build();
}

Image Leaf(Color color) {
    Contour leaf;
    constexpr int kSeg = 10;
    for (int i = 0; i <= kSeg; ++i) {  // lower edge, left to right
        const float u = -1 + 2 * static_cast<float>(i) / kSeg;
        // A parabola: zero at both tips, where u is -1 and 1, and 0.028 deep in the middle.
        leaf.push_back({0.06f * u, -0.028f * (1 - u * u)});
    }
    // Leaves out i = kSeg and i = 0, because the lower edge already holds both tips. That makes 11
    // + 9 = 20 points with none repeated.
    for (int i = kSeg - 1; i > 0; --i) {  // upper edge back
        const float u = -1 + 2 * static_cast<float>(i) / kSeg;
        leaf.push_back({0.06f * u, 0.028f * (1 - u * u)});
    }
    constexpr float kTilt = 0.6f;
    // The leaf is built round the origin, so turning it leaves the middle in place and {0, 0}
    // still serves as the centre of both fans.
    for (Vec2& v : leaf) v = Rotate(v, kTilt);
    leaf = Ccw(leaf);
    MeshBuilder b;
    Fan(b, Offset(leaf, 0.007f), {0, 0}, Shade(color, 0.6f));
    Fan(b, leaf, {0, 0}, color);
    // The vein is not part of the contour, so its ends need the same turn.
    b.Stroke(Rotate({-0.045f, 0}, kTilt), Rotate({0.045f, 0}, kTilt), 0.007f, Shade(color, 0.72f));
    b.Ellipse(-0.012f, 0.018f, 0.018f, 0.008f, Mix(color, kWhite, 0.4f), 10);
    return b.Build();
}

Image NormalGround() {
    MeshBuilder b;
    AddEarthStep(b);
    return b.Build();
}

// Has the same outer size and the same top at y = 0 as the earth step, so one can stand in for the
// other.
Image ClosedGround() {
    MeshBuilder b;
    b.RoundedRect(0, -kStepHeight / 2, kStepWidth, kStepHeight, 0.1f, kStoneDark);
    b.RoundedRect(0, -kStepHeight / 2, kStepWidth - 0.06f, kStepHeight - 0.06f, 0.08f, kStone);
    // A barred gate: vertical bars with a shine, held by two rails.
    for (float x = -2.0f; x <= 2.01f; x += 0.4f) {
        // Eleven bars from -2 to 2; the loop's bound has a little slack for float rounding.
        b.RoundedRect(x, -0.33f, 0.1f, 0.36f, 0.04f, kBars);
        b.Rect(x - 0.018f, -0.33f, 0.022f, 0.3f, kBarsShine);
    }
    // The rails come after the bars so that they pass in front of them.
    b.RoundedRect(0, -0.22f, kStepWidth - 0.2f, 0.05f, 0.025f, kBars);
    b.RoundedRect(0, -0.45f, kStepWidth - 0.2f, 0.05f, 0.025f, kBars);
    // Stone cap with rivets.
    b.RoundedRect(0, -0.075f, kStepWidth, 0.15f, 0.06f, kStoneDark);
    b.RoundedRect(0, -0.075f, kStepWidth - 0.05f, 0.11f, 0.045f, kStoneLight);
    b.Stroke({-2.15f, -0.04f}, {2.15f, -0.04f}, 0.02f, Mix(kStoneLight, kWhite, 0.4f));
    for (float x = -1.8f; x <= 1.81f; x += 0.9f) {
        b.Circle(x, -0.085f, 0.03f, kStoneDark, 12);
        b.Circle(x - 0.007f, -0.078f, 0.013f, Mix(kStoneLight, kWhite, 0.5f), 8);
    }
    return b.Build();
}

Image HazardGround() {
    MeshBuilder b;
    b.RoundedRect(0, -kStepHeight / 2, kStepWidth, kStepHeight, 0.1f, kRockDark);
    b.RoundedRect(0, -kStepHeight / 2, kStepWidth - 0.06f, kStepHeight - 0.06f, 0.08f, kRock);
    b.RoundedRect(0, -0.44f, kStepWidth - 0.1f, 0.12f, 0.06f, kRockShade);
    // Broken facets and cracks so it reads as bare, crumbly rock.
    static constexpr float kFacets[][6] = {{-2.0f, -0.18f, -1.55f, -0.18f, -1.75f, -0.34f},
                                           {-0.9f, -0.18f, -0.35f, -0.18f, -0.6f, -0.38f},
                                           {0.4f, -0.18f, 0.85f, -0.18f, 0.62f, -0.3f},
                                           {1.5f, -0.18f, 2.05f, -0.18f, 1.8f, -0.36f}};
    // Each row is three x, y corners. The facets start at -0.18, where the teeth of the cap drawn
    // later partly cover them, so they seem to come out from under it.
    for (const auto& f : kFacets) b.Triangle({f[0], f[1]}, {f[2], f[3]}, {f[4], f[5]}, kRockShade);
    static constexpr float kCracks[][6] = {{-1.3f, -0.16f, -1.2f, -0.3f, -1.32f, -0.42f},
                                           {-0.05f, -0.16f, 0.05f, -0.27f, -0.02f, -0.37f},
                                           {1.15f, -0.16f, 1.05f, -0.29f, 1.18f, -0.44f},
                                           {-2.05f, -0.38f, -1.92f, -0.46f, -1.75f, -0.45f}};
    // A crack is two strokes sharing their middle point, the second one thinner so that it tapers
    // off.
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
    b.RoundedRect(0, -0.08f, kStepWidth, 0.16f, 0.07f, kRockDark);
    for (float x = -2.1f; x <= 2.11f; x += 0.3f) {
        // The teeth start at -0.14, inside the cap, whose edge is at -0.16, so no gap can show
        // between them. The tips lean 0.02 to the right.
        b.Triangle({x - 0.11f, -0.14f}, {x + 0.11f, -0.14f}, {x + 0.02f, -0.2f}, kRockDark);
    }
    b.RoundedRect(0, -0.075f, kStepWidth - 0.05f, 0.115f, 0.05f, kRockLight);
    for (float x = -2.1f; x <= 2.11f; x += 0.3f) {
        // Smaller teeth that end at -0.172 where the dark ones end at -0.2, leaving a dark edge.
        b.Triangle({x - 0.085f, -0.13f}, {x + 0.085f, -0.13f}, {x + 0.02f, -0.172f}, kRockLight);
    }
    b.Stroke({-2.15f, -0.035f}, {2.15f, -0.035f}, 0.02f, Mix(kRockLight, kWhite, 0.35f));
    return b.Build();
}

// The plain earth step with a sign added above y = 0, so it can be placed exactly like
// NormalGround.
Image SignGround() {
    MeshBuilder b;
    AddEarthStep(b);
    constexpr float kX = 1.5f;
    // Post.
    b.RoundedRect(kX, 0.26f, 0.09f, 0.52f, 0.03f, kWoodDark);
    b.RoundedRect(kX, 0.26f, 0.05f, 0.5f, 0.02f, kWood);
    // Board.
    constexpr float kBoardY = 0.58f, kBoardW = 0.62f, kBoardH = 0.44f;
    // The board covers y 0.36 to 0.8 and is drawn after the post, hiding the post's top end at
    // 0.52.
    b.RoundedRect(kX, kBoardY, kBoardW, kBoardH, 0.07f, kWoodDark);
    b.RoundedRect(kX, kBoardY, kBoardW - 0.06f, kBoardH - 0.06f, 0.05f, kWood);
    b.Stroke({kX - 0.25f, kBoardY + 0.005f}, {kX + 0.25f, kBoardY + 0.005f}, 0.012f,
             Shade(kWood, 0.85f));
    // Warning: a boulder rolling down a slope, on an orange plate.
    b.RoundedRect(kX, kBoardY, kBoardW - 0.16f, kBoardH - 0.14f, 0.04f, kWarning);
    b.Stroke({kX - 0.2f, kBoardY + 0.03f}, {kX + 0.2f, kBoardY - 0.11f}, 0.03f, kWoodDark);
    // Placed to rest on the slope. The slope's middle line passes about 0.079 from this point,
    // slightly less than the rock's radius 0.07 plus half the stroke's 0.03, so the two touch.
    // Move one and the other has to follow.
    const Vec2 rock{kX - 0.014f, kBoardY + 0.049f};
    b.Circle(rock.x, rock.y, 0.07f, kBoulderDark, 20);
    b.Circle(rock.x, rock.y, 0.053f, kBoulder, 20);
    b.Stroke({rock.x - 0.005f, rock.y + 0.03f}, {rock.x + 0.015f, rock.y - 0.005f}, 0.012f,
             kBoulderDark);
    // Speed lines behind it.
    b.Stroke({kX - 0.19f, kBoardY + 0.12f}, {kX - 0.11f, kBoardY + 0.092f}, 0.016f, kWoodDark);
    // Falls 0.028 over 0.08, the same grade of -0.35 as the slope, as does the line before it.
    b.Stroke({kX - 0.2f, kBoardY + 0.075f}, {kX - 0.12f, kBoardY + 0.047f}, 0.016f, kWoodDark);
    // Nail heads.
    b.Circle(kX - 0.26f, kBoardY + 0.17f, 0.014f, kWoodDark, 8);
    b.Circle(kX + 0.26f, kBoardY + 0.17f, 0.014f, kWoodDark, 8);
    return b.Build();
}

// Stands on y = 0 and is 0.5 tall. The strip on the right is darker and the one on the left
// lighter, so the light comes from the left.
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
    // A negative distance shrinks the contour, leaving a dark rim of 0.03 round the lighter rock.
    const Contour inner = Offset(spire, -0.03f);
    Fan(b, inner, c, Shade(kRock, 0.72f));
    // The lit left face. Its bottom edge is at 0.03, level with the inner contour's, so the rim
    // along the base stays whole.
    b.Polygon({{-0.11f, 0.03f}, {-0.01f, 0.03f}, {0.015f, 0.46f}, {-0.04f, 0.4f}, {-0.1f, 0.27f}},
              Shade(kRock, 0.88f));
    b.Stroke({0.06f, 0.3f}, {0.03f, 0.18f}, 0.018f, kRockDark);
    b.Stroke({0.03f, 0.18f}, {0.07f, 0.08f}, 0.015f, kRockDark);
    return b.Build();
}

// A row of equal spikes on a plate, centred on x = 0 with its base on y = 0. Sizes under 0.01 are
// raised to it, which keeps the division below away from zero.
Image Spike(float width, float height) {
    width = std::max(width, 0.01f);
    height = std::max(height, 0.01f);
    // As many spikes as fit when each is about 0.72 of its height wide, and at least one. Width 1
    // and height 0.5 give 1 / 0.36 = 2.78, so three spikes, each stretched to 0.333.
    const int n = std::max(1, static_cast<int>(std::lround(width / (height * 0.72f))));
    const float sw = width / static_cast<float>(n);
    // The line gets thinner on small or narrow spikes, which a fixed 0.028 would fill almost
    // entirely.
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
        // The code below counts on `in` keeping the order of the corners: base left, base right,
        // tip.
        InsetTriangle({x0, 0}, {x0 + sw, 0}, {x0 + sw / 2, height}, line, in);
        b.Triangle(in[0], in[1], in[2], kSteel);
        // Lit left face.
        const Vec2 mid{(in[0].x + in[1].x) / 2, in[0].y};
        // From the left corner to the middle of the base to the tip, which is the left half of the
        // steel face.
        b.Triangle(in[0], mid, in[2], kSteelLight);
    }
    // Drawn last, over the feet of the spikes. The max keeps the height positive on small ones:
    // width and height 0.1 give a line of 0.012 and a plate of 0.022, so plate - 2 * line would be
    // -0.002 and 0.006 is used instead.
    b.Rect(0, plate / 2, width - 2 * line, std::max(plate - 2 * line, line * 0.5f),
           Shade(kSteel, 0.6f));
    return b.Build();
}

namespace {

// `d` is the full diameter, and every size and offset is a share of the radius. That lets the same
// drawing serve the coin in the world, the icon in pixels and the sign on the bag.
void AddCoin(MeshBuilder& b, Vec2 c, float d) {
    const float r = d / 2;
    b.Circle(c.x, c.y, r, kGoldDark, 36);
    b.Circle(c.x, c.y, r * 0.88f, kGoldRim, 36);
    // Moved slightly right and down from the face drawn next, so a darker crescent shows on that
    // side and the face looks sunk into the rim.
    b.Circle(c.x + r * 0.03f, c.y - r * 0.03f, r * 0.7f, Shade(kGoldRim, 0.92f), 32);
    b.Circle(c.x, c.y, r * 0.66f, kGold, 32);
    // Raised mark in the middle.
    b.RoundedRect(c.x + r * 0.03f, c.y - r * 0.03f, r * 0.24f, r * 0.74f, r * 0.12f, kGoldDark);
    // The dark copy just before it is a little larger and shifted the same way, which makes this
    // bar look raised.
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

// Everything scales with `px`. With its outline the bag spans about -0.515 to 0.495 of it, so it
// is roughly `px` tall.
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
    // All the dark shapes are finished before the first sack colour goes on, so only the outer
    // edge keeps a line and the joins between bag, neck and ears do not.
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
    // A shaded ellipse to the lower right, then the sack colour again over most of it, leaves a
    // soft shadow on that side.
    b.Ellipse(s * 0.06f, -s * 0.2f, s * 0.32f, s * 0.26f, kSackShade, 36);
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
        maxR = std::max(maxR, r);
        rock.push_back({r * std::cos(t), r * std::sin(t)});
    }
    // Dividing by the largest radius found puts the farthest point exactly on `radius` and the
    // others inside it.
    rock = Scaled(rock, {0, 0}, radius / maxR, radius / maxR);
    const float R = radius;
    MeshBuilder b;
    Fan(b, rock, {0, 0}, kBoulderDark);
    Fan(b, Scaled(rock, {0, 0}, 0.9f, 0.9f), {0, 0}, kBoulderShade);
    // The centre given to the fan has to move with the shape. The shift up and to the left leaves
    // more shade at the lower right.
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
    // All the dark discs before all the green ones, so the overlapping blobs read as one bush with
    // a single outline.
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
            // Petals 72 degrees apart, the first pointing up. Neighbouring centres are about 0.035
            // apart and each petal is 0.048 across, so they overlap into a closed flower.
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
    // Whatever the gaps leave, shared out: (0.7 - 4 * 0.05) / 5 = 0.1. The dashes are then centred
    // at -0.3, -0.15, 0, 0.15 and 0.3.
    constexpr float kDash = (kW - kGap * (kDashes - 1)) / kDashes;
    MeshBuilder b;
    for (int i = 0; i < kDashes; ++i) {
        const float x = -kW / 2 + kDash / 2 + static_cast<float>(i) * (kDash + kGap);
        const float fade = (i == 0 || i == kDashes - 1) ? 0.65f : 1.0f;
        b.RoundedRect(x, 0, kDash, kH, kH / 2, WithAlpha(kWhite, fade));
    }
    return b.Build();
}

Image Star(float radius) {
    const float R = radius;
    const float line = 0.1f * R;
    // The tips stop one line width short of R, because the stroke round the edge, 2 * line wide,
    // adds that much again outside the contour.
    const Contour star = Ccw(StarContour({0, 0}, R - line, (R - line) * 0.5f));
    MeshBuilder b;
    // A wide stroke round the edge gives the outline soft, rounded tips.
    Fan(b, star, {0, 0}, kStarDark);
    for (size_t i = 0; i < star.size(); ++i) {
        // The modulo joins the last point back to the first and closes the outline.
        b.Stroke(star[i], star[(i + 1) % star.size()], 2 * line, kStarDark);
    }
    // Filled a second time to cover the inner half of the strokes, leaving only the outer half as
    // the outline.
    Fan(b, star, {0, 0}, kStar);
    const Contour glow = Moved(Scaled(star, {0, 0}, 0.55f, 0.55f), {-0.08f * R, 0.1f * R});
    Fan(b, glow, {-0.08f * R, 0.1f * R}, Mix(kStar, kStarLight, 0.6f));
    // Face.
    const float er = 0.13f * R;
    for (float side : {-1.0f, 1.0f}) {
        const Vec2 e{side * 0.18f * R, 0.02f * R};
        b.Ellipse(e.x + side * er * 0.6f, e.y - er * 1.3f, er * 0.5f, er * 0.3f, kCheek, 14);
        b.Circle(e.x, e.y, er + 0.025f * R, kStarDark, 20);
        b.Circle(e.x, e.y, er, kWhite, 20);
        b.Circle(e.x + er * 0.1f, e.y - er * 0.1f, er * 0.58f, kLineInk, 18);
        b.Circle(e.x + er * 0.3f, e.y + er * 0.15f, er * 0.22f, kWhite, 10);
    }
    Arc(b, {0, -0.12f * R}, 0.08f * R, 210, 330, 0.04f * R, kLineInk, 5);
    return b.Build();
}

Image ZapGlow() {
    MeshBuilder b;
    // Each ring lies inside the one before it, so the glow brightens toward a thin core. The
    // middle is left empty up to radius 0.3, so whatever is behind shows through.
    Ring(b, {0, 0}, 0.3f, 0.5f, kGlowOuter, 56);
    Ring(b, {0, 0}, 0.36f, 0.47f, kGlowMid, 56);
    Ring(b, {0, 0}, 0.405f, 0.445f, kGlowCore, 56);
    static constexpr float kTwinkles[][3] = {{0.31f, 0.31f, 0.07f},
                                             {-0.33f, -0.28f, 0.055f},
                                             {-0.28f, 0.34f, 0.045f},
                                             {0.35f, -0.25f, 0.05f}};
    // Each row is x, y and size. All four centres are 0.43 to 0.44 from the middle, on the core
    // ring.
    for (const auto& t : kTwinkles) Sparkle(b, {t[0], t[1]}, t[2], kGlowCore);
    return b.Build();
}

Image Sky() {
    MeshBuilder b;
    // Three bands, 12 wide, meeting at y = -5 and y = 0 and covering -10 to 10 in all. Each starts
    // with the colour the one below ends on, so no seam shows; change a shared colour in both
    // places.
    b.VerticalGradient(0, -7.5f, 12, 5, kSkyHorizon, kSkyLow);
    b.VerticalGradient(0, -2.5f, 12, 5, kSkyLow, kSkyMid);
    b.VerticalGradient(0, 5, 12, 10, kSkyMid, kSkyTop);
    return b.Build();
}

Image HillBackdrop() {
    // Half the width of Sky. Hills may reach past it: the first far one, at -4.5 with rx 3.2,
    // would run to -7.7, so this limit is passed along with each hill.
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
    // The rows go from far to near, so nearer hills cover the feet of the ones behind. All of them
    // stand on y = 0.
    for (const Hill& h : kFar) b.Polygon(HalfEllipse({h.x, 0}, h.rx, h.ry, kHalf), kHillFar);
    for (const Hill& h : kMid) b.Polygon(HalfEllipse({h.x, 0}, h.rx, h.ry, kHalf), kHillMid);
    for (const Hill& h : kNear) b.Polygon(HalfEllipse({h.x, 0}, h.rx, h.ry, kHalf), kHillNear);
    return b.Build();
}

// ---- UI ----

Image Panel(float w, float h, Color fill) {
    // Small panels get a corner of a quarter of their shorter side, so 200 by 60 gives 15; from 88
    // upward it stays at 22.
    const float r = std::min(22.0f, 0.25f * std::min(w, h));
    constexpr float kBorder = 4;
    MeshBuilder b;
    b.RoundedRect(0, -6, w, h, r, kShadow);
    b.RoundedRect(0, 0, w, h, r, Shade(fill, 0.74f));
    // The inner corner is smaller by the border's width, which keeps the border even round the
    // bend. The max keeps it from reaching zero on tiny panels.
    b.RoundedRect(0, 0, w - 2 * kBorder, h - 2 * kBorder, std::max(r - kBorder, 1.0f), fill);
    // A faint sheen across the top.
    const float sheenH = std::max((h - 2 * kBorder) * 0.3f, 1.0f);
    // The sheen starts 10 below the panel's top edge. At height 60 it is (60 - 8) * 0.3 = 15.6
    // tall and centred at y = 12.2.
    b.RoundedRect(0, h / 2 - kBorder - 6 - sheenH / 2, w - 4 * kBorder - 8, sheenH,
                  std::max(r - 2 * kBorder, 1.0f), WithAlpha(kWhite, 0.1f));
    return b.Build();
}

Image Button(float w, float h, Color fill) {
    const float r = h / 2;
    // How far the darker copy shows below the button: 4.5 at height 50, and 6 from about 67 up.
    // The picture reaches this much below -h / 2, so layouts need room for it.
    const float lip = std::min(6.0f, h * 0.09f);
    MeshBuilder b;
    b.RoundedRect(0, -lip, w, h, r, Shade(fill, 0.66f));
    b.RoundedRect(0, 0, w, h, r, fill);
    const float th = h * 0.42f;
    // The gloss covers about 0.01 h to 0.43 h, so it stays within the upper half.
    b.RoundedRect(0, h * 0.22f, w - h * 0.32f, th, th / 2, Mix(fill, kWhite, 0.28f));
    b.RoundedRect(-w / 2 + h * 0.42f, h * 0.28f, h * 0.22f, h * 0.12f, h * 0.06f,
                  Mix(fill, kWhite, 0.6f));
    return b.Build();
}

Image IconPlay(float px) {
    const float s = px;
    const float round = 0.1f * s;
    const Vec2 a{-0.26f * s, 0.36f * s}, c{-0.26f * s, -0.36f * s}, tip{0.37f * s, 0};
    MeshBuilder b;
    b.Triangle(a, c, tip, kWhite);
    // Strokes along all three sides round the corners and make the triangle 0.05 s larger all
    // round, which takes the tip to 0.42 s.
    b.Stroke(a, c, round, kWhite);
    b.Stroke(c, tip, round, kWhite);
    b.Stroke(tip, a, round, kWhite);
    return b.Build();
}

Image IconPause(float px) {
    const float s = px;
    MeshBuilder b;
    // Two upright bars with round ends.
    for (float x : {-0.17f * s, 0.17f * s})
        b.Stroke({x, -0.28f * s}, {x, 0.28f * s}, 0.2f * s, kWhite);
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
    // The piece above the door. The walls leave x -0.09 s to 0.09 s open, and the door is the gap
    // from -0.06 s down to the sill at -0.35 s. The icon is all white, so the door has to be left
    // out rather than painted.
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
        // The eyes and mouth use a dark colour so that they show on the white body;
        // CreatureSilhouette below has neither.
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
        // Placing each centre half a height above `bottom` puts the bars on one base line. The
        // middle one is tallest, with its top at 0.38 s, the left comes second and the right is
        // lowest.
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
    // The four strokes go round the screen, each starting where the last one ended, so the corners
    // join.
    b.Stroke({l, bt}, {r, bt}, line, kWhite);
    b.Stroke({r, bt}, {r, t}, line, kWhite);
    b.Stroke({r, t}, {l, t}, line, kWhite);
    b.Stroke({l, t}, {l, bt}, line, kWhite);
    b.Rect(0, -0.3f * s, 0.07f * s, 0.1f * s, kWhite);  // stand
    b.Stroke({-0.15f * s, -0.37f * s}, {0.15f * s, -0.37f * s}, 0.06f * s, kWhite);
    // The play mark's tip is at 0.04 s, halfway between the screen's bottom at -0.22 s and its top
    // at 0.3 s.
    b.Triangle({-0.09f * s, 0.17f * s}, {-0.09f * s, -0.09f * s}, {0.15f * s, 0.04f * s}, kWhite);
    return b.Build();
}

Image Meter(float w, float h) {
    const float r = h / 2;
    // 15 percent of the height, held between 2 and 4: height 20 gives 3.
    const float frame = std::max(2.0f, std::min(4.0f, h * 0.15f));
    MeshBuilder b;
    b.RoundedRect(0, -3, w, h, r, kShadow);
    b.RoundedRect(0, 0, w, h, r, kMeterFrame);
    b.RoundedRect(0, 0, w - 2 * frame, h - 2 * frame, std::max(r - frame, 0.5f), kMeterTroughShade);
    // Shorter than the shade under it by 0.8 frames and lowered by 0.4, so their bottom edges meet
    // and the shade shows only along the top, like a shadow cast into the trough. At height 20
    // that strip is 2.4 tall.
    b.RoundedRect(0, -frame * 0.4f, w - 2 * frame, h - 2.8f * frame,
                  std::max(r - 1.4f * frame, 0.5f), kMeterTrough);
    return b.Build();
}

// ---- more UI ----

Image IconCheck(float px) {
    const float s = px;
    MeshBuilder b;
    // Both strokes share the low corner, so the tick has no gap there.
    b.Stroke({-0.32f * s, 0.02f * s}, {-0.1f * s, -0.22f * s}, 0.15f * s, kWhite);
    b.Stroke({-0.1f * s, -0.22f * s}, {0.34f * s, 0.26f * s}, 0.15f * s, kWhite);
    return b.Build();
}

// Nearly the same parts as IconCharacter, a little larger and without a face, so the whole picture
// is one flat white shape.
Image CreatureSilhouette(float px) {
    const float s = px;
    MeshBuilder b;
    b.Stroke({0.02f * s, 0.3f * s}, {0.1f * s, 0.43f * s}, 0.06f * s, kWhite);  // sprout
    b.Ellipse(0.16f * s, 0.44f * s, 0.08f * s, 0.045f * s, kWhite, 14);
    b.Ellipse(-0.15f * s, -0.4f * s, 0.1f * s, 0.06f * s, kWhite, 16);  // feet
    b.Ellipse(0.15f * s, -0.4f * s, 0.1f * s, 0.06f * s, kWhite, 16);
    b.Circle(0, -0.02f * s, 0.37f * s, kWhite, 40);
    return b.Build();
}

}  // namespace art
