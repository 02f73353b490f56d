/*
 * Builds two illustrated scenes, a garden of stacked ledges and a climb of steps, plus a badge, a
 * trophy and a row background. Both scenes lay Sky down first because its gradient covers the
 * whole w x h area, then paint over it from back to front. The origin is the centre with y up, so
 * the bottom edge is at -h / 2. The helpers append to the caller's builder, and the scene calls
 * Build once at the end.
 */
#include "art/services.hpp"

#include <cmath>

#include "art/palette.hpp"
#include "art/shapes.hpp"

namespace art {

using core::Color;
using core::Image;
using core::MeshBuilder;
using core::Vec2;

namespace {

// The side lobes are smaller and sit a little low, so the three bottoms lie within 0.13 r of each
// other and the cloud gets a nearly flat base.
void Cloud(MeshBuilder& b, float x, float y, float r) {
    b.Circle(x - r * 0.9f, y - r * 0.2f, r * 0.7f, kCloud, 20);
    b.Circle(x, y, r, kCloud, 24);
    b.Circle(x + r * 0.95f, y - r * 0.15f, r * 0.72f, kCloud, 20);
}

void Sky(MeshBuilder& b, float w, float h) {
    b.VerticalGradient(0, 0, w, h, kSkyLow, kSkyTop);
    // The half-clear disc goes under the sun and shows as a glow 0.02 h wide around it.
    b.Circle(w * 0.33f, h * 0.38f, h * 0.07f, Color{1, 0.93f, 0.6f, 0.5f}, 32);
    b.Circle(w * 0.33f, h * 0.38f, h * 0.05f, kSun, 32);
    Cloud(b, -w * 0.25f, h * 0.36f, h * 0.035f);
    Cloud(b, w * 0.05f, h * 0.42f, h * 0.028f);
}

// The point (x, y) is the foot of the stem; the bloom's centre is 2.4 r higher and the petals
// reach about 3.6 r above the foot.
void Flower(MeshBuilder& b, float x, float y, float r, Color petal) {
    b.Stroke({x, y}, {x, y + r * 2.2f}, r * 0.35f, kGrassDark);
    for (int i = 0; i < 5; ++i) {
        float a = static_cast<float>(i) * core::kTwoPi / 5;
        b.Circle(x + std::cos(a) * r * 0.7f, y + r * 2.4f + std::sin(a) * r * 0.7f, r * 0.55f,
                 petal, 12);
    }
    b.Circle(x, y + r * 2.4f, r * 0.45f, kGold, 12);
}

}  // namespace

Image AdGarden(float w, float h) {
    MeshBuilder b;
    Sky(b, w, h);
    // Four levels from the bottom up, each a grassy ledge on soil, alternately inset.
    const float levelH = h * 0.2f, ledge = h * 0.045f;
    for (int i = 0; i < 4; ++i) {
        // The tops come out at -0.36 h, -0.16 h, 0.04 h and 0.24 h, one levelH apart, which the
        // ladders rely on to meet the next ledge.
        float top = -h / 2 + levelH * static_cast<float>(i + 1) - h * 0.06f;
        float inset = i % 2 == 0 ? 0 : w * 0.06f;
        float lw = w - inset * 2 - (i == 0 ? 0 : w * 0.04f);
        // The i > 0 factor keeps the lowest level centred; the others shift 0.02 w right or left.
        // For w = 400, level 1 is 336 wide and centred at x = 8.
        float cx = (i % 2 == 0 ? -1.0f : 1.0f) * w * 0.02f * static_cast<float>(i > 0);
        b.RoundedRect(cx, top - ledge * 1.6f, lw, ledge * 2.2f, ledge * 0.5f, kEarth);
        b.Rect(cx, top - ledge * 2.4f, lw - ledge, ledge * 0.3f, kEarthShade);
        b.RoundedRect(cx, top - ledge * 0.35f, lw + ledge * 0.2f, ledge * 0.9f, ledge * 0.45f,
                      kGrass);
        b.Rect(cx, top - ledge * 0.75f, lw, ledge * 0.12f, kGrassDark);
        // A ladder up to the next level, on alternate sides.
        if (i < 3) {
            float lx = (i % 2 == 0 ? 1.0f : -1.0f) * w * 0.3f;
            // y1 stops just under the next level's surface. That ledge is painted on the next pass
            // and hides the ladder's upper end, so the levels must be drawn from the bottom up.
            float y0 = top - ledge * 0.2f, y1 = top + levelH - ledge * 0.4f;
            b.Stroke({lx - w * 0.035f, y0}, {lx - w * 0.035f, y1}, w * 0.012f, kWood);
            b.Stroke({lx + w * 0.035f, y0}, {lx + w * 0.035f, y1}, w * 0.012f, kWood);
            // The rails are 0.191 h long; rungs start 0.024 h up and repeat every 0.032 h, which
            // gives five per ladder and keeps the last one clear of the rails' tips.
            for (float y = y0 + levelH * 0.12f; y < y1 - levelH * 0.05f; y += levelH * 0.16f)
                b.Stroke({lx - w * 0.035f, y}, {lx + w * 0.035f, y}, w * 0.009f, kWood);
        }
        // Flowers along the ledge.
        for (int f = 0; f < 3; ++f) {
            float fx = cx - lw * 0.4f + lw * 0.3f * static_cast<float>(f) + w * 0.05f * (i % 2);
            Color petal = f == 1 ? Color{0.96f, 0.55f, 0.62f, 1} : Color{1, 0.97f, 0.9f, 1};
            Flower(b, fx, top - ledge * 0.1f, w * 0.01f, petal);
        }
    }
    return b.Build();
}

Image AdHill(float w, float h, bool boulders) {
    MeshBuilder b;
    Sky(b, w, h);
    // Distant hills.
    b.Ellipse(-w * 0.3f, -h * 0.45f, w * 0.5f, h * 0.3f, Color{0.62f, 0.82f, 0.6f, 1}, 40);
    b.Ellipse(w * 0.35f, -h * 0.5f, w * 0.45f, h * 0.26f, Color{0.55f, 0.77f, 0.54f, 1}, 40);
    // Steps from bottom left to top right.
    const int steps = 6;
    const float sw = w * 0.42f, sh = h * 0.05f;
    for (int i = 0; i < steps; ++i) {
        float t = static_cast<float>(i) / (steps - 1);
        // Odd steps follow a flatter line than even ones, so the climb zigzags instead of rising
        // evenly: the centres run -0.27 w, -0.15 w, -0.09 w, -0.05 w, 0.08 w and 0.06 w.
        float x = -w * 0.22f + w * 0.44f * (i % 2 == 0 ? t : t * 0.6f + 0.15f) - w * 0.05f;
        float y = -h * 0.4f + h * 0.13f * static_cast<float>(i);
        bool rock = boulders && i == 3;
        b.RoundedRect(x, y - sh * 0.5f, sw, sh, sh * 0.3f, rock ? kRockShade : kEarth);
        if (!rock) b.RoundedRect(x, y + sh * 0.05f, sw + sh * 0.2f, sh * 0.45f, sh * 0.22f, kGrass);
        for (int side : {-1, 1})
            b.RoundedRect(x + side * (sw / 2 - sh * 0.2f), y + sh * 0.45f, sh * 0.35f, sh * 0.9f,
                          sh * 0.12f, kRock);
    }
    // A checkpoint flag on the top step.
    float fx = w * 0.2f, fy = -h * 0.4f + h * 0.13f * (steps - 1);
    // The foot repeats the steps' height formula for the last index, giving 0.25 h, and 0.2 w
    // falls on that step, which spans -0.15 w to 0.27 w. If the steps move, the flag must be moved
    // too.
    b.Stroke({fx, fy}, {fx, fy + h * 0.12f}, w * 0.012f, Color{0.4f, 0.3f, 0.25f, 1});
    b.Triangle({fx, fy + h * 0.12f}, {fx, fy + h * 0.08f}, {fx + w * 0.1f, fy + h * 0.1f},
               Color{0.93f, 0.42f, 0.45f, 1});
    if (boulders) {
        for (Vec2 at : {Vec2{w * 0.12f, h * 0.05f}, Vec2{-w * 0.15f, -h * 0.1f}}) {
            float r = w * 0.065f;
            b.Circle(at.x, at.y, r, Color{0.45f, 0.42f, 0.42f, 1}, 28);
            b.Circle(at.x - r * 0.25f, at.y + r * 0.25f, r * 0.55f, Color{0.56f, 0.53f, 0.52f, 1},
                     20);
            b.Circle(at.x + r * 0.35f, at.y - r * 0.3f, r * 0.14f, Color{0.36f, 0.34f, 0.34f, 1},
                     10);
        }
        // The warning sign.
        float sx = -w * 0.33f, sy = -h * 0.4f + h * 0.13f * 2 + sh * 0.2f;
        // The sign's height also repeats that formula, with index 2, one step below the bare stone
        // one.
        b.Stroke({sx, sy}, {sx, sy + h * 0.07f}, w * 0.01f, kWood);
        b.Triangle({sx - w * 0.05f, sy + h * 0.06f}, {sx + w * 0.05f, sy + h * 0.06f},
                   {sx, sy + h * 0.13f}, kGold);
        b.Rect(sx, sy + h * 0.09f, w * 0.008f, h * 0.025f, Color{0.2f, 0.15f, 0.1f, 1});
        b.Circle(sx, sy + h * 0.071f, w * 0.006f, Color{0.2f, 0.15f, 0.1f, 1}, 8);
    } else {
        for (int i = 0; i < 4; ++i)
            Sparkle(b, {-w * 0.3f + w * 0.2f * static_cast<float>(i), h * (0.1f + 0.06f * (i % 2))},
                    w * 0.025f, Color{1, 0.95f, 0.6f, 1});
    }
    return b.Build();
}

Image CountdownBadge(float px, Color ring) {
    MeshBuilder b;
    b.Circle(0, -4, px / 2, Color{0, 0, 0, 0.22f}, 40);
    b.Circle(0, 0, px / 2, ring, 40);
    // The white disc's radius is 0.4 px, which leaves a ring 0.1 px thick.
    b.Circle(0, 0, px / 2 - px * 0.1f, kWhite, 40);
    return b.Build();
}

Image Trophy(float px) {
    const float s = px;
    MeshBuilder b;
    b.RoundedRect(0, -0.42f * s, 0.5f * s, 0.1f * s, 0.03f * s, Color{0.75f, 0.55f, 0.15f, 1});
    b.Rect(0, -0.3f * s, 0.1f * s, 0.16f * s, kGold);
    Ring(b, {-0.3f * s, 0.18f * s}, 0.08f * s, 0.13f * s, kGold, 24);
    Ring(b, {0.3f * s, 0.18f * s}, 0.08f * s, 0.13f * s, kGold, 24);
    // The cup is painted over the inner halves of the two rings, so only their outer halves remain
    // visible as handles.
    b.Polygon({{-0.34f * s, 0.38f * s},
               {0.34f * s, 0.38f * s},
               {0.26f * s, 0.02f * s},
               {0.1f * s, -0.2f * s},
               {-0.1f * s, -0.2f * s},
               {-0.26f * s, 0.02f * s}},
              kGold);
    b.RoundedRect(-0.12f * s, 0.2f * s, 0.08f * s, 0.24f * s, 0.04f * s, Color{1, 0.95f, 0.7f, 1});
    return b.Build();
}

Image RowStripe(float w, float h, Color fill) {
    return MeshBuilder().RoundedRect(0, 0, w, h, h * 0.3f, fill).Build();
}

}  // namespace art
