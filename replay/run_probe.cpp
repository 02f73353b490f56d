#include "replay/run_probe.hpp"

#include "run/manager_game.hpp"

namespace replay {

bool RunProbe::AfterFrame(core::Engine& engine, std::int64_t played) {
    if (!found_) {
        found_ = true;
        manager_ = engine.FindFirst<run::ManagerGame>();
    }
    result_.frames = played;
    run::ManagerGame* m = manager_.get();
    // Left before its end (the pause panel's way home): it came to what it had.
    if (!m) return false;
    result_.score = m->score;
    result_.coins = m->coinCount;
    result_.stars = m->caughtStar ? 1 : 0;
    result_.caught = m->rareCharacterCaught ? m->rareCharacterIndex() : -1;
    result_.revived = m->revived();
    auto shown = [](const core::Ref<core::GameObject>& o) { return o && o->activeInHierarchy(); };
    return !shown(m->gameOverScene) && !shown(m->caughtWindow);
}

}  // namespace replay
