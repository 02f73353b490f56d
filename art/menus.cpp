/*
 * Draws small interface pictures out of flat shapes. Each function fills its own MeshBuilder from
 * back to front, shadow first, and returns the built image, so no state is shared and calls may
 * come in any order. The icons size everything as a fraction of px, while the tile, badge, key,
 * plate and frame also use offsets or rims in fixed pixels that do not grow with them. Shapes in
 * kTintDark stay dark under a sprite's tint, so they read as cuts in the white.
 */
#include "art/menus.hpp"

#include <algorithm>

#include "art/palette.hpp"
#include "art/shapes.hpp"

namespace art {

using core::Image;

Image IconStore(float px) {
    const float s = px;
    MeshBuilder b;
    // The awning: a band of scallops over two posts and a counter.
    b.Rect(0, 0.22f * s, 0.84f * s, 0.14f * s, kWhite);
    // Four circles of radius 0.105 s at -0.315, -0.105, 0.105 and 0.315 just touch and span the
    // band's full 0.84 s; another count needs a new radius and spacing.
    for (int i = 0; i < 4; ++i)
        b.Circle((-0.315f + 0.21f * i) * s, 0.15f * s, 0.105f * s, kWhite, 16);
    b.Rect(-0.34f * s, -0.1f * s, 0.08f * s, 0.42f * s, kWhite);
    b.Rect(0.34f * s, -0.1f * s, 0.08f * s, 0.42f * s, kWhite);
    b.RoundedRect(0, -0.33f * s, 0.84f * s, 0.14f * s, 0.04f * s, kWhite);
    b.Triangle({-0.42f * s, 0.29f * s}, {0.42f * s, 0.29f * s}, {0, 0.44f * s}, kWhite);
    return b.Build();
}

Image IconGift(float px) {
    const float s = px;
    MeshBuilder b;
    b.RoundedRect(0, -0.14f * s, 0.66f * s, 0.5f * s, 0.04f * s, kWhite);
    b.RoundedRect(0, 0.16f * s, 0.78f * s, 0.16f * s, 0.04f * s, kWhite);
    b.Rect(0, -0.05f * s, 0.12f * s, 0.72f * s, kTintDark);
    b.Ellipse(-0.13f * s, 0.33f * s, 0.13f * s, 0.08f * s, kWhite, 18);
    b.Ellipse(0.13f * s, 0.33f * s, 0.13f * s, 0.08f * s, kWhite, 18);
    b.Circle(0, 0.3f * s, 0.06f * s, kTintDark, 12);
    return b.Build();
}

Image IconInfo(float px) {
    const float s = px;
    MeshBuilder b;
    Arc(b, {0, 0}, 0.38f * s, 0, 360, 0.09f * s, kWhite, 36);
    b.Circle(0, 0.19f * s, 0.065f * s, kWhite, 14);
    b.RoundedRect(0, -0.09f * s, 0.12f * s, 0.32f * s, 0.05f * s, kWhite);
    return b.Build();
}

Image IconLock(float px) {
    const float s = px;
    MeshBuilder b;
    Arc(b, {0, 0.08f * s}, 0.2f * s, 0, 180, 0.09f * s, kWhite, 16);
    // Straight legs carry the half ring down past the body's top edge at 0.03 s, overlapping both
    // so that no gap opens between them.
    b.Rect(-0.2f * s, 0.02f * s, 0.09f * s, 0.14f * s, kWhite);
    b.Rect(0.2f * s, 0.02f * s, 0.09f * s, 0.14f * s, kWhite);
    b.RoundedRect(0, -0.18f * s, 0.6f * s, 0.42f * s, 0.07f * s, kWhite);
    b.Circle(0, -0.15f * s, 0.06f * s, kTintDark, 12);
    b.Rect(0, -0.24f * s, 0.04f * s, 0.1f * s, kTintDark);
    return b.Build();
}

Image IconArrow(float px) {
    const float s = px;
    MeshBuilder b;
    b.Stroke({-0.14f * s, 0.3f * s}, {0.18f * s, 0}, 0.16f * s, kWhite);
    b.Stroke({0.18f * s, 0}, {-0.14f * s, -0.3f * s}, 0.16f * s, kWhite);
    return b.Build();
}

Image IconGlobe(float px) {
    const float s = px;
    const float line = 0.06f * s;
    MeshBuilder b;
    Arc(b, {0, 0}, 0.38f * s, 0, 360, line, kWhite, 36);
    b.Stroke({-0.38f * s, 0}, {0.38f * s, 0}, line, kWhite);
    b.Stroke({0, -0.38f * s}, {0, 0.38f * s}, line, kWhite);
    // The curved lines are pieces of larger circles: radius 0.5 s about x = 0.36 s crosses the
    // middle at -0.14 s and ends near x = 0, y = 0.34 s either way, just inside the ring.
    Arc(b, {0.36f * s, 0}, 0.5f * s, 137, 223, line, kWhite, 12);
    Arc(b, {-0.36f * s, 0}, 0.5f * s, -43, 43, line, kWhite, 12);
    return b.Build();
}

Image MenuTile(float px) {
    const float r = 0.16f * px;
    MeshBuilder b;
    b.RoundedRect(0, -5, px, px, r, kShadow);
    b.RoundedRect(0, 0, px, px, r, Color{0.8f, 0.8f, 0.8f, 1});
    // Taking 10 off the size and 5 off the radius keeps the rim 5 pixels wide round the corners
    // too: px = 100 gives a face of 90 with radius 11.
    b.RoundedRect(0, 0, px - 10, px - 10, r - 5, kWhite);
    // Grass under the creature's feet.
    b.RoundedRect(0, -0.3f * px, px * 0.8f, 0.12f * px, 0.06f * px, Color{0.86f, 0.86f, 0.86f, 1});
    return b.Build();
}

Image CheckBadge(float px) {
    const float s = px;
    MeshBuilder b;
    b.Circle(0, -3, 0.5f * s, kShadow, 28);
    b.Circle(0, 0, 0.5f * s, Shade(kGreen, 0.7f), 28);
    b.Circle(0, 0, 0.44f * s, kGreen, 28);
    b.Stroke({-0.2f * s, 0.01f * s}, {-0.05f * s, -0.15f * s}, 0.1f * s, kWhite);
    b.Stroke({-0.05f * s, -0.15f * s}, {0.22f * s, 0.17f * s}, 0.1f * s, kWhite);
    return b.Build();
}

Image PadKey(float px) {
    const float r = 0.5f * px;
    MeshBuilder b;
    b.Circle(0, -6, r, kShadow, 32);
    // This disc sits 4 pixels below the face, so a grey edge shows under it as the key's
    // thickness.
    b.Circle(0, -4, r, Color{0.72f, 0.74f, 0.8f, 1}, 32);
    b.Circle(0, 0, r, kWhite, 32);
    b.Ellipse(0, 0.3f * r, 0.7f * r, 0.45f * r, Color{1, 1, 1, 0.5f}, 24);
    return b.Build();
}

Image PriceTag(float w, float h) {
    MeshBuilder b;
    b.RoundedRect(0, -3, w, h, h / 2, kShadow);
    b.RoundedRect(0, 0, w, h, h / 2, Color{0.27f, 0.22f, 0.32f, 1});
    return b.Build();
}

Image PosterFrame(float w, float h, Color field) {
    MeshBuilder b;
    b.RoundedRect(0, -6, w, h, 14, kShadow);
    b.RoundedRect(0, 0, w, h, 14, kWood);
    b.RoundedRect(0, 0, w - 24, h - 24, 8, field);
    // The band covers the lowest 0.4 of the field: with h = 124 it runs from -50 to -10. It fades
    // to the field's own colour at zero alpha, so no seam shows.
    b.VerticalGradient(0, -(h - 24) * 0.3f, w - 24, (h - 24) * 0.4f, Shade(field, 0.85f),
                       WithAlpha(field, 0));
    return b.Build();
}

}  // namespace art
