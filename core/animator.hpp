#pragma once

// Named animation states that drive procedural motion of an object and its children.

#include <functional>
#include <map>
#include <string>

#include "core/object.hpp"

namespace core {

class Animator final : public Behaviour {
  public:
    struct State {
        float length = 1;  // seconds at speed 1
        bool loop = true;
        // Poses the object at `time` seconds into the state (wrapped for looping states).
        std::function<void(GameObject& object, float time)> apply;
    };

    std::map<std::string, State> states;
    // The state entered when the "Movement" parameter takes a value.
    std::map<int, std::string> movementStates;
    std::string defaultState;
    // Plays the default state from its start each time the animator is switched on (effects).
    bool playOnEnable = false;
    float speed = 1;
    // Its states pose only what is drawn: no collider, behaviour or randomness reads anything
    // they set. An engine that is never drawn (a replay checked headless) keeps the state and
    // its time but poses nothing.
    bool decoration = false;

    // Plays a state from its start (layer 0, time 0).
    void Play(const std::string& state);
    void SetInteger(const std::string& parameter, int value);
    int GetInteger(const std::string& parameter) const;
    const std::string& currentState() const { return current_; }
    float stateTime() const { return time_; }

    void OnEnable() override;
    void Update() override;

  private:
    void Apply();
    std::string current_;
    float time_ = 0;
    std::map<std::string, int> integers_;
};

}  // namespace core
