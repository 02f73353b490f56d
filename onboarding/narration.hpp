#pragma once

// The narrator: a speech panel that shows its sentences one tap at a time and hides itself after
// the last. The first narration ever read to its end opens the age window.

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.hpp"
#include "core/render.hpp"

namespace onboarding {

class Narration : public core::Behaviour {
  public:
    std::vector<std::string> sentences;
    core::Ref<core::Label> text;
    int lineCount = 0;  // the sentence shown
    core::Ref<core::GameObject> ageConfirmationWindow;
    // Lines of the panel break at a space before this many characters; 0 keeps one line.
    int wrapColumns = 0;

    // The first time the narrator shows: the sentence at `lineCount`.
    void Start() override;
    void OnEnable() override;
    // Any tap, on a button too, shows the next sentence.
    void Update() override;

    // The sentence shown now, or the empty text.
    std::string current() const;

  private:
    void AgeConfirmation();
    void Show();
    // The tap that brought the panel up (a press of play) is not also a tap that reads it.
    uint64_t shownFrame_ = 0;
};

}  // namespace onboarding
