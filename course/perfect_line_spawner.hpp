#pragma once

// Switches on the perfect line of every normal ground between the two flags after a flag moves,
// each at its own place across its step.

#include "core/object.hpp"

namespace run {
class ManagerGame;
}

namespace course {

class GroundSpawner;

class PerfectLineSpawner : public core::Behaviour {
  public:
    core::Ref<GroundSpawner> groundSpawner;
    core::Ref<run::ManagerGame> gameMan;

    // Tells the log which tutorial stage this run is at.
    void Start() override;

    // Lines on the checkpoint grounds above `cp2Index` up to and including `cp1Index`.
    // `highestCheckPoint` (the flag that moved) is not needed here.
    void SetLines(int cp1Index, int cp2Index, const core::GameObject& highestCheckPoint);
};

}  // namespace course
