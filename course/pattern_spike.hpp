#pragma once

// Three spikes that switch between four patterns, each leaving a gap to land in.

#include "core/audio.hpp"
#include "core/object.hpp"

namespace course {

class PatternSpike : public core::Behaviour {
  public:
    core::Ref<core::GameObject> spike1, spike2, spike3;
    bool hard = false;  // pattern 3 is never shown
    float interval = 0;
    core::Ref<core::AudioSource> au;

    void Start() override;

    // The pattern that the draw `r` gives after `previous`: never the same one twice, and never
    // pattern 3 in hard mode.
    static int NextPattern(int r, int previous, bool hard);
    // Which of spike1, spike2, spike3 pattern `p` (0 to 3) shows.
    static bool Shows(int p, int spike);

    int pattern() const { return pattern_; }

  private:
    core::Sequence ChangePattern();
    void Show();

    int pattern_ = 0;
};

}  // namespace course
