#include "replay/run_probe.hpp"

#include <cstring>

#include "run/manager_game.hpp"
#include "run/player_controller.hpp"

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
    // Where the creature is, bit for bit, and the score: a frame's difference anywhere shows.
    float at[2] = {0, 0};
    if (run::PlayerController* p = m->player.get()) {
        const core::Vec3 position = p->gameObject().position();
        at[0] = position.x;
        at[1] = position.y;
    }
    std::uint32_t words[3] = {0, 0, static_cast<std::uint32_t>(m->score)};
    std::memcpy(words, at, sizeof at);
    for (std::uint32_t w : words) result_.trace = (result_.trace ^ w) * 0x100000001b3ull;
    auto shown = [](const core::Ref<core::GameObject>& o) { return o && o->activeInHierarchy(); };
    return !shown(m->gameOverScene) && !shown(m->caughtWindow);
}

}  // namespace replay
