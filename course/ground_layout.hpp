#pragma once

// Where a ground keeps its parts. The scene data builds the grounds in this child order and the
// course's behaviours find the parts by it, so both sides read the layout from here.
//
//   normal ground:  0 "perfectLines" { 0 perfect line }, 1 "spikeHolder" { 3 slots }, 2 step
//   closed ground:  0 "top" { 0 capLeft, 1 capRight, 2 perfect line }, 1 step
//   perfect line:   0 "holder" { 0 the line's picture }

#include "core/object.hpp"

namespace core {
class SpriteRenderer;
}

namespace course {

// A creature's origin walks this high above its ground's origin; the step's top is at y = 1.
inline constexpr float kWalkHeight = 1.43f;

struct GroundLayout {
    static constexpr int kLines = 0;  // the holder of a ground's perfect line, on both kinds
    static constexpr int kNormalLine = 0;
    static constexpr int kClosedLine = 2;
    static constexpr int kSpikeHolder = 1;
    static constexpr int kSpikeSlots = 3;
    static constexpr int kCentreSlot = 1;
    static constexpr int kNormalStep = 2;
    static constexpr int kClosedStep = 1;
};

// The perfect line of a normal or closed ground (told apart by its tag), or nullptr when the
// ground was not built with one.
core::GameObject* PerfectLineOf(core::GameObject& ground);
// The picture a perfect line tints, or nullptr.
core::SpriteRenderer* LineSpriteOf(core::GameObject& line);
// A normal ground's spike holder, whose children are the spike slots, or nullptr.
core::GameObject* SpikeHolderOf(core::GameObject& ground);

}  // namespace course
