#include "onboarding/num_pad.hpp"

#include <string>

#include "common/save_keys.hpp"
#include "common/saved_count.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"

namespace onboarding {

void NumPad::Press(int digit, core::SpriteRenderer* key) {
    size_t at = static_cast<size_t>(inputCount_);
    if (at < code.size() && code[at] == static_cast<char>('0' + digit)) ++correctCode_;
    ++inputCount_;
    if (key) key->color = core::colors::White;
    ShowProgress();
}

void NumPad::ShowProgress() {
    if (!progress) return;
    std::string dots;
    for (int i = 0; i < kCodeLength; ++i) {
        if (i > 0) dots += " ";
        dots += i < inputCount_ ? "\u25CF" : "\u25CB";
    }
    progress->text = dots;
}

void NumPad::CloseNumPad() {
    if (close) close();
}

bool NumPad::Claimed() const {
    return engine().store().HasKey(gift == Gift::Coins ? keys::kFreeCoins : keys::kFreePeach);
}

void NumPad::Update() {
    if (inputCount_ != kCodeLength) return;
    if (correctCode_ == kCodeLength && !Claimed()) {
        Grant();
        StartSequence(Delay());
    } else {
        CloseNumPad();
    }
}

void NumPad::Grant() {
    core::ProgressStore& store = engine().store();
    // The mark and the gift are one: a kill between them must not keep the one without the other.
    core::ProgressStore::Transaction grant(store);
    if (gift == Gift::Coins) {
        store.SetInt(keys::kFreeCoins, 1);
        store.SetInt(keys::kCoinCount,
                     common::AddToCount(store.GetInt(keys::kCoinCount), kGiftCoins));
        return;
    }
    store.SetInt(keys::kFreePeach, 1);
    // A creature 15 already caught keeps the experience it has earned.
    if (!store.HasKey(keys::Character(kGiftCreature)))
        store.SetInt(keys::Character(kGiftCreature), 0);
}

core::Sequence NumPad::Delay() {
    // Counted again from nothing, so the grant is not judged a second time.
    inputCount_ = 0;
    correctCode_ = 0;
    ShowProgress();
    co_await core::Wait(1);
    engine().LoadScene(homeSceneIndex);
}

}  // namespace onboarding
