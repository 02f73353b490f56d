#pragma once

// A horizontal screen-space slider: a tap on its track moves the knob there and sets the value,
// 0 at the left end and 1 at the right. Its `name` is the operation its change calls, which the
// headless script's `slide` sets.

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

    float value() const { return value_; }
    // Clamps to [0, 1]; calls `onValueChanged` when the value changes.
    void SetValue(float value);
    bool Contains(Vec2 screen) const;
    Vec2 Center() const;

    // A tap on the track.
    void Update() override;

  private:
    float value_ = 0;
};

}  // namespace core
