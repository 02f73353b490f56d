#include "onboarding/narration.hpp"

#include "common/save_keys.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"

namespace onboarding {

namespace {

// Breaks at the last space that keeps each line within `columns` characters.
std::string Wrap(const std::string& sentence, int columns) {
    if (columns <= 0) return sentence;
    std::string out = sentence;
    size_t lineStart = 0;
    while (out.size() - lineStart > static_cast<size_t>(columns)) {
        size_t cut = out.rfind(' ', lineStart + static_cast<size_t>(columns));
        if (cut == std::string::npos || cut <= lineStart) break;  // one long word: leave it
        out[cut] = '\n';
        lineStart = cut + 1;
    }
    return out;
}

}  // namespace

void Narration::Start() {
    Show();
}

void Narration::OnEnable() {
    shownFrame_ = engine().frameNumber();
}

std::string Narration::current() const {
    if (lineCount < 0 || lineCount >= static_cast<int>(sentences.size())) return "";
    return sentences[lineCount];
}

void Narration::Show() {
    if (text && lineCount >= 0 && lineCount < static_cast<int>(sentences.size()))
        text->text = Wrap(sentences[lineCount], wrapColumns);
}

void Narration::Update() {
    // Only a tap that no window over the bubble took: one on a garden button counts too.
    if (!engine().TapReaches(gameObject()) || engine().frameNumber() == shownFrame_) return;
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
