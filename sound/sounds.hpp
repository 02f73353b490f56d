#pragma once

// Every sound in the game, synthesised at start-up. Each call builds the clip afresh and gives
// the same samples every time; callers keep the result.

#include "core/platform.hpp"

namespace sound {

using core::Sound;

Sound Jump();       // soft rising boing, ~0.13 s; played at several pitches
Sound Coin();       // bright two-note ding
Sound Hit();        // thud and crunch when the creature is hit
Sound Fall();       // descending whistle
Sound Zap();        // rising electric sweep
Sound Perfect();    // sparkling chime
Sound Bounce();     // tiny tick when turning at a step's end
Sound Boulder();    // low rumble, ~0.6 s
Sound CountTick();  // tiny click for the coin count-up
Sound Button();     // UI click
Sound Catch();      // happy rising arpeggio
Sound Music();      // cheerful background loop (~15 s), seamless when looped

// ---- the moving spikes ----

Sound SpikeClack();   // metallic snap when spikes spring up, ~0.2 s
Sound SpikeRattle();  // quick rattle of a jerking spike, ~0.22 s
Sound SpikeWhoosh();  // swish and zing of a leaping spike ball, ~0.3 s
Sound SpikeRoll();    // grinding roll of a spike ball, a seamless 1 s loop

}  // namespace sound
