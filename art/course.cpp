#include "art/course.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "art/palette.hpp"
#include "art/shapes.hpp"

namespace art {

using core::kPi;

// ---- hazards ----

Image SpikeBall(float radius, Color core) {
    const float R = std::max(radius, 0.05f);
    constexpr int kSpikes = 10;
    const float half = kPi / kSpikes * 0.62f;  // half the angle a spike's foot spans
    const float foot = 0.56f * R, ball = 0.62f * R, line = 0.05f * R;
    MeshBuilder b;
    // Outlines first, so neighbours share one clean dark edge.
    for (int i = 0; i < kSpikes; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / kSpikes;
        b.Triangle(Polar({}, foot, a - half * 1.12f), Polar({}, foot, a + half * 1.12f),
                   Polar({}, R, a), kSteelDark);
    }
    b.Circle(0, 0, ball + line, kSteelDark, 36);
    for (int i = 0; i < kSpikes; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / kSpikes;
        const Vec2 l = Polar({}, foot, a - half), r = Polar({}, foot, a + half);
        const Vec2 tip = Polar({}, R - 1.6f * line, a);
        const Vec2 mid = Polar({}, foot, a);
        b.Triangle(l, mid, tip, kSteelLight);
        b.Triangle(mid, r, tip, kSteel);
    }
    // The ball: a rim, its core colour, a soft shine.
    b.Circle(0, 0, ball, Shade(core, 0.72f), 36);
    b.Circle(-0.04f * R, 0.04f * R, ball * 0.86f, core, 32);
    b.Ellipse(-0.22f * R, 0.24f * R, 0.16f * R, 0.09f * R, Mix(core, kWhite, 0.55f), 16);
    // Rivets and a slotted bolt, off the axis so a turn reads at a glance.
    for (int i = 0; i < 3; ++i) {
        const Vec2 p = Polar({}, ball * 0.62f, kPi * (0.15f + 0.667f * static_cast<float>(i)));
        b.Circle(p.x, p.y, 0.06f * R, Shade(core, 0.55f), 12);
        b.Circle(p.x - 0.012f * R, p.y + 0.012f * R, 0.03f * R, Mix(core, kWhite, 0.4f), 8);
    }
    b.Circle(0, 0, 0.16f * R, kSteelDark, 20);
    b.Circle(0, 0, 0.125f * R, kSteel, 20);
    b.Stroke({-0.1f * R, 0}, {0.1f * R, 0}, 0.05f * R, kSteelDark);
    return b.Build();
}

// ---- the beetle ----

Image BeetleBody() {
    MeshBuilder b;
    const Vec2 base{-0.04f, 0.08f};
    constexpr float kRx = 0.24f, kRy = 0.27f, kLine = 0.022f;
    // Antennae behind the head.
    const Vec2 headC{0.19f, 0.13f};
    b.Stroke({headC.x + 0.02f, headC.y + 0.07f}, {0.27f, 0.33f}, 0.018f, kBeetleLeg);
    b.Stroke({headC.x + 0.05f, headC.y + 0.06f}, {0.33f, 0.29f}, 0.018f, kBeetleLeg);
    b.Circle(0.27f, 0.33f, 0.025f, kBeetleLeg, 10);
    b.Circle(0.33f, 0.29f, 0.025f, kBeetleLeg, 10);
    // Head.
    b.Circle(headC.x, headC.y, 0.1f + kLine, kLineInk, 24);
    b.Circle(headC.x, headC.y, 0.1f, kBeetleHead, 24);
    b.Ellipse(headC.x - 0.02f, headC.y + 0.05f, 0.04f, 0.02f, Mix(kBeetleHead, kWhite, 0.3f), 10);
    // Belly band and the dome of the shell.
    b.RoundedRect(base.x, base.y - 0.005f, 2 * kRx + 2 * kLine, 0.07f, 0.035f, kLineInk);
    b.Polygon(Dome(base, kRx + kLine, kRy + kLine), kShellDark);
    b.Polygon(Dome(base, kRx, kRy), kShell);
    b.Polygon(Dome({base.x + 0.03f, base.y}, kRx * 0.7f, kRy * 0.55f), Shade(kShell, 0.9f));
    // The seam where the wing cases meet, and spots.
    b.Stroke({base.x + 0.04f, base.y + kRy - 0.01f}, {base.x + 0.1f, base.y + 0.02f}, 0.016f,
             kShellDark);
    b.Circle(base.x - 0.1f, base.y + 0.12f, 0.035f, kShellDark, 14);
    b.Circle(base.x - 0.02f, base.y + 0.19f, 0.028f, kShellDark, 14);
    b.Circle(base.x - 0.14f, base.y + 0.03f + 0.02f, 0.022f, kShellDark, 12);
    b.Ellipse(base.x - 0.1f, base.y + 0.21f, 0.07f, 0.03f, kShellLight, 14);
    b.RoundedRect(base.x, base.y, 2 * kRx, 0.04f, 0.02f, kBeetleHead);
    // A grumpy face: one big eye under a frown.
    const Vec2 eye{headC.x + 0.035f, headC.y + 0.015f};
    SideEye(b, eye, 0.04f);
    b.Stroke({eye.x - 0.05f, eye.y + 0.07f}, {eye.x + 0.045f, eye.y + 0.04f}, 0.02f, kLineInk);
    b.Ellipse(eye.x + 0.015f, eye.y - 0.06f, 0.025f, 0.012f, kCheek, 10);
    return b.Build();
}

Image BeetleLeg() {
    MeshBuilder b;
    b.Stroke({0, 0}, {0.01f, -0.06f}, 0.03f, kBeetleLeg);
    b.Stroke({0.01f, -0.06f}, {0.035f, -0.095f}, 0.026f, kBeetleLeg);
    return b.Build();
}

Image BeetleFlat() {
    MeshBuilder b;
    // Legs in the air.
    for (float x : {-0.16f, -0.04f, 0.08f}) {
        b.Stroke({x, 0.12f}, {x - 0.03f, 0.21f}, 0.026f, kBeetleLeg);
        b.Stroke({x - 0.03f, 0.21f}, {x + 0.005f, 0.25f}, 0.022f, kBeetleLeg);
    }
    // The shell, upside down and squashed flat.
    b.Ellipse(-0.03f, 0.07f, 0.27f, 0.075f, kShellDark, 28);
    b.Ellipse(-0.03f, 0.075f, 0.25f, 0.058f, kShell, 28);
    b.Ellipse(-0.03f, 0.1f, 0.2f, 0.03f, kBeetleHead, 20);
    b.Ellipse(-0.1f, 0.055f, 0.08f, 0.02f, kShellLight, 12);
    // Head on its side, dazed.
    b.Circle(0.24f, 0.07f, 0.085f, kLineInk, 20);
    b.Circle(0.24f, 0.07f, 0.068f, kBeetleHead, 20);
    Cross(b, {0.255f, 0.075f}, 0.025f, 0.025f * 0.45f, kLineInk);
    // Little stars of the bump.
    for (const Vec2 s : {Vec2{0.16f, 0.24f}, Vec2{0.3f, 0.21f}}) {
        b.Triangle({s.x - 0.025f, s.y}, {s.x + 0.025f, s.y}, {s.x, s.y + 0.04f}, kGold);
        b.Triangle({s.x - 0.025f, s.y + 0.025f}, {s.x + 0.025f, s.y + 0.025f}, {s.x, s.y - 0.015f},
                   kGold);
    }
    return b.Build();
}

// ---- the plant's puff ----

Image Petal(Color color) {
    MeshBuilder b;
    b.Ellipse(0, 0, 0.045f, 0.027f, Shade(color, 0.7f), 14);
    b.Ellipse(0, 0, 0.038f, 0.021f, color, 14);
    b.Ellipse(-0.01f, 0.006f, 0.016f, 0.007f, Mix(color, kWhite, 0.5f), 8);
    return b.Build();
}

// ---- props ----

Image Pinwheel(float radius) {
    const float R = std::max(radius, 0.05f);
    MeshBuilder b;
    // Each blade: a triangle from the hub to the rim, its tip folded back toward the next blade.
    for (int i = 0; i < 4; ++i) {
        const float a = kPi / 2 * static_cast<float>(i);
        const Vec2 tip = Polar({}, R, a);
        const Vec2 fold = Polar({}, R * 0.55f, a + kPi / 4);
        const Vec2 root = Polar({}, R * 0.12f, a - kPi / 2);
        b.Triangle(Polar({}, R * 1.06f, a), Polar({}, R * 0.6f, a + kPi / 4 + 0.05f),
                   Polar({}, R * 0.2f, a - kPi / 2), Shade(kPinwheelPaper[i], 0.6f));
        b.Triangle(root, fold, tip, kPinwheelPaper[i]);
        b.Triangle({0, 0}, fold, tip, Mix(kPinwheelPaper[i], kWhite, 0.3f));
    }
    b.Circle(0, 0, 0.05f * R / 0.22f, kWoodDark, 14);
    b.Circle(0, 0, 0.035f * R / 0.22f, kGold, 14);
    b.Circle(-0.008f, 0.008f, 0.012f * R / 0.22f, kWhite, 8);
    return b.Build();
}

Image PinwheelStick(float height) {
    const float h = std::max(height, 0.05f);
    MeshBuilder b;
    b.RoundedRect(0, h / 2, 0.04f, h, 0.02f, kWoodDark);
    b.RoundedRect(-0.004f, h / 2, 0.022f, h - 0.02f, 0.011f, kWood);
    return b.Build();
}

Image SnailShell() {
    MeshBuilder b;
    const Vec2 c{0, 0.15f};
    b.Circle(c.x, c.y, 0.15f, kSnailShellDark, 32);
    b.Circle(c.x, c.y, 0.13f, kSnailShell, 32);
    // The spiral: shrinking circles walking in toward the middle, each edged darker.
    float r = 0.1f;
    Vec2 p = {c.x + 0.01f, c.y + 0.005f};
    for (int i = 0; i < 3; ++i) {
        b.Circle(p.x, p.y, r + 0.012f, Shade(kSnailShell, 0.75f), 28);
        b.Circle(p.x, p.y, r, i % 2 ? kSnailShell : kSnailShellLight, 28);
        p = {p.x + r * 0.28f, p.y + r * 0.12f};
        r *= 0.62f;
    }
    b.Circle(p.x, p.y, r, kSnailShellDark, 12);
    b.Ellipse(c.x - 0.07f, c.y + 0.08f, 0.035f, 0.018f, Mix(kSnailShellLight, kWhite, 0.5f), 10);
    return b.Build();
}

Image SnailBody() {
    MeshBuilder b;
    constexpr float kLine = 0.014f;
    // Eye stalks first, so the head covers their roots.
    const Vec2 eyes[2] = {{0.25f, 0.26f}, {0.31f, 0.24f}};
    for (const Vec2& e : eyes) b.Stroke({0.25f, 0.1f}, e, 0.02f, kSnailBodyDark);
    for (const Vec2& e : eyes) {
        b.Circle(e.x, e.y, 0.032f, kSnailBodyDark, 14);
        b.Circle(e.x, e.y, 0.024f, kWhite, 14);
        b.Circle(e.x + 0.008f, e.y - 0.002f, 0.013f, kLineInk, 10);
    }
    // The foot along the ground and the head rising at the front.
    b.RoundedRect(0.08f, 0.035f, 0.44f + 2 * kLine, 0.07f + 2 * kLine, 0.035f + kLine,
                  kSnailBodyDark);
    b.Ellipse(0.25f, 0.1f, 0.07f + kLine, 0.085f + kLine, kSnailBodyDark, 20);
    b.RoundedRect(0.08f, 0.035f, 0.44f, 0.07f, 0.035f, kSnailBody);
    b.Ellipse(0.25f, 0.1f, 0.07f, 0.085f, kSnailBody, 20);
    b.Ellipse(0.27f, 0.07f, 0.02f, 0.01f, kCheek, 10);
    b.Stroke({0.28f, 0.105f}, {0.3f, 0.095f}, 0.01f, kLineInk);
    return b.Build();
}

}  // namespace art
