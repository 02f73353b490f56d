#pragma once

// Fades a hazard's sound with the player's height difference: full next to the player, silent
// from five units away.

#include "core/audio.hpp"
#include "core/object.hpp"

namespace course {

class SpikeAudio : public core::Behaviour {
  public:
    core::Ref<core::AudioSource> au;
    core::Ref<core::GameObject> player;
    float distance = 0;  // the last vertical distance to the player

    void Update() override;
};

}  // namespace course
