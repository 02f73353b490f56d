#include "core/slider.hpp"

#include <cmath>

#include "core/engine.hpp"
#include "core/ui_focus.hpp"
#include "core/ui_window.hpp"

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

void Slider::FollowPointer(Vec2 screen) {
    float width = std::abs(size.x * gameObject().lossyScale().x);
    if (width <= 0) return;
    SetValue((screen.x - (Center().x - width / 2)) / width);
}

// The keys belong to the window on top: a slider under another window leaves them alone.
bool Slider::OnTopWindow() {
    UiWindow* top = engine().focus().TopWindow();
    if (top == nullptr) return true;
    for (const GameObject* o = &gameObject(); o != nullptr; o = o->parent())
        if (o == &top->gameObject()) return true;
    return false;
}

void Slider::Update() {
    const Input& in = engine().input();
    if (in.tapBegan && Contains(in.tapPosition)) {
        FollowPointer(in.tapPosition);
        dragging_ = true;
    } else if (dragging_ && in.pointerDown) {
        // Anywhere the finger goes: the knob stays at the nearest end of the track.
        FollowPointer(in.pointerPosition);
    }
    if (!in.pointerDown) dragging_ = false;
    if (keySteps <= 0) return;
    for (UiKey key : in.keys) {
        if (key != UiKey::Left && key != UiKey::Right) continue;
        if (!OnTopWindow()) return;
        // From the step nearest the knob, so a value set by a tap lands back on the steps.
        float step = std::round(value_ * static_cast<float>(keySteps));
        step += key == UiKey::Right ? 1.0f : -1.0f;
        SetValue(step / static_cast<float>(keySteps));
    }
}

}  // namespace core
