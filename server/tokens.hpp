#pragma once

// Secrets and names the server makes: random tokens, ids and the hashes tokens are kept as.

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

// `bytes` random bytes from the system's generator, as lowercase hex.
std::string RandomHex(std::size_t bytes);
// SHA-256 as lowercase hex.
std::string Sha256Hex(std::string_view data);

}  // namespace server
