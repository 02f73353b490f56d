#pragma once

// The credits window's pages, side by side: the page parent slides to the current page, and
// the posters show only once their page is near (two on page 0, three on page 1, all four from
// page 2 on).

#include <vector>

#include "core/object.hpp"

namespace onboarding {

class CreditsPageManager : public core::Behaviour {
  public:
    int pageNum = 0;                                   // counted from 0
    std::vector<float> pageXPos;                       // the page parent's local x for each page
    std::vector<core::Ref<core::GameObject>> posters;  // four
    core::Ref<core::GameObject> pageParent;

    // How many of the posters, from the first, show on `page`.
    static int PostersShown(int page);

    // Hides the posters the first page keeps back.
    void Start() override;
    // Slides the page parent toward the current page.
    void Update() override;

    // ---- buttons (silent) ----
    void NextPage();
    void PreviousPage();

  private:
    void ApplyPosterRule(bool showFirst);
};

}  // namespace onboarding
