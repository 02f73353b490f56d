#pragma once

// Watches a run scene from outside: what the run has come to so far, and when it is over. The
// recorder and the player read a run the same way, so what one writes the other reproduces.

#include <cstdint>

#include "core/engine.hpp"
#include "replay/replay.hpp"

namespace run {
class ManagerGame;
}

namespace replay {

class RunProbe {
  public:
    // After each frame of the run, `played` frames in all. True while the run goes on; false
    // once its results or its caught window are up, or the scene has gone.
    bool AfterFrame(core::Engine& engine, std::int64_t played);
    const Result& result() const { return result_; }

  private:
    core::Ref<run::ManagerGame> manager_;
    bool found_ = false;
    Result result_;
};

}  // namespace replay
