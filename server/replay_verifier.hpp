#pragma once

// The verifier tumblet-server ships: plays each replay again on the game's own engine, headless.

#include <memory>

#include "server/verifier.hpp"

namespace server {

std::unique_ptr<Verifier> MakeReplayVerifier();

}  // namespace server
