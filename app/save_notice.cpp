#include "app/save_notice.hpp"

#include "core/mesh.hpp"
#include "core/progress_store.hpp"

namespace app {

namespace {

constexpr core::Vec3 kAt{core::kScreenWidth / 2, 15, 0};
constexpr float kFontSize = 17;
constexpr float kBarWidth = 470, kBarHeight = 26;
constexpr core::Color kBar{0.08f, 0.05f, 0.12f, 0.72f};
constexpr core::Color kText{1, 0.921569f, 0.0156863f, 1};
constexpr core::Color kOutline{0, 0, 0, 1};

}  // namespace

void SaveNotice::Update(float seconds) {
    core::ProgressStore& store = engine_.store();
    if (!store.HasPending()) {
        sinceRetry_ = 0;
        Hide();
        return;
    }
    sinceRetry_ += seconds;
    if (sinceRetry_ >= kRetrySeconds) {
        sinceRetry_ = 0;
        store.RetryPending();
    }
    if (!store.HasPending()) {
        Hide();
    } else {
        Show("Progress can't be saved: " + store.PendingReason());
    }
}

void SaveNotice::Show(const std::string& text) {
    if (!label_) {
        // UI draws in creation order, so the notice goes with its scene and is made again, over
        // the next one, right after the load. The dark bar keeps it readable over anything.
        core::GameObject& bar = engine_.CreateUiRoot("saveNoticeBar");
        bar.SetLocalPosition(kAt);
        bar.Add<core::SpriteRenderer>(
            core::MeshBuilder()
                .RoundedRect(0, 0, kBarWidth, kBarHeight, kBarHeight / 2, kBar)
                .Build());
        core::Label& label =
            engine_.CreateObject("saveNotice", &bar).Add<core::Label>(text, kFontSize, kText);
        label.style.outline = kOutline;
        label_ = &label;
    }
    label_->text = text;
    label_->gameObject().parent()->SetActive(true);
}

void SaveNotice::Hide() {
    if (label_) label_->gameObject().parent()->SetActive(false);
}

}  // namespace app
