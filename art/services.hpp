#pragma once

// The pictures of the house advertisements and the leaderboard screen, in logical canvas pixels
// (y up, centred), in the style of the rest of the game.

#include "core/math.hpp"
#include "core/mesh.hpp"

namespace art {

// The garden on four grassy levels joined by ladders, under a sky with a sun; w x h.
core::Image AdGarden(float w, float h);
// A hill of stone-posted steps climbing up to the right, with a checkpoint flag; w x h.
// With `boulders`, two boulders tumble down it past a warning sign.
core::Image AdHill(float w, float h, bool boulders);
// A round badge for the countdown: a white disc with a coloured ring.
core::Image CountdownBadge(float px, core::Color ring);
// A trophy cup for the leaderboard screen's title.
core::Image Trophy(float px);
// A row stripe for the leaderboard tables.
core::Image RowStripe(float w, float h, core::Color fill);

}  // namespace art
