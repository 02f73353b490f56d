#include "home/eye_blink.hpp"

#include "core/engine.hpp"

namespace home {

void EyeBlink::Start() {
    StartSequence(EyeAnim());
}

core::Sequence EyeBlink::EyeAnim() {
    core::Random& random = engine().random();
    co_await core::Wait(static_cast<float>(random.RandomInt(2, 6)));
    if (random.RandomInt(0, 5) == 0) {
        if (eyeAnimator) eyeAnimator->Play("LookAround");
        co_await core::Wait(4);
    } else if (eyeAnimator) {
        eyeAnimator->Play(random.RandomInt(0, 3) == 0 ? "BlinkTwice" : "Eye");
    } else {
        random.RandomInt(0, 3);  // the same draws with or without eyes, so a seed replays
    }
    StartSequence(EyeAnim());
}

}  // namespace home
