/*
 * Opens a link by passing its address to a JavaScript function whose small status number becomes
 * true, or false with a sentence saying why.
 */
#include "platform/web_browser.hpp"

#include <emscripten.h>

namespace platform {

namespace {

// clang-format off
EM_JS(int, OpenTabJs, (const char* addressPtr), {
    const address = UTF8ToString(addressPtr);
    if (!address.startsWith('https://')) return 1;
    const tab = window.open(address, '_blank');
    if (!tab) return 2;
    // The page opened knows nothing of the game's.
    tab.opener = null;
    return 0;
});
// clang-format on

}  // namespace

// `error` is written only on failure; after a success it still holds what the caller put there.
bool WebPageBrowser::Open(const std::string& address, std::string& error) {
    switch (OpenTabJs(address.c_str())) {
        case 0:
            return true;
        case 1:
            error = "only https:// addresses are opened";
            return false;
        default:
            error = "the browser did not open a new tab (a pop-up blocker?)";
            return false;
    }
}

}  // namespace platform
