#pragma once

// The age window: a slider from "Less than 5 Years Old" to "More than 18 Years Old", a turtle
// that grows with it, and the confirmation that saves the age.

#include "core/object.hpp"
#include "core/render.hpp"
#include "core/slider.hpp"

namespace onboarding {

class AgeSlider : public core::Behaviour {
  public:
    core::Ref<core::Slider> slider;
    core::Ref<core::Label> ageText;
    int age = 0;  // the chosen age; the scene data gives the first one
    core::Ref<core::GameObject> turtle;
    core::Ref<core::GameObject> window;

    // Remembers the turtle's size at slider 0.
    void Start() override;
    // Bound to the slider's change.
    void OnSliderChange();
    // The confirm button.
    void ConfirmAge();

  private:
    int ageRange_ = 15;
    int startAge_ = 4;
    float startSize_ = 1;
};

}  // namespace onboarding
