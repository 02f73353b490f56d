#pragma once

// Every colour the pictures and the interface are painted with, in one place so a new picture
// sits in the same world as the old ones. Warm earth and fresh greens against a soft blue sky;
// every outline is a darker shade of what it surrounds so nothing looks pasted on.

#include "core/math.hpp"

namespace art {
inline namespace palette {

// ---- colour helpers ----

// Darker (k < 1) or lighter (k > 1) without touching the alpha.
constexpr core::Color Shade(core::Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// From `a` at t = 0 to `b` at t = 1, alpha included.
constexpr core::Color Mix(core::Color a, core::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

constexpr core::Color WithAlpha(core::Color c, float a) {
    return {c.r, c.g, c.b, a};
}

// ---- faces ----

inline constexpr core::Color kWhite{1, 1, 1, 1};
inline constexpr core::Color kLineInk{0.13f, 0.11f, 0.17f, 1};  // pupils, mouths, darkest lines
inline constexpr core::Color kCheek{1.0f, 0.45f, 0.52f, 0.45f};
inline constexpr core::Color kShadow{0, 0, 0, 0.22f};  // under cards and meters

// Tinted pictures stay grey so the sprite tint decides their colour.
inline constexpr core::Color kTintLine{0.66f, 0.66f, 0.66f, 1};
inline constexpr core::Color kTintDark{0.22f, 0.22f, 0.22f, 1};

// ---- sky and distant hills ----

inline constexpr core::Color kSkyTop{0.42f, 0.68f, 0.93f, 1};
inline constexpr core::Color kSkyMid{0.66f, 0.85f, 0.97f, 1};
inline constexpr core::Color kSkyLow{0.86f, 0.94f, 0.97f, 1};
inline constexpr core::Color kSkyHorizon{0.99f, 0.94f, 0.86f, 1};
inline constexpr core::Color kHillFar{0.70f, 0.85f, 0.88f, 1};
inline constexpr core::Color kHillMid{0.62f, 0.82f, 0.74f, 1};
inline constexpr core::Color kHillNear{0.55f, 0.78f, 0.60f, 1};
inline constexpr core::Color kCloud{1, 1, 1, 0.9f};
inline constexpr core::Color kSun{1, 0.86f, 0.35f, 1};

// ---- steps ----

inline constexpr core::Color kEarth{0.66f, 0.45f, 0.30f, 1};
inline constexpr core::Color kEarthShade{0.56f, 0.37f, 0.24f, 1};
inline constexpr core::Color kEarthDark{0.40f, 0.26f, 0.17f, 1};
inline constexpr core::Color kGrass{0.47f, 0.77f, 0.33f, 1};
inline constexpr core::Color kGrassLight{0.65f, 0.88f, 0.45f, 1};
inline constexpr core::Color kGrassDark{0.29f, 0.55f, 0.22f, 1};

inline constexpr core::Color kStone{0.42f, 0.44f, 0.52f, 1};
inline constexpr core::Color kStoneLight{0.62f, 0.64f, 0.70f, 1};
inline constexpr core::Color kStoneDark{0.24f, 0.25f, 0.32f, 1};
inline constexpr core::Color kBars{0.18f, 0.18f, 0.24f, 1};
inline constexpr core::Color kBarsShine{0.36f, 0.37f, 0.45f, 1};

inline constexpr core::Color kRock{0.58f, 0.57f, 0.56f, 1};
inline constexpr core::Color kRockLight{0.70f, 0.69f, 0.67f, 1};
inline constexpr core::Color kRockShade{0.48f, 0.47f, 0.47f, 1};
inline constexpr core::Color kRockDark{0.32f, 0.31f, 0.32f, 1};

inline constexpr core::Color kWood{0.80f, 0.60f, 0.36f, 1};
inline constexpr core::Color kWoodDark{0.50f, 0.33f, 0.18f, 1};
inline constexpr core::Color kWarning{0.96f, 0.55f, 0.20f, 1};

// ---- spikes and boulders ----

inline constexpr core::Color kSteel{0.83f, 0.86f, 0.90f, 1};
inline constexpr core::Color kSteelLight{0.95f, 0.97f, 0.99f, 1};
inline constexpr core::Color kSteelDark{0.27f, 0.30f, 0.36f, 1};
// The cores of the two spike balls tell them apart.
inline constexpr core::Color kRollingBallCore{0.4f, 0.43f, 0.52f, 1};
inline constexpr core::Color kLeapingBallCore{0.86f, 0.3f, 0.32f, 1};

inline constexpr core::Color kBoulder{0.60f, 0.53f, 0.46f, 1};
inline constexpr core::Color kBoulderShade{0.49f, 0.43f, 0.37f, 1};
inline constexpr core::Color kBoulderLight{0.70f, 0.64f, 0.57f, 1};
inline constexpr core::Color kBoulderDark{0.33f, 0.28f, 0.24f, 1};

// ---- coins ----

inline constexpr core::Color kGold{1.0f, 0.80f, 0.20f, 1};
inline constexpr core::Color kGoldRim{0.93f, 0.62f, 0.12f, 1};
inline constexpr core::Color kGoldDark{0.60f, 0.36f, 0.08f, 1};
inline constexpr core::Color kGoldShine{1.0f, 0.97f, 0.78f, 1};

inline constexpr core::Color kSack{0.86f, 0.70f, 0.48f, 1};
inline constexpr core::Color kSackShade{0.74f, 0.57f, 0.37f, 1};
inline constexpr core::Color kSackDark{0.46f, 0.32f, 0.18f, 1};
inline constexpr core::Color kRope{0.78f, 0.30f, 0.26f, 1};

// ---- plants ----

inline constexpr core::Color kLeaf{0.40f, 0.72f, 0.30f, 1};
inline constexpr core::Color kLeafLight{0.55f, 0.83f, 0.40f, 1};
inline constexpr core::Color kLeafDark{0.24f, 0.48f, 0.20f, 1};
inline constexpr core::Color kPetal{1.0f, 0.96f, 0.98f, 1};
inline constexpr core::Color kPetalPink{1.0f, 0.66f, 0.76f, 1};
inline constexpr core::Color kFlowerHeart{1.0f, 0.82f, 0.25f, 1};
inline constexpr core::Color kPuffLeaf{0.45f, 0.75f, 0.3f, 1};  // the leaves a brushed plant puffs

// ---- flags and the perfect jump ----

inline constexpr core::Color kFlag{0.95f, 0.36f, 0.34f, 1};
inline constexpr core::Color kFlagLight{1.0f, 0.62f, 0.55f, 1};
inline constexpr core::Color kFlagDark{0.62f, 0.18f, 0.20f, 1};
inline constexpr core::Color kPole{0.90f, 0.88f, 0.84f, 1};
inline constexpr core::Color kPoleDark{0.45f, 0.42f, 0.40f, 1};

// A perfect line at rest (white, tinted by its sprite) and once it has been jumped through.
inline constexpr core::Color kPerfectLineRest{1, 1, 1, 0.9f};
inline constexpr core::Color kPerfectLineLightBlue{0.45f, 0.8f, 1.0f, 1};

inline constexpr core::Color kBurstOuter{0.45f, 0.8f, 1.0f, 0.22f};
inline constexpr core::Color kBurstRing{0.55f, 0.86f, 1.0f, 0.85f};
inline constexpr core::Color kBurstCore{0.92f, 0.98f, 1.0f, 1};
inline constexpr core::Color kBurstSpark{0.62f, 0.9f, 1.0f, 1};

// ---- the purple star and the zap ----

inline constexpr core::Color kStar{0.66f, 0.42f, 0.92f, 1};
inline constexpr core::Color kStarLight{0.80f, 0.64f, 1.0f, 1};
inline constexpr core::Color kStarDark{0.36f, 0.18f, 0.55f, 1};

inline constexpr core::Color kGlowOuter{1.0f, 0.92f, 0.40f, 0.16f};
inline constexpr core::Color kGlowMid{1.0f, 0.95f, 0.55f, 0.30f};
inline constexpr core::Color kGlowCore{1.0f, 1.0f, 0.88f, 0.75f};

// ---- the beetle and the props ----

inline constexpr core::Color kShell{0.33f, 0.47f, 0.80f, 1};
inline constexpr core::Color kShellLight{0.55f, 0.68f, 0.95f, 1};
inline constexpr core::Color kShellDark{0.17f, 0.22f, 0.42f, 1};
inline constexpr core::Color kBeetleHead{0.22f, 0.24f, 0.38f, 1};
inline constexpr core::Color kBeetleLeg{0.16f, 0.16f, 0.26f, 1};

inline constexpr core::Color kSnailBody{0.93f, 0.86f, 0.62f, 1};
inline constexpr core::Color kSnailBodyDark{0.62f, 0.52f, 0.32f, 1};
inline constexpr core::Color kSnailShell{0.90f, 0.55f, 0.30f, 1};
inline constexpr core::Color kSnailShellLight{0.98f, 0.74f, 0.48f, 1};
inline constexpr core::Color kSnailShellDark{0.55f, 0.28f, 0.14f, 1};

// The pinwheel's four blades.
inline constexpr core::Color kPinwheelPaper[4] = {{0.93f, 0.42f, 0.45f, 1},
                                                  {0.30f, 0.62f, 0.93f, 1},
                                                  {0.98f, 0.70f, 0.22f, 1},
                                                  {0.36f, 0.75f, 0.36f, 1}};

// ---- interface ----

inline constexpr core::Color kInk{0.16f, 0.13f, 0.2f, 1};          // text on cards
inline constexpr core::Color kMuted{0.45f, 0.4f, 0.5f, 1};         // captions and hints on cards
inline constexpr core::Color kCream{1, 0.98f, 0.93f, 1};           // button captions
inline constexpr core::Color kPanel{0.99f, 0.96f, 0.88f, 1};       // cards
inline constexpr core::Color kGreen{0.36f, 0.75f, 0.36f, 1};       // go on, play again
inline constexpr core::Color kBlue{0.3f, 0.62f, 0.93f, 1};         // characters, advertisements
inline constexpr core::Color kOrange{0.98f, 0.63f, 0.22f, 1};      // the leaderboard
inline constexpr core::Color kRose{0.93f, 0.42f, 0.45f, 1};        // close, home
inline constexpr core::Color kShade{0, 0, 0, 0.38f};               // behind a window
inline constexpr core::Color kOutline{0.12f, 0.1f, 0.16f, 0.85f};  // round text over the hill

inline constexpr core::Color kMeterFrame{0.20f, 0.18f, 0.28f, 1};
inline constexpr core::Color kMeterTrough{0.34f, 0.32f, 0.44f, 1};
inline constexpr core::Color kMeterTroughShade{0.27f, 0.25f, 0.36f, 1};

// ---- the scenes' own ----

inline constexpr core::Color kClear{0, 0, 0, 0};
inline constexpr core::Color kIconGround{0.27f, 0.6f, 0.3f, 1};   // the app icon's tile
inline constexpr core::Color kSkyCamera{0.62f, 0.82f, 0.98f, 1};  // the run camera's clear colour
inline constexpr core::Color kNight{0.1f, 0.08f, 0.14f, 1};  // fades and the leaderboard's board
inline constexpr core::Color kPauseShade{0, 0, 0, 0.55f};
inline constexpr core::Color kTextOutline{0, 0, 0, 0.25f};
inline constexpr core::Color kRowStripe{0, 0, 0, 0.05f};
inline constexpr core::Color kHint{0.55f, 0.5f, 0.6f, 1};  // the narrator's "tap"

inline constexpr core::Color kStarInk{0.42f, 0.25f, 0.7f, 1};  // the meter's and catch's text
inline constexpr core::Color kStarPanel{0.93f, 0.88f, 1, 1};   // the meter's card
inline constexpr core::Color kMystery{0.42f, 0.33f, 0.6f, 1};  // the spotted creature, unseen
inline constexpr core::Color kReviveInk{0.35f, 0.3f, 0.6f, 1};

inline constexpr core::Color kCrownGold{1, 0.8f, 0.15f, 1};
inline constexpr core::Color kCrownRim{0.78f, 0.5f, 0.05f, 1};
inline constexpr core::Color kCrownJewel{0.9f, 0.2f, 0.3f, 1};
inline constexpr core::Color kMeterFill{1, 0.84f, 0.2f, 1};
inline constexpr core::Color kMeterFillShine{1, 0.95f, 0.6f, 1};
inline constexpr core::Color kLeafBurstLight{0.62f, 0.85f, 0.35f, 1};  // with kPuffLeaf
inline constexpr core::Color kBagPanel{1, 0.93f, 0.7f, 1};
inline constexpr core::Color kBagInk{0.8f, 0.55f, 0.05f, 1};

inline constexpr core::Color kFeedPanel{0.93f, 0.97f, 0.9f, 1};
inline constexpr core::Color kFeedIcon{0.45f, 0.6f, 0.4f, 1};
inline constexpr core::Color kFeedInk{0.4f, 0.5f, 0.38f, 1};
inline constexpr core::Color kGiftGold{0.95f, 0.72f, 0.2f, 1};
inline constexpr core::Color kGiftPink{0.9f, 0.5f, 0.75f, 1};
inline constexpr core::Color kLockedShape{0.3f, 0.27f, 0.36f, 1};
inline constexpr core::Color kLockedTile{0.72f, 0.7f, 0.78f, 1};
inline constexpr core::Color kKeyIdle{0.74f, 0.8f, 0.93f, 1};
inline constexpr core::Color kPriceShort{1.0f, 0.32f, 0.3f, 1};
// The credits' four posters.
inline constexpr core::Color kPosterFields[4] = {{0.75f, 0.88f, 0.98f, 1},
                                                 {0.98f, 0.86f, 0.75f, 1},
                                                 {0.8f, 0.93f, 0.78f, 1},
                                                 {0.9f, 0.82f, 0.96f, 1}};

}  // namespace palette
}  // namespace art
