// The replay reader and the verifier: the input is a replay file. Whatever it holds is read as
// a replay or refused with a reason; a replay read writes back to the same replay; and played
// (as this build's), it comes to a verdict, never a fault or a hang.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "replay/replay.hpp"

namespace {

bool Same(const replay::Replay& a, const replay::Replay& b) {
    return a.version == b.version && a.build == b.build && a.seed == b.seed && a.start == b.start &&
           a.inputs == b.inputs && a.result == b.result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    replay::Replay r;
    std::string error;
    if (!replay::Parse(text, r, error)) {
        if (error.empty()) abort();
        return 0;
    }
    replay::Replay again;
    if (!replay::Parse(replay::Write(r), again, error) || !Same(r, again)) abort();

    static std::string loadError;
    static const scenes::GameData* game = replay::SharedGameData(loadError);
    if (!game) abort();
    r.build = "fuzz";
    // Short enough that every corpus file plays in a second or two under the sanitizers.
    const replay::VerifyLimits limits{3000, 20};
    const replay::Verdict v = replay::Verify(replay::Write(r), limits, *game, "fuzz");
    if (v.outcome != replay::Outcome::kVerified && v.reason.empty()) abort();
    return 0;
}
