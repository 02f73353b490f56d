#pragma once

// The creature catalogue: three parallel lists indexed by creature index, filled by the scene data.

#include <string>
#include <vector>

#include "core/math.hpp"
#include "core/mesh.hpp"

namespace common {

struct CharacterInfo {
    std::vector<core::Image> characterSprites;
    std::vector<std::string> characterNames;
    std::vector<core::Color> characterColors;

    int Count() const { return static_cast<int>(characterSprites.size()); }
};

}  // namespace common
