/*
 * SetLines walks down the checkpoint grounds from one flag's index to just above the other's,
 * switches on each perfect line it finds and gives it a random x. It does nothing until the saved
 * narration value reaches kLinesFromNarration.
 */
#include "course/perfect_line_spawner.hpp"

#include <string>

#include "common/save_keys.hpp"
#include "core/engine.hpp"
#include "core/progress_store.hpp"
#include "course/ground_layout.hpp"
#include "course/ground_spawner.hpp"

namespace course {

namespace {
// Perfect lines appear once the creatures have been fed for the first time.
constexpr int kLinesFromNarration = 4;
constexpr float kLineReach = 1.6f;
}  // namespace

void PerfectLineSpawner::Start() {
    engine().log().Info(std::to_string(engine().store().GetInt(keys::kNarration)));
}

void PerfectLineSpawner::SetLines(int cp1Index, int cp2Index, const core::GameObject&) {
    if (engine().store().GetInt(keys::kNarration) < kLinesFromNarration) return;
    if (!groundSpawner) return;
    const auto& grounds = groundSpawner->checkPointGrounds;
    // With cp1Index 7 and cp2Index 4 this visits 7, 6 and 5; if cp1Index is not the higher one,
    // nothing is placed.
    for (int i = cp1Index; i > cp2Index; --i) {
        // A bad index or an empty entry is skipped, so the remaining grounds still get their
        // lines.
        if (i < 0 || i >= static_cast<int>(grounds.size()) || !grounds[i]) continue;
        core::GameObject* line = PerfectLineOf(*grounds[i]);
        if (!line) continue;
        line->SetActive(true);
        core::Vec3 p = line->position();
        line->SetPosition({engine().random().RandomFloat(-kLineReach, kLineReach), p.y, p.z});
    }
}

}  // namespace course
