/*
 * Runs one named state at a time: the frame clock advances its time, and the state's function
 * poses the object from it. An integer parameter can switch states.
 */
#include "core/animator.hpp"

#include <cmath>

#include "core/engine.hpp"

namespace core {

void Animator::Play(const std::string& state) {
    current_ = state;
    time_ = 0;
    Apply();
}

void Animator::SetInteger(const std::string& parameter, int value) {
    auto [it, inserted] = integers_.try_emplace(parameter, value);
    // Setting the same value again leaves the running state alone, while a first value of 0 still
    // counts as a change.
    if (!inserted && it->second == value) return;
    it->second = value;
    if (parameter != "Movement") return;
    if (auto state = movementStates.find(value); state != movementStates.end()) Play(state->second);
}

int Animator::GetInteger(const std::string& parameter) const {
    auto it = integers_.find(parameter);
    return it == integers_.end() ? 0 : it->second;
}

void Animator::OnEnable() {
    if ((current_.empty() || playOnEnable) && !defaultState.empty()) Play(defaultState);
}

void Animator::Update() {
    if (current_.empty()) return;
    time_ += engine().clock().deltaTime * speed;
    Apply();
}

void Animator::Apply() {
    if (decoration && !engine().drawn()) return;
    auto it = states.find(current_);
    if (it == states.end() || !it->second.apply) return;
    const State& s = it->second;
    // At length 2, time 5 wraps to 1 when looping and otherwise holds at 2.
    float t = time_;
    if (s.loop && s.length > 0)
        t = std::fmod(t, s.length);
    else if (t > s.length)
        t = s.length;
    s.apply(gameObject(), t);
}

}  // namespace core
