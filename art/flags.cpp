/*
 * Layers flat-coloured triangles into the checkpoint flag, its bare pole, one pose of the waving
 * pennant and the perfect-jump burst. Each function fills its own MeshBuilder from back to front,
 * so a later shape covers an earlier one. The flag and the bare pole share their helpers, so they
 * match exactly when one replaces the other.
 */
#include "art/flags.hpp"

#include <cmath>

#include "art/palette.hpp"
#include "art/shapes.hpp"

namespace art {

using core::kPi;

namespace {

// The little stone base and the pole.
void AddPole(MeshBuilder& b) {
    b.Polygon({{-0.13f, 0}, {0.13f, 0}, {0.1f, 0.07f}, {-0.1f, 0.07f}}, kStoneDark);
    b.Polygon({{-0.1f, 0.015f}, {0.1f, 0.015f}, {0.08f, 0.055f}, {-0.08f, 0.055f}}, kStoneLight);
    // The pole runs from y = 0.05 to 0.95, its foot sunk in the stone and its top end hidden by
    // the knob.
    b.RoundedRect(0, 0.5f, 0.06f, 0.9f, 0.03f, kPoleDark);
    b.RoundedRect(-0.004f, 0.5f, 0.032f, 0.88f, 0.016f, kPole);
}

// The gold knob on top, drawn over the pennant.
void AddKnob(MeshBuilder& b) {
    b.Circle(0, 0.955f, 0.045f, kGoldDark, 16);
    b.Circle(0, 0.955f, 0.032f, kGold, 16);
    b.Circle(-0.01f, 0.966f, 0.011f, kGoldShine, 8);
}

}  // namespace

core::Image Flag() {
    MeshBuilder b;
    AddPole(b);
    // Pennant, fluttering to the right.
    Contour pennant =
        Ccw({{0.03f, 0.92f}, {0.5f, 0.8f}, {0.54f, 0.76f}, {0.5f, 0.72f}, {0.03f, 0.58f}});
    const Vec2 pc{0.2f, 0.75f};
    Fan(b, Offset(pennant, 0.022f), pc, kFlagDark);
    Fan(b, pennant, pc, kFlag);
    b.Polygon({{0.03f, 0.8f}, {0.38f, 0.765f}, {0.38f, 0.735f}, {0.03f, 0.7f}}, kFlagLight);
    AddKnob(b);
    return b.Build();
}

core::Image FlagPole() {
    MeshBuilder b;
    AddPole(b);
    AddKnob(b);
    return b.Build();
}

// The frame only sets the phase, so frame 0 and frame = frames give the same pose and the wave
// loops; with frames at zero or less the phase stays 0.
core::Image WavingPennant(int frame, int frames) {
    constexpr int kSegments = 10;
    constexpr float kLength = 0.5f;
    constexpr float kHalfAtPole = 0.17f, kHalfAtTip = 0.03f;
    constexpr float kOutline = 0.022f;
    const float phase =
        frames > 0 ? 2 * kPi * static_cast<float>(frame) / static_cast<float>(frames) : 0;
    // A ripple that runs from the pole to the tip and grows as the cloth gets freer.
    auto centre = [&](float u) { return 0.055f * u * std::sin(2.4f * kPi * u - phase); };
    auto half = [&](float u) { return kHalfAtPole + (kHalfAtTip - kHalfAtPole) * u; };
    // bandLo and bandHi are fractions of the half height: -1 to 1 paints the whole cloth, -0.15 to
    // 0.2 a stripe that ripples with it.
    auto strip = [&](MeshBuilder& m, float grow, float bandLo, float bandHi, Color color) {
        for (int i = 0; i < kSegments; ++i) {
            const float u0 = static_cast<float>(i) / kSegments;
            const float u1 = static_cast<float>(i + 1) / kSegments;
            // Inner edges overlap by 0.002 so no gap shows between segments. The first starts at
            // exactly 0 and the last ends at 0.5 + grow, so the outline wraps the tip but not the
            // pole side.
            const float x0 = u0 * kLength - (i == 0 ? 0 : 0.002f);
            const float x1 = u1 * kLength + (i == kSegments - 1 ? grow : 0.002f);
            const float c0 = centre(u0), c1 = centre(u1);
            const float h0 = half(u0) + grow, h1 = half(u1) + grow;
            m.Polygon({{x0, c0 + h0 * bandLo},
                       {x1, c1 + h1 * bandLo},
                       {x1, c1 + h1 * bandHi},
                       {x0, c0 + h0 * bandHi}},
                      color);
        }
    };
    MeshBuilder b;
    strip(b, kOutline, -1, 1, kFlagDark);
    strip(b, 0, -1, 1, kFlag);
    strip(b, 0, -0.15f, 0.2f, kFlagLight);
    return b.Build();
}

core::Image PerfectBurst() {
    MeshBuilder b;
    b.Circle(0, 0, 0.5f, kBurstOuter, 40);
    Ring(b, {0, 0}, 0.3f, 0.36f, kBurstRing);
    b.Circle(0, 0, 0.14f, kBurstCore, 24);
    for (int i = 0; i < 8; ++i) {
        const float a = kPi / 2 + static_cast<float>(i) * kPi / 4;
        // Even sparkles, on the axes, are larger and sit further out than the odd ones on the
        // diagonals.
        const float r = i % 2 == 0 ? 0.44f : 0.38f;
        const float size = i % 2 == 0 ? 0.09f : 0.06f;
        Sparkle(b, {r * std::cos(a), r * std::sin(a)}, size, i % 2 == 0 ? kBurstCore : kBurstSpark);
    }
    Sparkle(b, {0, 0}, 0.22f, kBurstCore);
    return b.Build();
}

}  // namespace art
