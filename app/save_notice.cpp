#include "app/save_notice.hpp"

#include "core/progress_store.hpp"

namespace app {

namespace {

constexpr core::Vec3 kAt{core::kScreenWidth / 2, 14, 0};
constexpr float kFontSize = 17;
constexpr core::Color kText{1, 0.921569f, 0.0156863f, 1};
constexpr core::Color kOutline{0, 0, 0, 1};

}  // namespace

void SaveNotice::Update(float seconds) {
    core::ProgressStore& store = engine_.store();
    if (store.PendingKeys().empty()) {
        sinceRetry_ = 0;
        Hide();
        return;
    }
    sinceRetry_ += seconds;
    if (sinceRetry_ >= kRetrySeconds) {
        sinceRetry_ = 0;
        store.RetryPending();
    }
    if (store.PendingKeys().empty()) {
        Hide();
    } else {
        Show("Progress can't be saved: " + store.PendingReason());
    }
}

void SaveNotice::Show(const std::string& text) {
    if (!label_) {
        core::GameObject& root = engine_.CreateUiRoot("saveNotice");
        engine_.KeepAcrossScenes(root);
        root.SetLocalPosition(kAt);
        core::Label& label = root.Add<core::Label>(text, kFontSize, kText);
        label.style.outline = kOutline;
        label_ = &label;
    }
    label_->text = text;
    label_->gameObject().SetActive(true);
}

void SaveNotice::Hide() {
    if (label_) label_->gameObject().SetActive(false);
}

}  // namespace app
