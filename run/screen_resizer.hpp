#pragma once

#include "core/object.hpp"
#include "core/platform.hpp"
#include "core/render.hpp"

namespace run {

// Widens an orthographic camera on narrow screens, once at start-up.
class ScreenResizer : public core::Behaviour {
  public:
    core::Ref<core::Camera> cam;
    // The screen's size in pixels; the logical portrait screen unless told otherwise.
    float screenWidth = core::kScreenWidth;
    float screenHeight = core::kScreenHeight;

    void Start() override;
};

}  // namespace run
