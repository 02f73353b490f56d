#pragma once

// Calls a function once a frame, in the update pass, with the frame's real length: for services
// outside the game's scenes (the house advertisements) that run on real time, whatever the time
// scale. Put it on an object kept across scenes.

#include <functional>

#include "core/object.hpp"

namespace core {

class FrameHook final : public Behaviour {
  public:
    explicit FrameHook(std::function<void(float unscaledSeconds)> onFrame)
        : onFrame_(std::move(onFrame)) {}
    void Update() override;

  private:
    std::function<void(float)> onFrame_;
};

}  // namespace core
