#pragma once

// The creature catalogue: three parallel lists indexed by creature index, filled by the scene data.
// The pictures are made when first shown.

#include <string>
#include <vector>

#include "common/made_on_use.hpp"
#include "core/math.hpp"
#include "core/mesh.hpp"

namespace common {

struct CharacterInfo {
    MadeOnUse<core::Image> characterSprites;
    std::vector<std::string> characterNames;
    std::vector<core::Color> characterColors;

    int Count() const { return static_cast<int>(characterSprites.size()); }
};

}  // namespace common
