/*
 * Builds the garden's scenery, turtle, food and effects in world units, and its bubble, bar, knob,
 * icons and splash card in sizes given by the caller. Every function stands alone: it fills a
 * local MeshBuilder and returns the built picture, keeping nothing between calls. Shapes are added
 * back to front, usually a dark, slightly larger one and then its lighter fill, so reordering the
 * calls changes what is visible. The ledge and the floor finish with the same grass cap, whose top
 * lies at y = 0.
 */
#include "art/home.hpp"

#include <algorithm>
#include <cmath>

#include "art/palette.hpp"
#include "art/shapes.hpp"

namespace art {

using core::Image;

namespace {

using core::kPi;

// The grass cap every ledge and the floor share: a dark hem, scallops and a light edge.
void GrassCap(MeshBuilder& b, float width) {
    constexpr float kGrassH = 0.16f;
    b.RoundedRect(0, -kGrassH / 2, width, kGrassH, 0.08f, kGrassDark);
    float step = 0.4f;
    // n counts the gaps, so n + 1 scallops are drawn. A width of 1.8 gives n = 4 and dx = 0.39:
    // five scallops from -0.78 to 0.78. The minimum of 2 also keeps n from being zero in the
    // division.
    int n = std::max(2, static_cast<int>(width / step));
    float x0 = -width / 2 + 0.12f, dx = (width - 0.24f) / static_cast<float>(n);
    for (int i = 0; i <= n; ++i)
        b.Circle(x0 + dx * static_cast<float>(i), -kGrassH + 0.005f, 0.07f, kGrassDark, 10);
    // The green fill goes between the two rows of scallops: it covers the upper part of the dark
    // ones, and the smaller green ones then join it, leaving dark only along the hem.
    b.RoundedRect(0, -kGrassH / 2 + 0.005f, width - 0.05f, kGrassH - 0.04f, 0.06f, kGrass);
    for (int i = 0; i <= n; ++i)
        b.Circle(x0 + dx * static_cast<float>(i), -kGrassH + 0.01f, 0.052f, kGrass, 10);
    b.Stroke({-width / 2 + 0.06f, -0.036f}, {width / 2 - 0.06f, -0.036f}, 0.024f, kGrassLight);
}

}  // namespace

Image GardenLedge(float width) {
    MeshBuilder b;
    constexpr float kDepth = 0.42f;
    b.RoundedRect(0, -kDepth / 2, width, kDepth, 0.12f, kEarthDark);
    b.RoundedRect(0, -kDepth / 2 + 0.005f, width - 0.06f, kDepth - 0.06f, 0.1f, kEarth);
    b.RoundedRect(0, -kDepth + 0.09f, width - 0.12f, 0.1f, 0.05f, kEarthShade);
    // A few pebbles, spaced by the width so every ledge looks hand-made but alike.
    for (float x = -width / 2 + 0.35f; x < width / 2 - 0.2f; x += 0.62f) {
        // Heights wander between -0.31 and -0.23, and depend on x alone, so the same width gives
        // the same picture each time.
        float y = -0.27f + 0.04f * std::sin(x * 3.1f);
        b.Ellipse(x, y, 0.05f, 0.035f, kEarthShade, 14);
        b.Ellipse(x - 0.01f, y + 0.01f, 0.025f, 0.014f, Mix(kEarth, kWhite, 0.15f), 10);
    }
    // Drawn after the pebbles, because the highest of them can reach up behind the scallops.
    GrassCap(b, width);
    return b.Build();
}

Image GardenFloor() {
    MeshBuilder b;
    constexpr float kWidth = 6.4f, kDepth = 3.6f;
    // One gradient, darker toward the bottom: each pixel of the floor is painted once.
    b.VerticalGradient(0, -kDepth / 2, kWidth, kDepth, kEarthShade, kEarth);
    // Each entry is x, y and size. A size of 0.1 gives a stone with radii 0.15 by 0.1 and a
    // highlight shifted 0.03 up and to the left.
    static constexpr float kStones[][3] = {
        {-2.4f, -0.5f, 0.09f}, {-1.3f, -0.95f, 0.07f}, {-0.2f, -0.6f, 0.08f}, {0.9f, -1.1f, 0.1f},
        {1.9f, -0.55f, 0.07f}, {2.6f, -1.3f, 0.08f},   {-2.0f, -1.6f, 0.1f},  {0.3f, -1.8f, 0.08f}};
    for (const auto& s : kStones) {
        b.Ellipse(s[0], s[1], s[2] * 1.5f, s[2], kEarthDark, 16);
        b.Ellipse(s[0] - s[2] * 0.3f, s[1] + s[2] * 0.3f, s[2] * 0.7f, s[2] * 0.4f,
                  Mix(kEarth, kWhite, 0.12f), 12);
    }
    GrassCap(b, kWidth);
    return b.Build();
}

Image Ladder(float height) {
    MeshBuilder b;
    constexpr float kHalf = 0.16f, kRail = 0.05f;
    for (float side : {-kHalf, kHalf}) {
        b.RoundedRect(side, height / 2, kRail + 0.02f, height + 0.02f, 0.03f, kWoodDark);
        b.RoundedRect(side - 0.005f, height / 2, kRail - 0.01f, height - 0.02f, 0.02f, kWood);
    }
    // Rungs start at 0.18 and stop short of the top: a height of 1 gives four, at 0.18, 0.42, 0.66
    // and 0.9. A height of 0.2 gives rails with no rung.
    for (float y = 0.18f; y < height - 0.05f; y += 0.24f) {
        b.RoundedRect(0, y, 2 * kHalf, 0.055f, 0.02f, kWoodDark);
        b.RoundedRect(0, y + 0.006f, 2 * kHalf - 0.02f, 0.03f, 0.015f, kWood);
    }
    return b.Build();
}

Image GardenBush() {
    MeshBuilder b;
    // The dark mass reaches lower than the lighter lobes drawn over it, so it shows as shade at
    // the foot.
    b.Ellipse(0, 0.2f, 0.3f, 0.22f, kLeafDark, 28);
    b.Ellipse(-0.14f, 0.2f, 0.17f, 0.16f, kLeaf, 24);
    b.Ellipse(0.12f, 0.25f, 0.19f, 0.18f, kLeaf, 24);
    b.Ellipse(0.02f, 0.33f, 0.14f, 0.12f, kLeafLight, 20);
    for (Vec2 p : {Vec2{-0.16f, 0.28f}, Vec2{0.17f, 0.34f}, Vec2{0.02f, 0.16f}}) {
        b.Circle(p.x, p.y, 0.035f, kPetalPink, 12);
        b.Circle(p.x, p.y, 0.014f, kFlowerHeart, 8);
    }
    return b.Build();
}

Image Turtle(Color shell, Color skin) {
    MeshBuilder b;
    // Outlines are derived from the two given colours, so any pair keeps matching edges. The pivot
    // is in the middle of the body, with the feet reaching down to y = -0.2.
    Color skinDark = Shade(skin, 0.7f), shellDark = Shade(shell, 0.65f);
    // Feet under the shell, the head to the left.
    for (float x : {-0.18f, 0.16f}) {
        b.RoundedRect(x, -0.14f, 0.11f, 0.12f, 0.05f, skinDark);
        b.RoundedRect(x, -0.135f, 0.08f, 0.09f, 0.04f, skin);
    }
    b.Ellipse(-0.32f, 0.0f, 0.12f, 0.1f, skinDark, 14);
    b.Ellipse(-0.32f, 0.005f, 0.1f, 0.085f, skin, 14);
    SideEye(b, {-0.36f, 0.03f}, 0.03f);
    b.Ellipse(0.3f, -0.08f, 0.05f, 0.03f, skin, 8);  // the tail
    // The dome of the shell with its plates.
    Contour dome = Dome({0, -0.09f}, 0.3f, 0.27f, 14);
    FanAround(b, Offset(Ccw(dome), 0.02f), shellDark);
    FanAround(b, dome, shell);
    b.Ellipse(0, 0.03f, 0.12f, 0.08f, shellDark, 14);
    b.Ellipse(0, 0.035f, 0.095f, 0.06f, Mix(shell, kWhite, 0.2f), 14);
    for (float x : {-0.19f, 0.19f}) {
        b.Ellipse(x, -0.01f, 0.06f, 0.06f, shellDark, 10);
        b.Ellipse(x, -0.005f, 0.042f, 0.042f, Mix(shell, kWhite, 0.15f), 10);
    }
    // The rim covers both the flat bottom of the dome and the tops of the feet.
    b.RoundedRect(0, -0.1f, 0.62f, 0.05f, 0.025f, shellDark);
    b.Ellipse(-0.08f, 0.12f, 0.08f, 0.03f, Color{1, 1, 1, 0.25f}, 10);
    return b.Build();
}

Image Food() {
    MeshBuilder b;
    b.Circle(0, 0, 0.08f, Shade(kFlag, 0.7f), 20);
    b.Circle(0, 0, 0.065f, kFlag, 20);
    b.Circle(-0.02f, 0.025f, 0.02f, kFlagLight, 10);
    // The stem starts inside the fruit, so no gap opens between them.
    b.Stroke({0, 0.06f}, {0.025f, 0.1f}, 0.018f, kLeafDark);
    TiltedEllipse(b, {0.05f, 0.09f}, 0.035f, 0.016f, 0.5f, kLeaf);
    return b.Build();
}

Image GardenSky(float height) {
    // Only the upper band is a gradient; below it the camera's clear colour (the sky's middle
    // blue) shows, which costs nothing to paint.
    MeshBuilder b;
    // A height of 10 paints only 7.4 to 10; a height below 2.6 is painted in full. The band's
    // lower colour has to match the clear colour, or its bottom edge would show as a line.
    float band = std::min(height, 2.6f);
    b.VerticalGradient(0, height - band / 2, 12, band, kSkyMid, kSkyTop);
    return b.Build();
}

Image GardenHills() {
    MeshBuilder b;
    for (Vec2 c : {Vec2{-3.8f, 3.9f}, Vec2{3.4f, 3.3f}}) {
        b.Circle(c.x, c.y, 0.42f, kCloud, 14);
        b.Circle(c.x + 0.5f, c.y + 0.12f, 0.32f, kCloud, 12);
        b.Circle(c.x - 0.45f, c.y - 0.05f, 0.28f, kCloud, 12);
    }
    // Side by side rather than stacked, so little of one is painted over another.
    b.Polygon(HalfEllipse({-2.6f, 0}, 3.4f, 1.9f, 6, 14), kHillFar);
    b.Polygon(HalfEllipse({3.0f, 0}, 3.2f, 1.5f, 6, 14), kHillMid);
    // The low near hill comes last, to cover the dip where the other two meet.
    b.Polygon(HalfEllipse({0.3f, 0}, 2.0f, 0.7f, 6, 12), kHillNear);
    return b.Build();
}

Image GardenLeg() {
    constexpr float kLine = 0.012f;
    MeshBuilder b;
    // Both outline pieces come before both white ones, so leg and foot merge with no line between
    // them. The leg hangs from a pivot at its top.
    b.Rect(0, -0.062f, 0.06f + 2 * kLine, 0.124f + kLine, kTintLine);
    b.Ellipse(0, -0.128f, 0.044f + kLine, 0.026f + kLine, kTintLine, 10);
    b.Rect(0, -0.06f, 0.06f, 0.12f, kWhite);
    b.Ellipse(0, -0.128f, 0.044f, 0.026f, kWhite, 10);
    return b.Build();
}

Image GardenCoin() {
    constexpr float r = 0.17f;
    MeshBuilder b;
    b.Circle(0, 0, r, kGoldDark, 20);
    b.Circle(0, 0, r * 0.86f, kGoldRim, 20);
    b.Circle(0, 0, r * 0.64f, kGold, 18);
    // The dark bar is shifted right and down, so the lighter bar over it leaves an edge on those
    // two sides only, like relief.
    b.Rect(r * 0.03f, -r * 0.03f, r * 0.22f, r * 0.7f, kGoldDark);
    b.Rect(0, 0, r * 0.18f, r * 0.66f, kGoldRim);
    b.Circle(-r * 0.32f, r * 0.36f, r * 0.11f, kGoldShine, 8);
    return b.Build();
}

Image LevelUpGlow() {
    MeshBuilder b;
    // Nothing is drawn inside radius 0.28, so whatever lies behind the middle stays visible.
    Ring(b, {0, 0}, 0.28f, 0.5f, kGlowOuter, 56);
    Ring(b, {0, 0}, 0.34f, 0.46f, kGlowMid, 56);
    for (int i = 0; i < 6; ++i) {
        float a = static_cast<float>(i) * kPi / 3 + 0.3f;
        Sparkle(b, Polar({0, 0}, 0.42f, a), i % 2 ? 0.06f : 0.08f, kGlowCore);
    }
    return b.Build();
}

Image SpeechBubble(float w, float h) {
    // The corner radius follows the height up to a cap: 60 gives 18, 100 gives 28.
    const float r = std::min(28.0f, 0.3f * h);
    MeshBuilder b;
    b.RoundedRect(0, -6, w, h, r, kShadow);
    // The tail is placed in fixed pixels from the lower left corner and hangs 50 below the card,
    // outside h. Its root overlaps the card by 10, and w must exceed 130 to hold it.
    b.Triangle({-w / 2 + 60, -h / 2 + 10}, {-w / 2 + 130, -h / 2 + 10}, {-w / 2 + 40, -h / 2 - 50},
               Shade(kPanel, 0.74f));
    b.RoundedRect(0, 0, w, h, r, Shade(kPanel, 0.74f));
    // Drawn over the dark card, this lighter tail cuts through the border, so tail and card read
    // as one shape.
    b.Triangle({-w / 2 + 66, -h / 2 + 14}, {-w / 2 + 124, -h / 2 + 14}, {-w / 2 + 46, -h / 2 - 40},
               kPanel);
    // The inset is 4 on each side and the radius shrinks by 4 too, which keeps the border even
    // round the corners.
    b.RoundedRect(0, 0, w - 8, h - 8, r - 4, kPanel);
    return b.Build();
}

Image BarFill(float w, float h, Color color) {
    MeshBuilder b;
    // The left end sits at x = 0, so a wider bar grows to the right only. For the gloss to keep a
    // positive width, w must exceed 0.4 * h.
    b.RoundedRect(w / 2, 0, w, h, h / 2, color);
    b.RoundedRect(w / 2, h * 0.18f, w - h * 0.4f, h * 0.3f, h * 0.15f, Mix(color, kWhite, 0.45f));
    return b.Build();
}

Image SliderKnob(float px) {
    const float r = px / 2;
    MeshBuilder b;
    b.Circle(0, -4, r, kShadow, 32);
    b.Circle(0, 0, r, Shade(kOrange, 0.7f), 32);
    // The rim stays 5 pixels wide at any size, so px has to be above 10.
    b.Circle(0, 0, r - 5, kOrange, 32);
    b.Circle(-r * 0.25f, r * 0.3f, r * 0.3f, Mix(kOrange, kWhite, 0.5f), 20);
    return b.Build();
}

Image IconFeed(float px) {
    const float s = px;
    MeshBuilder b;
    // Everything is the same white, so the heap and the bowl fuse into one outline.
    b.Circle(-0.16f * s, 0.02f * s, 0.14f * s, kWhite, 20);
    b.Circle(0.1f * s, 0.06f * s, 0.16f * s, kWhite, 20);
    b.Circle(0.0f * s, 0.18f * s, 0.12f * s, kWhite, 20);
    // The bowl.
    b.Polygon(
        {{-0.44f * s, 0.0f}, {0.44f * s, 0.0f}, {0.3f * s, -0.34f * s}, {-0.3f * s, -0.34f * s}},
        kWhite);
    b.Rect(0, -0.03f * s, 0.92f * s, 0.08f * s, kWhite);
    return b.Build();
}

Image IconClock(float px) {
    const float s = px;
    MeshBuilder b;
    Ring(b, {0, 0}, 0.34f * s, 0.46f * s, kWhite, 40);
    // The hands point to twelve and about four, and end short of the ring's inner edge at 0.34 so
    // the white parts stay distinct.
    b.Stroke({0, 0}, {0, 0.26f * s}, 0.09f * s, kWhite);
    b.Stroke({0, 0}, {0.18f * s, -0.08f * s}, 0.09f * s, kWhite);
    return b.Build();
}

Image SplashCard(float w, float h) {
    MeshBuilder b;
    b.VerticalGradient(0, 0, w, h, kSkyLow, kSkyTop);
    // Rolling hills along the bottom and a sun behind the title.
    b.Circle(0, h * 0.12f, h * 0.22f, Color{1, 0.93f, 0.6f, 0.55f}, 48);
    // Both discs are translucent, so the sun is brightest where they overlap.
    b.Circle(0, h * 0.12f, h * 0.16f, Color{1, 0.9f, 0.5f, 0.7f}, 48);
    FanAround(b, HalfEllipse({-w * 0.25f, -h / 2}, w * 0.5f, h * 0.3f, w), kHillFar);
    FanAround(b, HalfEllipse({w * 0.3f, -h / 2}, w * 0.45f, h * 0.24f, w), kHillMid);
    // The lowest hill is drawn last, so the taller ones rise behind it.
    FanAround(b, HalfEllipse({0, -h / 2}, w * 0.7f, h * 0.14f, w), kHillNear);
    for (const auto& s :
         {Vec2{-0.3f, 0.3f}, Vec2{0.34f, 0.26f}, Vec2{-0.2f, 0.04f}, Vec2{0.28f, -0.02f}})
        Sparkle(b, {s.x * w, s.y * h}, 26, kWhite);
    return b.Build();
}

}  // namespace art
