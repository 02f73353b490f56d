/*
 * Slides the credits to the current page and ties the visible posters to the page number. The
 * buttons change the number and reapply the poster rule at once, while Update does the sliding
 * over the following frames.
 */
#include "onboarding/credits_page_manager.hpp"

#include <algorithm>

#include "core/engine.hpp"
#include "core/math.hpp"

namespace onboarding {

namespace {

constexpr int kPosters = 4;

}  // namespace

int CreditsPageManager::PostersShown(int page) {
    return std::clamp(page + 2, 2, kPosters);
}

void CreditsPageManager::ApplyPosterRule(bool showFirst) {
    int shown = PostersShown(pageNum);
    for (int i = 0; i < kPosters && i < static_cast<int>(posters.size()); ++i) {
        const auto& poster = posters[static_cast<size_t>(i)];
        if (!poster) continue;
        // Posters beyond the count are hidden in either mode; Start passes false, so the others
        // keep the state the scene gave them.
        if (i >= shown)
            poster->SetActive(false);
        else if (showFirst)
            poster->SetActive(true);
    }
}

void CreditsPageManager::Start() {
    ApplyPosterRule(false);
}

void CreditsPageManager::Update() {
    if (!pageParent || pageNum < 0 || pageNum >= static_cast<int>(pageXPos.size())) return;
    core::Vec3 p = pageParent->localPosition();
    float target = pageXPos[static_cast<size_t>(pageNum)];
    pageParent->SetLocalPosition({core::PageEase(p.x, target, engine().clock().deltaTime), p.y, 0});
}

void CreditsPageManager::NextPage() {
    // The size is cast before the subtraction: an empty list gives -1, where unsigned arithmetic
    // would wrap to a huge limit.
    if (pageNum < static_cast<int>(pageXPos.size()) - 1) ++pageNum;
    ApplyPosterRule(true);
}

void CreditsPageManager::PreviousPage() {
    if (pageNum > 0) --pageNum;
    ApplyPosterRule(true);
}

}  // namespace onboarding
