#pragma once

// One line at a time to standard error. Never given a token, a header or a body.

#include <string_view>

namespace server {

void Log(std::string_view line);

}  // namespace server
