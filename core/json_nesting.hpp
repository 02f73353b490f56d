#pragma once

// A look at JSON text before it meets a parser: nlohmann's recurses once per level, so a file
// of a million brackets must be turned away unread.

#include <string_view>

namespace core {

// Whether arrays and objects nest at most `limit` deep anywhere outside strings.
bool JsonNestingWithin(std::string_view text, int limit);

}  // namespace core
