#pragma once

// The tags that trigger contacts and tap hit tests compare, set by the scene data and read by
// the behaviours: one spelling for both sides.

namespace tags {

inline constexpr const char* kPlayer = "Player";
inline constexpr const char* kNormalGround = "NormalGround";
inline constexpr const char* kClosedGround = "ClosedGround";
// Course objects the clean-up area switches off once they are behind the view.
inline constexpr const char* kHillGround = "HillGround";
// Touching it ends the run unless the player is invincible.
inline constexpr const char* kDie = "Die";
inline constexpr const char* kLeftBoundary = "LeftBoundary";
inline constexpr const char* kRightBoundary = "RightBoundary";
inline constexpr const char* kOffHillLeft = "OffHillLeft";
inline constexpr const char* kOffHillRight = "OffHillRight";
inline constexpr const char* kCoin = "Coin";
inline constexpr const char* kRareCharacter = "RareCharacter";
inline constexpr const char* kPurpleStar = "PurpleStar";
// An enemy decides itself between a stomp and the end of the run.
inline constexpr const char* kEnemy = "Enemy";
inline constexpr const char* kCheckpoint = "Checkpoint";
inline constexpr const char* kPerfectLine = "PerfectLine";
inline constexpr const char* kPlant = "Plant";
inline constexpr const char* kSnail = "Snail";

}  // namespace tags
