#include "platform/web_save.hpp"

#include <emscripten.h>

#include <utility>

// web/library.js: the claim, and how it stands (-1 under way, 0 claimed, 1 another tab, 2 failed).
extern "C" void tumblet_begin_claim(const char* dir, const char* lock);
extern "C" int tumblet_claim_state(const char* dir);

namespace platform {

std::string WebSave::claimed_;
std::function<void()> WebSave::answered_;

void ClaimAnswered() {
    if (WebSave::answered_) WebSave::answered_();
}

void WebSave::OnClaimAnswered(std::function<void()> answered) {
    answered_ = std::move(answered);
}

namespace {

// clang-format off
EM_JS(char*, SaveErrorJs, (), {
    return stringToNewUTF8(Module.tumbletSaveError || 'unknown');
});
EM_JS(int, SettledJs, (), {
    const sync = Module.tumbletSync;
    return sync && (sync.busy || sync.again) ? 0 : 1;
});
// clang-format on

}  // namespace

void WebSave::BeginClaim(const std::string& dir, const std::string& lock) {
    claimed_ = dir;
    tumblet_begin_claim(dir.c_str(), lock.c_str());
}

WebSave::Claim WebSave::Claimed(std::string& error) {
    switch (tumblet_claim_state(claimed_.c_str())) {
        case 0:
            return Claim::kClaimed;
        case 1:
            return Claim::kOtherTab;
        case 2: {
            char* why = SaveErrorJs();
            error = std::string("the browser's storage is not usable: ") + why;
            free(why);
            return Claim::kFailed;
        }
        default:
            return Claim::kWaiting;
    }
}

bool WebSave::Settled() {
    return SettledJs() != 0;
}

void WebSave::FlushIfChanged() {
    // clang-format off
    EM_ASM({
        const sync = Module.tumbletSync;
        if (!sync) return;
        const signature = Module.tumbletSaveSignature();
        if (signature === sync.signature) return;
        sync.signature = signature;
        _tumbletFlushSave();
    });
    // clang-format on
}

}  // namespace platform

// web/library.js tells of the claim's answer here.
extern "C" EMSCRIPTEN_KEEPALIVE void tumbletClaimAnswered() {
    platform::ClaimAnswered();
}

// The copy itself, callable from the page's own handlers too.
extern "C" EMSCRIPTEN_KEEPALIVE void tumbletFlushSave() {
    // clang-format off
    EM_ASM({
        const sync = Module.tumbletSync;
        if (!sync) return;
        if (sync.busy) {
            sync.again = true;
            return;
        }
        sync.busy = true;
        FS.syncfs(false, error => {
            sync.busy = false;
            if (!error) {
                sync.failures = 0;
            } else if (++sync.failures < 3) {
                // A file SQLite removed while the copy ran fails it; the next copy sees the
                // folder as it is now.
                sync.again = true;
            } else {
                console.error('tumblet: error: the save could not be copied to the browser storage: ' + error);
            }
            if (sync.again) {
                sync.again = false;
                _tumbletFlushSave();
            }
        });
    });
    // clang-format on
}
