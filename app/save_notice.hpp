#pragma once

// Tells the player, over every scene, while saved progress has not reached the disk, and gives
// the store its timed retries.

#include "core/engine.hpp"
#include "core/render.hpp"

namespace app {

class SaveNotice {
  public:
    // Pending values are retried at least this often, on top of every later write.
    static constexpr float kRetrySeconds = 1;

    explicit SaveNotice(core::Engine& engine) : engine_(engine) {}

    // After each frame, which lasted `seconds` of real time: a pause or an advertisement must
    // not hold the retries back. Costs nothing while everything is saved.
    void Update(float seconds);

  private:
    void Show(const std::string& text);
    void Hide();

    core::Engine& engine_;
    // Made when first needed in each scene, so a game that saves fine never builds it.
    core::Ref<core::Label> label_;
    float sinceRetry_ = 0;
};

}  // namespace app
