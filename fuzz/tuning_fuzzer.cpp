// The tuning file: the input is written as the data file and loaded as the game loads it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/scratch_dir.hpp"
#include "scenes/tuning.hpp"

namespace {

bool Finite(float v) {
    return std::isfinite(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzing::ScratchDir scratch;
    const std::string path = scratch / "tuning.json";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    scenes::Tuning tuning;
    std::string error;
    if (!scenes::LoadTuning(path, tuning, error)) {
        // A refusal always says what is wrong, naming the file.
        if (error.find(path) == std::string::npos) abort();
        return 0;
    }
    // Whatever passes the checks is a number the game can move by and divide with.
    for (float v : {tuning.moveSpeed, tuning.jumpSpeed, tuning.distanceToNextSpawn,
                    tuning.delayStart, tuning.stepHalfWidth, tuning.orthographicSize,
                    tuning.disablerBelowView, tuning.smallSpike.width, tuning.largeSpike.height,
                    tuning.course.patternInterval, tuning.course.crazyInterval})
        if (!Finite(v)) abort();
    if (tuning.creatures.empty()) abort();
    return 0;
}
