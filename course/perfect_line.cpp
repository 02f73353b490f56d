#include "course/perfect_line.hpp"

#include "core/engine.hpp"
#include "course/tags.hpp"
#include "run/manager_game.hpp"
#include "run/player_controller.hpp"

namespace course {

namespace {
constexpr double kEffectSeconds = 0.7;
}  // namespace

void PerfectLine::OnTriggerEnter(core::GameObject& other) {
    if (other.tag != tags::kPlayer) return;
    if (line) line->color = lightBlue;
    if (player && player->gameMan)
        player->gameMan->increasePerfectJump();
    else
        engine().log().Warning("A perfect line has no player to count for");
    if (perfectAnim && !perfectAnim->enabled()) {
        perfectAnim->SetEnabled(true);
        StartSequence(DelayDisableAnim());
    }
}

core::Sequence PerfectLine::DelayDisableAnim() {
    co_await core::Wait(kEffectSeconds);
    if (perfectAnim) perfectAnim->SetEnabled(false);
}

// Hiding the line ends the sequence that would switch the effect off; without this the effect
// would stay on, frozen, and never flash again when the line is placed once more.
void PerfectLine::OnDisable() {
    if (!perfectAnim || !perfectAnim->enabled()) return;
    if (!perfectAnim->defaultState.empty()) perfectAnim->Play(perfectAnim->defaultState);
    perfectAnim->SetEnabled(false);
}

}  // namespace course
