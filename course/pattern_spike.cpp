/*
 * Start launches a sequence that draws a pattern, applies it to the spikes, plays the sound, waits
 * for `interval` and then starts itself again, so the cycle needs no Update. pattern_ carries the
 * last choice into the next round, where NextPattern uses it to rule out a repeat.
 */
#include "course/pattern_spike.hpp"

#include "core/engine.hpp"

namespace course {

namespace {
constexpr bool kPatterns[4][3] = {
    {false, true, true},
    {false, true, false},
    {true, true, false},
    {true, false, true},
};
}  // namespace

int PatternSpike::NextPattern(int r, int previous, bool hard) {
    // A repeat moves on to the next pattern and wraps: 3 after 3 becomes 4, then 0. In hard mode 2
    // after 2 becomes 3, then 0.
    if (r == previous) ++r;
    if (r == 4) r = 0;
    if (hard && r == 3) r = 0;
    return r;
}

bool PatternSpike::Shows(int p, int spike) {
    if (p < 0 || p > 3 || spike < 0 || spike > 2) return false;
    return kPatterns[p][spike];
}

void PatternSpike::Start() {
    StartSequence(ChangePattern());
}

void PatternSpike::Show() {
    const core::Ref<core::GameObject>* spikes[] = {&spike1, &spike2, &spike3};
    for (int i = 0; i < 3; ++i)
        if (*spikes[i]) (*spikes[i])->SetActive(Shows(pattern_, i));
}

core::Sequence PatternSpike::ChangePattern() {
    core::Random& random = engine().random();
    int r = hard ? random.RandomInt(0, 3) : random.RandomInt(0, 4);
    pattern_ = NextPattern(r, pattern_, hard);
    Show();
    if (au) au->Play();
    co_await core::Wait(interval);
    StartSequence(ChangePattern());
}

}  // namespace course
