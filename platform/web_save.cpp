#include "platform/web_save.hpp"

#include <emscripten.h>

namespace platform {

namespace {

// The tab that holds the Web Lock owns the save until it closes; another tab is told at once
// (ifAvailable) instead of queueing behind it. Browsers without Web Locks have one tab's
// worth of safety less, and still play. The answer lands in Module.tumbletClaim: 0 claimed,
// 1 another tab, 2 failed.
// clang-format off
EM_JS(void, BeginClaimJs, (const char* dirPtr, const char* lockPtr), {
    const dir = UTF8ToString(dirPtr);
    const lockName = UTF8ToString(lockPtr);
    Module.tumbletClaim = -1;
    (async () => {
        if (navigator.locks) {
            const got = await new Promise(resolve => {
                navigator.locks.request(lockName, { ifAvailable: true }, lock => {
                    resolve(lock !== null);
                    // Held for the life of the page.
                    return lock ? new Promise(() => {}) : undefined;
                });
            });
            if (!got) return 1;
        }
        try {
            FS.mkdirTree(dir);
            FS.mount(IDBFS, {}, dir);
        } catch (e) {
            Module.tumbletSaveError = String(e);
            return 2;
        }
        const error = await new Promise(resolve => FS.syncfs(true, resolve));
        if (error) {
            Module.tumbletSaveError = String(error);
            return 2;
        }
        // Each file's name, size and time: what changes with every write SQLite makes.
        Module.tumbletSaveSignature = () => FS.readdir(dir).filter(name => name !== '.' && name !== '..')
            .map(name => {
                const stat = FS.stat(dir + '/' + name);
                return name + ':' + stat.size + ':' + stat.mtime.getTime();
            }).join('/');
        Module.tumbletSync = { busy: false, again: false, failures: 0 };
        Module.tumbletSync.signature = Module.tumbletSaveSignature();
        // A tab being closed gets one last copy on its way out.
        addEventListener('pagehide', () => _tumbletFlushSave());
        return 0;
    })().then(result => { Module.tumbletClaim = result; }, e => {
        Module.tumbletSaveError = String(e);
        Module.tumbletClaim = 2;
    });
});

EM_JS(int, ClaimStateJs, (), {
    return Module.tumbletClaim;
});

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
    BeginClaimJs(dir.c_str(), lock.c_str());
}

WebSave::Claim WebSave::Claimed(std::string& error) {
    switch (ClaimStateJs()) {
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
