#include "course/spike_audio.hpp"

#include <cmath>

namespace course {

namespace {
constexpr float kSilentAt = 5;  // world units
}  // namespace

void SpikeAudio::Update() {
    if (!player || !au) return;
    distance = std::fabs(player->position().y - gameObject().position().y);
    // The source takes any number, so keep it to 0..1 here.
    au->SetVolume(core::Clamp01(1 - distance / kSilentAt));
}

}  // namespace course
