#include "core/slider.hpp"

#include <cmath>

#include "core/engine.hpp"

namespace core {

void Slider::SetValue(float value) {
    float v = Clamp01(value);
    if (handle) {
        Vec3 p = handle->localPosition();
        handle->SetLocalPosition({(v - 0.5f) * size.x, p.y, p.z});
    }
    if (v == value_) return;
    value_ = v;
    if (onValueChanged) onValueChanged();
}

Vec2 Slider::Center() const {
    Vec3 p = gameObject().position();
    return {p.x, p.y};
}

bool Slider::Contains(Vec2 screen) const {
    return ScreenBoxContains(gameObject(), size, screen);
}

void Slider::Update() {
    const Input& in = engine().input();
    if (!in.tapBegan || !Contains(in.tapPosition)) return;
    float width = std::abs(size.x * gameObject().lossyScale().x);
    if (width <= 0) return;
    SetValue((in.tapPosition.x - (Center().x - width / 2)) / width);
}

}  // namespace core
