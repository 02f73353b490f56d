/*
 * Checks a link's address on a tap and hands it to the browser. A refused address, a missing
 * browser and a failed opening each end in a warning.
 */
#include "onboarding/click_to_web.hpp"

#include <cstring>

#include "core/engine.hpp"

namespace onboarding {

namespace {

constexpr const char* kScheme = "https://";

bool UrlCharacter(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the string's terminating zero, so a zero character has to be ruled out
    // first.
    return c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

}  // namespace

bool ClickToWeb::AcceptableAddress(const std::string& address) {
    const size_t schemeLength = std::strlen(kScheme);
    // The match is exact: a shorter address or an upper-case scheme fails.
    if (address.compare(0, schemeLength, kScheme) != 0) return false;
    for (char c : address)
        if (!UrlCharacter(c)) return false;
    // Without a path, query or fragment this is npos, and the length below then runs past the end,
    // so substr takes the whole rest.
    size_t hostEnd = address.find_first_of("/?#", schemeLength);
    std::string authority = address.substr(schemeLength, hostEnd - schemeLength);
    // "https://ours.example@elsewhere.example/" goes elsewhere.
    return !authority.empty() && authority.find('@') == std::string::npos &&
           authority.front() != ':' && authority.front() != '.';
}

void ClickToWeb::OnTap() {
    if (!AcceptableAddress(webHTML)) {
        engine().log().Warning("The link is not a plain https:// address; it is not opened.");
        return;
    }
    if (!browser) {
        engine().log().Warning("No web browser to open the link with.");
        return;
    }
    std::string error;
    if (browser->Open(webHTML, error))
        engine().log().Info("Opened " + webHTML + " in the web browser.");
    else
        engine().log().Warning("The web browser could not open the link: " + error);
}

}  // namespace onboarding
