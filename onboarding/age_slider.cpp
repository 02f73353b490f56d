/*
 * Turns the slider's value into an age, a caption and a turtle size, and saves the age on
 * confirmation. The turtle is resized only when the age changes, so it grows in steps.
 */
#include "onboarding/age_slider.hpp"

#include <string>

#include "common/save_keys.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"

namespace onboarding {

void AgeSlider::Start() {
    if (turtle) startSize_ = turtle->localScale().x;
}

void AgeSlider::OnSliderChange() {
    if (!slider) return;
    float v = slider->value();
    // The cast drops the fraction: 0.5 gives 4 + 7 = 11, and 19 needs the full 1.
    int a = startAge_ + static_cast<int>(v * static_cast<float>(ageRange_));
    if (a == age) return;
    age = a;
    std::string shown = std::to_string(age) + " Years Old";
    if (age == startAge_ + ageRange_) shown = "More than 18 Years Old";
    if (age == startAge_) shown = "Less than 5 Years Old";
    if (ageText) ageText->text = shown;
    float s = startSize_ + v * 0.4f;
    if (turtle) turtle->SetLocalScale({s, s, s});
}

void AgeSlider::ConfirmAge() {
    engine().store().SetInt(keys::kAge, age);
    if (window) window->SetActive(false);
}

}  // namespace onboarding
