#pragma once

// The home scene's tags, which the tap hit test compares: one spelling for the scene data and
// the home manager. A garden creature's body carries the course's "Player" tag (tags::kPlayer).

namespace tags {

// A garden creature's coin, worth 50.
inline constexpr const char* kCollectCoin = "CollectCoin";
// A turtle's coin; the name is old, the coin is worth 300.
inline constexpr const char* kCollect200Coin = "Collect200Coin";

}  // namespace tags
