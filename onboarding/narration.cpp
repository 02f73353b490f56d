#include "onboarding/narration.hpp"

#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "run/save_keys.hpp"

namespace onboarding {

void Narration::Start() {
    Show();
}

void Narration::OnEnable() {
    shownFrame_ = engine().frameNumber();
}

void Narration::Show() {
    if (text && lineCount >= 0 && lineCount < static_cast<int>(sentences.size()))
        text->text = sentences[lineCount];
}

void Narration::Update() {
    if (!engine().input().tapBegan || engine().frameNumber() == shownFrame_) return;
    ++lineCount;
    if (lineCount >= static_cast<int>(sentences.size())) {
        AgeConfirmation();
        gameObject().SetActive(false);
        return;
    }
    Show();
}

void Narration::AgeConfirmation() {
    core::ProgressStore& store = engine().store();
    if (store.HasKey(keys::kAge)) return;
    store.SetInt(keys::kAge, 0);  // asked: the window never opens again
    if (ageConfirmationWindow) ageConfirmationWindow->SetActive(true);
}

}  // namespace onboarding
