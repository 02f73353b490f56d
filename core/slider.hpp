#pragma once

// A horizontal screen-space slider: a tap on its track moves the knob there and sets the value,
// 0 at the left end and 1 at the right, and a finger or the mouse held from there drags it along
// until it lets go. While its window is on top, Left and Right move it by one step. Its `name` is
// the operation its change calls, which the headless script's `slide` sets.

#include <functional>
#include <string>

#include "core/math.hpp"
#include "core/object.hpp"

namespace core {

class Slider final : public Behaviour {
  public:
    Slider(std::string name, Vec2 size, std::function<void()> onValueChanged)
        : name(std::move(name)), size(size), onValueChanged(std::move(onValueChanged)) {}
    std::string name;
    Vec2 size;  // the track, in its object's units, centred on the object
    std::function<void()> onValueChanged;
    // The knob, a child moved along the track.
    Ref<GameObject> handle;
    // How many steps Left and Right take from one end to the other.
    int keySteps = 20;

    float value() const { return value_; }
    // Clamps to [0, 1]; calls `onValueChanged` when the value changes.
    void SetValue(float value);
    bool Contains(Vec2 screen) const;
    Vec2 Center() const;

    // A tap on the track, a drag begun on it, Left and Right.
    void Update() override;
    bool dragging() const { return dragging_; }

  private:
    void FollowPointer(Vec2 screen);
    bool OnTopWindow();

    float value_ = 0;
    bool dragging_ = false;
};

}  // namespace core
