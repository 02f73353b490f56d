#pragma once

// The garden's geometry and the child layouts of its templates. The scene data draws the levels,
// ladders and food where these say and the behaviours walk, climb and eat by them, so both sides
// read them from here.
//
//   garden creature:  0 "look" (mirrored to face the walk) { legs, body, eyes }, 1 "body" (the
//                     tapped box, tagged "Player"), 2 "glow"
//   turtle:           0 "look" (mirrored)
//   coin indicator:   0 the coin (tagged, a box, an animator off until collected)

#include <array>

#include "core/object.hpp"

namespace home {

struct Garden {
    static constexpr int kLevels = 4;
    // One level's height in world units; level L stands at L * kLevelHeight + offset.
    static constexpr float kLevelHeight = 1.205f;
    static constexpr float kCreatureOffset = -3.665f;
    // Turtles walk a little higher: their pivot is at the shell's middle.
    static constexpr float kTurtleOffset = -3.47f;

    struct Range {
        float min, max;
    };
    static constexpr std::array<Range, kLevels> kWalkable{
        {{-2.24f, 2.24f}, {-1.8f, 1.8f}, {-0.1f, 1.64f}, {-1.62f, 1.42f}}};

    // Where the creatures of each level eat, and how long after they are called they set out:
    // the food of level L drops 0.8 L seconds after the call, so each level walks once its food
    // has landed.
    static constexpr std::array<float, kLevels> kFeedX{-0.2f, -0.68f, 1.36f, -0.33f};
    static constexpr std::array<float, kLevels> kFeedDelay{0.6f, 1.4f, 2.2f, 3.0f};

    // The level whose range applies to a (possibly fractional) ground level: [L, L + 0.95);
    // -1 outside every band.
    static int Band(float groundLevel) {
        for (int l = 0; l < kLevels; ++l)
            if (groundLevel >= static_cast<float>(l) && groundLevel < static_cast<float>(l) + 0.95f)
                return l;
        return -1;
    }
    static float CreatureHeight(float groundLevel) {
        return groundLevel * kLevelHeight + kCreatureOffset;
    }
    static float TurtleHeight(float groundLevel) {
        return groundLevel * kLevelHeight + kTurtleOffset;
    }
};

struct GardenCreatureLayout {
    static constexpr int kLook = 0;
    static constexpr int kBody = 1;
    static constexpr int kGlow = 2;
};

struct CoinIndicatorLayout {
    static constexpr int kCoin = 0;
};

// The coin object of an indicator, or nullptr when it was built without one.
inline core::GameObject* CoinOf(core::GameObject& indicator) {
    return indicator.childCount() > CoinIndicatorLayout::kCoin
               ? indicator.child(CoinIndicatorLayout::kCoin)
               : nullptr;
}

}  // namespace home
