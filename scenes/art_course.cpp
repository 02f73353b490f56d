/*
 * Builds the course's pictures and sounds in code, from shapes and formulas. A picture function
 * fills a MeshBuilder back to front, with outlines under fills and highlights on top, and returns
 * the built Image; later shapes cover earlier ones, so the order of the calls is part of the
 * drawing. A sound function computes one float per sample into a buffer and passes it to Finish,
 * which sets the loudness and wraps the buffer as a clip. No function keeps state between calls.
 */
#include "scenes/art_course.hpp"
#include "scenes/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace scenes::art {

using core::MeshBuilder;
using core::Vec2;

namespace {

constexpr float kPi = 3.14159265358979f;

// ---- palette (the shades of scenes/art.cpp, so these parts sit in the same world) ----
constexpr Color kInk{0.13f, 0.11f, 0.17f, 1};
constexpr Color kWhite{1, 1, 1, 1};
// Alpha 0.45 lets the colour below show through, so a cheek has to be drawn after the face it
// tints.
constexpr Color kCheek{1.0f, 0.45f, 0.52f, 0.45f};
constexpr Color kSteel{0.83f, 0.86f, 0.90f, 1};
constexpr Color kSteelLight{0.95f, 0.97f, 0.99f, 1};
constexpr Color kSteelDark{0.27f, 0.30f, 0.36f, 1};
constexpr Color kWood{0.80f, 0.60f, 0.36f, 1};
constexpr Color kWoodDark{0.50f, 0.33f, 0.18f, 1};
constexpr Color kGold{1.0f, 0.80f, 0.20f, 1};
[[maybe_unused]] constexpr Color kGoldDark{0.60f, 0.36f, 0.08f, 1};

constexpr Color kShell{0.33f, 0.47f, 0.80f, 1};
constexpr Color kShellLight{0.55f, 0.68f, 0.95f, 1};
constexpr Color kShellDark{0.17f, 0.22f, 0.42f, 1};
constexpr Color kBeetleHead{0.22f, 0.24f, 0.38f, 1};
constexpr Color kBeetleLeg{0.16f, 0.16f, 0.26f, 1};

constexpr Color kSnailBody{0.93f, 0.86f, 0.62f, 1};
constexpr Color kSnailBodyDark{0.62f, 0.52f, 0.32f, 1};
constexpr Color kSnailShell{0.90f, 0.55f, 0.30f, 1};
constexpr Color kSnailShellLight{0.98f, 0.74f, 0.48f, 1};
constexpr Color kSnailShellDark{0.55f, 0.28f, 0.14f, 1};

// One colour for each of Pinwheel's blades, indexed by blade number, so the blade count and this
// array must change together.
constexpr Color kPaper[4] = {{0.93f, 0.42f, 0.45f, 1},
                             {0.30f, 0.62f, 0.93f, 1},
                             {0.98f, 0.70f, 0.22f, 1},
                             {0.36f, 0.75f, 0.36f, 1}};

// Scales the colour channels but not alpha, so a darkened edge stays as opaque as its fill.
// Nothing is clamped: k above 1 can push a channel past 1.
Color Shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// Linear blend, alpha included: t = 0 gives a and t = 1 gives b. Mix(kBeetleHead, kWhite, 0.3)
// lifts red from 0.22 to 0.22 + 0.78 * 0.3 = 0.454.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Vec2 Polar(Vec2 c, float r, float radians) {
    return {c.x + r * std::cos(radians), c.y + r * std::sin(radians)};
}

// The upper half of an ellipse as a convex outline, closed along its base.
std::vector<Vec2> Dome(Vec2 base, float rx, float ry, int segments = 24) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= segments; ++i) {
        // Both ends are included, so 24 segments give 25 points, from +rx over the top to -rx. The
        // edge that closes the polygon is then the flat base.
        const float a = kPi * static_cast<float>(i) / static_cast<float>(segments);
        pts.push_back({base.x + rx * std::cos(a), base.y + ry * std::sin(a)});
    }
    return pts;
}

// An eye looking along +x: white, pupil and a glint.
void Eye(MeshBuilder& b, Vec2 c, float r) {
    b.Circle(c.x, c.y, r + 0.012f, kInk, 20);
    b.Circle(c.x, c.y, r, kWhite, 20);
    // The pupil reaches 0.3r + 0.55r = 0.85r to the right, so a sliver of white still shows in
    // front of it.
    b.Circle(c.x + r * 0.3f, c.y - r * 0.05f, r * 0.55f, kInk, 16);
    b.Circle(c.x + r * 0.45f, c.y + r * 0.2f, r * 0.2f, kWhite, 8);
}

void CrossEye(MeshBuilder& b, Vec2 c, float r) {
    b.Stroke({c.x - r, c.y - r}, {c.x + r, c.y + r}, r * 0.45f, kInk);
    b.Stroke({c.x - r, c.y + r}, {c.x + r, c.y - r}, r * 0.45f, kInk);
}

}  // namespace

// ---- hazards ----

Image SpikeBall(float radius, Color core) {
    // A tiny, zero or negative radius becomes 0.05. The sizes below are fractions of R, so the
    // proportions hold at any radius.
    const float R = std::max(radius, 0.05f);
    constexpr int kSpikes = 10;
    // Ten spikes have 2 * pi / 10 = 0.63 rad each; a foot takes 2 * half = 0.39 rad of it, which
    // leaves gaps between neighbours.
    const float half = kPi / kSpikes * 0.62f;  // half the angle a spike's foot spans
    // The feet lie at 0.56R, inside the ball's 0.62R, so the ball drawn over them hides where the
    // spikes begin.
    const float foot = 0.56f * R, ball = 0.62f * R, line = 0.05f * R;
    MeshBuilder b;
    // Outlines first, so neighbours share one clean dark edge.
    for (int i = 0; i < kSpikes; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / kSpikes;
        // The dark spike is 12% wider at the foot and its tip touches R, which makes R the outer
        // limit of the whole picture.
        b.Triangle(Polar({}, foot, a - half * 1.12f), Polar({}, foot, a + half * 1.12f),
                   Polar({}, R, a), kSteelDark);
    }
    b.Circle(0, 0, ball + line, kSteelDark, 36);
    for (int i = 0; i < kSpikes; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / kSpikes;
        const Vec2 l = Polar({}, foot, a - half), r = Polar({}, foot, a + half);
        // The bright tip stops at R - 1.6 * 0.05R = 0.92R, so the dark outline shows beyond it.
        const Vec2 tip = Polar({}, R - 1.6f * line, a);
        const Vec2 mid = Polar({}, foot, a);
        // Splitting the spike down the middle into a lighter and a darker half makes the flat
        // triangle look ridged.
        b.Triangle(l, mid, tip, kSteelLight);
        b.Triangle(mid, r, tip, kSteel);
    }
    // The ball: a rim, its core colour, a soft shine.
    b.Circle(0, 0, ball, Shade(core, 0.72f), 36);
    // Moved up and left, this circle reaches at most 0.59R from the centre, still inside the 0.62R
    // rim, which therefore shows wider at the lower right.
    b.Circle(-0.04f * R, 0.04f * R, ball * 0.86f, core, 32);
    b.Ellipse(-0.22f * R, 0.24f * R, 0.16f * R, 0.09f * R, Mix(core, kWhite, 0.55f), 16);
    // Rivets and a slotted bolt, off the axis so a turn reads at a glance.
    for (int i = 0; i < 3; ++i) {
        // The angles come to about 27, 147 and 267 degrees, a third of a turn apart.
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
    b.Circle(headC.x, headC.y, 0.1f + kLine, kInk, 24);
    b.Circle(headC.x, headC.y, 0.1f, kBeetleHead, 24);
    b.Ellipse(headC.x - 0.02f, headC.y + 0.05f, 0.04f, 0.02f, Mix(kBeetleHead, kWhite, 0.3f), 10);
    // Belly band and the dome of the shell.
    b.RoundedRect(base.x, base.y - 0.005f, 2 * kRx + 2 * kLine, 0.07f, 0.035f, kInk);
    // Dome grows only sideways and upward, so its larger dark copy gives no outline below the
    // base. The ink band drawn before it, equally wide, supplies that edge.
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
    // Covers the dome's flat lower edge. At 0.04 high over the 0.07 ink band, it leaves a dark
    // border above and below.
    b.RoundedRect(base.x, base.y, 2 * kRx, 0.04f, 0.02f, kBeetleHead);
    // A grumpy face: one big eye under a frown.
    const Vec2 eye{headC.x + 0.035f, headC.y + 0.015f};
    Eye(b, eye, 0.04f);
    b.Stroke({eye.x - 0.05f, eye.y + 0.07f}, {eye.x + 0.045f, eye.y + 0.04f}, 0.02f, kInk);
    b.Ellipse(eye.x + 0.015f, eye.y - 0.06f, 0.025f, 0.012f, kCheek, 10);
    return b.Build();
}

Image BeetleLeg() {
    MeshBuilder b;
    // The leg hangs from the origin down to y = -0.095, so a turn about the origin swings it from
    // the hip.
    b.Stroke({0, 0}, {0.01f, -0.06f}, 0.03f, kBeetleLeg);
    b.Stroke({0.01f, -0.06f}, {0.035f, -0.095f}, 0.026f, kBeetleLeg);
    return b.Build();
}

Image BeetleFlat() {
    MeshBuilder b;
    // Legs in the air.
    for (float x : {-0.16f, -0.04f, 0.08f}) {
        // The two strokes share their knee at {x - 0.03, 0.21}. The roots at y = 0.12 disappear
        // under the shell, which is why the legs come first.
        b.Stroke({x, 0.12f}, {x - 0.03f, 0.21f}, 0.026f, kBeetleLeg);
        b.Stroke({x - 0.03f, 0.21f}, {x + 0.005f, 0.25f}, 0.022f, kBeetleLeg);
    }
    // The shell, upside down and squashed flat.
    b.Ellipse(-0.03f, 0.07f, 0.27f, 0.075f, kShellDark, 28);
    b.Ellipse(-0.03f, 0.075f, 0.25f, 0.058f, kShell, 28);
    b.Ellipse(-0.03f, 0.1f, 0.2f, 0.03f, kBeetleHead, 20);
    b.Ellipse(-0.1f, 0.055f, 0.08f, 0.02f, kShellLight, 12);
    // Head on its side, dazed.
    b.Circle(0.24f, 0.07f, 0.085f, kInk, 20);
    b.Circle(0.24f, 0.07f, 0.068f, kBeetleHead, 20);
    CrossEye(b, {0.255f, 0.075f}, 0.025f);
    // Little stars of the bump.
    for (const Vec2 s : {Vec2{0.16f, 0.24f}, Vec2{0.3f, 0.21f}}) {
        // Two overlapping triangles, one pointing up and one down, form a six-pointed star 0.055
        // tall.
        b.Triangle({s.x - 0.025f, s.y}, {s.x + 0.025f, s.y}, {s.x, s.y + 0.04f}, kGold);
        b.Triangle({s.x - 0.025f, s.y + 0.025f}, {s.x + 0.025f, s.y + 0.025f}, {s.x, s.y - 0.015f},
                   kGold);
    }
    return b.Build();
}

// ---- the plant's puff ----

Image Petal(Color color) {
    MeshBuilder b;
    // The petal is centred on the origin, so it can spin in place. This darker ellipse sticks out
    // by 0.007 sideways and 0.006 up and down as the outline.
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
        // The fold lies 45 degrees ahead of the tip and the root 90 degrees behind it, so the
        // blades all lean the same way round.
        const Vec2 fold = Polar({}, R * 0.55f, a + kPi / 4);
        const Vec2 root = Polar({}, R * 0.12f, a - kPi / 2);
        // Drawn inside the loop rather than in a pass of its own, so each blade's dark edge also
        // falls across the blade drawn before it.
        b.Triangle(Polar({}, R * 1.06f, a), Polar({}, R * 0.6f, a + kPi / 4 + 0.05f),
                   Polar({}, R * 0.2f, a - kPi / 2), Shade(kPaper[i], 0.6f));
        b.Triangle(root, fold, tip, kPaper[i]);
        // Shares the edge from fold to tip with the blade but runs to the centre, so it overlaps
        // the blade like paper turned over.
        b.Triangle({0, 0}, fold, tip, Mix(kPaper[i], kWhite, 0.3f));
    }
    // The hub sizes are written for a radius of 0.22 and scale from there: R = 0.44 doubles 0.05
    // to 0.1.
    b.Circle(0, 0, 0.05f * R / 0.22f, kWoodDark, 14);
    b.Circle(0, 0, 0.035f * R / 0.22f, kGold, 14);
    b.Circle(-0.008f, 0.008f, 0.012f * R / 0.22f, kWhite, 8);
    return b.Build();
}

Image PinwheelStick(float height) {
    const float h = std::max(height, 0.05f);
    MeshBuilder b;
    // Centred at h / 2, the stick runs from y = 0 to h, so the origin is its foot.
    b.RoundedRect(0, h / 2, 0.04f, h, 0.02f, kWoodDark);
    // Shorter by 0.01 at each end and set a little left, so the dark edge is thicker on the right.
    b.RoundedRect(-0.004f, h / 2, 0.022f, h - 0.02f, 0.011f, kWood);
    return b.Build();
}

Image SnailShell() {
    MeshBuilder b;
    // The height of the centre equals the outer radius, so the shell rests on y = 0.
    const Vec2 c{0, 0.15f};
    b.Circle(c.x, c.y, 0.15f, kSnailShellDark, 32);
    b.Circle(c.x, c.y, 0.13f, kSnailShell, 32);
    // The spiral: shrinking circles walking in toward the middle, each edged darker.
    float r = 0.1f;
    Vec2 p = {c.x + 0.01f, c.y + 0.005f};
    for (int i = 0; i < 3; ++i) {
        b.Circle(p.x, p.y, r + 0.012f, Shade(kSnailShell, 0.75f), 28);
        b.Circle(p.x, p.y, r, i % 2 ? kSnailShell : kSnailShellLight, 28);
        // The centre moves about 0.30r while the radius shrinks to 0.62r. Their sum stays below r,
        // so the next fill lies inside this one, close to its right side. The radii run 0.1,
        // 0.062, 0.038, and the remaining 0.024 is the dark dot after the loop.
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
        b.Circle(e.x + 0.008f, e.y - 0.002f, 0.013f, kInk, 10);
    }
    // The foot along the ground and the head rising at the front.
    b.RoundedRect(0.08f, 0.035f, 0.44f + 2 * kLine, 0.07f + 2 * kLine, 0.035f + kLine,
                  kSnailBodyDark);
    // Both dark shapes go down before either light one, so the fills of foot and head merge and no
    // outline crosses the join.
    b.Ellipse(0.25f, 0.1f, 0.07f + kLine, 0.085f + kLine, kSnailBodyDark, 20);
    b.RoundedRect(0.08f, 0.035f, 0.44f, 0.07f, 0.035f, kSnailBody);
    b.Ellipse(0.25f, 0.1f, 0.07f, 0.085f, kSnailBody, 20);
    b.Ellipse(0.27f, 0.07f, 0.02f, 0.01f, kCheek, 10);
    b.Stroke({0.28f, 0.105f}, {0.3f, 0.095f}, 0.01f, kInk);
    return b.Build();
}

}  // namespace scenes::art

namespace scenes::sounds {

namespace {

using synth::LowPass;
using synth::Noise;

constexpr int kRate = 44100;
constexpr float kTwoPi = 6.28318530718f;

using Samples = std::vector<float>;

// Rounds to the nearest sample: 0.003 s is 132.3 samples and gives 132.
int Count(float seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}

// Ramps the ends to silence (no clicks) unless it loops, and scales the loudest sample to
// `peak`.
Sound Finish(const char* name, Samples s, float peak, bool fadeEnds = true) {
    const int n = static_cast<int>(s.size());
    if (fadeEnds && n > 8) {
        // At most a quarter and a third of the clip, so the ramps cannot meet in a short one. The
        // n > 8 test keeps both counts above zero for the divisions below.
        const int in = std::min(Count(0.003f), n / 4), out = std::min(Count(0.012f), n / 3);
        for (int i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(in);
        for (int i = 0; i < out; ++i)
            s[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    }
    // Measured after the ramps, so the loudest sample that remains lands on peak. A silent or
    // empty clip stays unscaled, which avoids a division by zero.
    float loudest = 0;
    for (float v : s) loudest = std::max(loudest, std::fabs(v));
    if (loudest > 0)
        for (float& v : s) v *= peak / loudest;
    auto clip = std::make_shared<core::SoundClip>();
    clip->name = name;
    clip->sampleRate = kRate;
    clip->samples = std::move(s);
    return clip;
}

// The phase counts whole turns, not radians, so Sine(f * t) is a tone of f hertz.
float Sine(float phase) {
    return std::sin(kTwoPi * phase);
}

}  // namespace

Sound SpikeClack() {
    // Inharmonic partials ring like struck steel; a noise snap gives the attack.
    constexpr float kLength = 0.2f;
    // Each row is frequency in hertz, strength, and decay per second. Higher partials start weaker
    // and die sooner: 26 takes about 38 ms to fall to 37%, 46 about 22 ms.
    constexpr float kPartials[][3] = {{1180, 1.0f, 26}, {1730, 0.6f, 34}, {2610, 0.4f, 46}};
    Samples s(Count(kLength));
    Noise noise(0xc1acu);
    LowPass body(3500);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        float ring = 0;
        for (const auto& p : kPartials) ring += p[1] * Sine(p[0] * t) * std::exp(-t * p[2]);
        // A decay of 90 falls to 37% in about 11 ms, so the snap is gone while the partials still
        // ring.
        const float snap = body.Step(noise.Next()) * std::exp(-t * 90);
        s[i] = 0.55f * ring + 1.4f * snap;
    }
    return Finish("spikeClack", std::move(s), 0.6f);
}

Sound SpikeRattle() {
    // Four quick ticks, each a little quieter, over a short low buzz.
    constexpr float kLength = 0.22f;
    constexpr float kTick = 0.045f;
    Samples s(Count(kLength));
    Noise noise(0x7a77u);
    LowPass tone(2200);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The tick number and the time since that tick began: at t = 0.1 s, tick is 2 and since is
        // 0.01 s.
        const int tick = static_cast<int>(t / kTick);
        const float since = t - static_cast<float>(tick) * kTick;
        // Tick 2 starts at 0.72 * 0.72 = 0.52 of the first. The decay of 120 brings a tick below
        // 1% within its 45 ms, which keeps the ticks apart.
        const float level = std::pow(0.72f, static_cast<float>(tick)) * std::exp(-since * 120);
        const float click = tone.Step(noise.Next()) * level;
        const float buzz = 0.25f * Sine(180 * t) * std::exp(-t * 14);
        s[i] = 1.6f * click + buzz + 0.3f * Sine(1400 * t) * level;
    }
    return Finish("spikeRattle", std::move(s), 0.55f);
}

Sound SpikeWhoosh() {
    // Noise swelling and fading under a rising zing.
    constexpr float kLength = 0.3f;
    Samples s(Count(kLength));
    Noise noise(0x5115u);
    LowPass lowA(900), lowB(300);
    float phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float k = t / kLength;
        const float swell = std::sin(3.14159265f * k);
        const float n = noise.Next();
        // Both filters must step exactly once per sample on the same n; the difference keeps what
        // the first passes and the second holds back.
        const float band = lowA.Step(n) - lowB.Step(n);  // a soft band of noise
        // The pitch climbs from 600 to 1500 Hz, so the phase is summed step by step. Multiplying
        // the changing pitch by t would sweep too far, to 2400 Hz at the end. Dropping whole turns
        // keeps the float precise.
        phase += (600 + 900 * k) / kRate;
        phase -= std::floor(phase);
        s[i] = 2.2f * band * swell + 0.22f * Sine(phase) * swell * swell;
    }
    return Finish("spikeWhoosh", std::move(s), 0.5f);
}

Sound SpikeRoll() {
    // Grinding noise pulsed by the spikes touching down, twelve times a second. Made a little
    // long and folded so the end runs into the start without a seam.
    constexpr float kLength = 1.0f, kFold = 0.08f;
    const int n = Count(kLength), fold = Count(kFold);
    // One second plus the fold: 44100 + 3528 samples.
    Samples raw(static_cast<size_t>(n + fold));
    Noise noise(0x6011u);
    LowPass low(420), low2(420);
    for (size_t i = 0; i < raw.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The 12 Hz beat and the 72 Hz hum both complete whole cycles in the one-second loop, so
        // they line up in the fold and at the seam. A new length or pitch has to keep that.
        const float beat = 0.5f + 0.5f * std::cos(kTwoPi * 12 * t);
        const float grind = low2.Step(low.Step(noise.Next()));
        raw[i] = 5 * grind * (0.35f + 0.65f * beat * beat) + 0.12f * Sine(72 * t);
    }
    Samples s(raw.begin(), raw.begin() + n);
    for (int i = 0; i < fold; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(fold);
        // At i = 0 the result is raw[n], the sample that follows the clip's last one, so the jump
        // back is continuous. By the end of the fold the mix has moved over to the clip's own
        // start.
        s[i] = s[i] * k + raw[n + i] * (1 - k);
    }
    // No end ramps here: they would cut a short gap into every pass of the loop.
    return Finish("spikeRoll", std::move(s), 0.45f, false);
}

}  // namespace scenes::sounds
