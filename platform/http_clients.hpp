#pragma once

// The machine's client for web services: libcurl on the desktop, fetch in the browser.

#include <memory>

#include "core/http.hpp"

namespace platform {

std::unique_ptr<core::HttpClient> MakeHttpClient();

}  // namespace platform
