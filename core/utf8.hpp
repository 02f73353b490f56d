#pragma once

#include <string>
#include <string_view>

namespace core {

// `text` with every byte that is not part of well-formed UTF-8 replaced by U+FFFD, so saved
// text edited by hand or written by a faulty build can always be shown and printed as JSON.
std::string ValidUtf8(std::string_view text);

}  // namespace core
