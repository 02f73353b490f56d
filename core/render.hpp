#pragma once

// What the player sees: sprites, labels, buttons and the camera.

#include <functional>
#include <string>

#include "core/math.hpp"
#include "core/mesh.hpp"
#include "core/object.hpp"
#include "core/platform.hpp"

namespace core {

namespace internal {
struct SpriteSlot;
}  // namespace internal

// A picture drawn at its object's transform, tinted by `color`. World sprites are drawn far to
// near by z (the camera looks toward +z), then by `sortingOrder`; UI in the UI stack's order
// (core/ui_stack.hpp).
class SpriteRenderer final : public Component {
  public:
    explicit SpriteRenderer(Image image = nullptr, Color color = colors::White,
                            int sortingOrder = 0)
        : image(std::move(image)), color(color), sortingOrder(sortingOrder) {}
    Image image;
    Color color;
    int sortingOrder;
    // A backdrop sprite (the sky, far hills riding with the camera) is drawn behind every
    // other world sprite whatever its z: the course climbs in z as it climbs in height.
    bool backdrop = false;

  protected:
    void OnLiveChanged(bool live) override;

  private:
    friend class RenderIndex;
    internal::SpriteSlot* slot_ = nullptr;  // where the render index files it while live
};

// A line of text. On a UI object the position is in screen pixels; on a world object it follows
// the camera.
class Label final : public Component {
  public:
    explicit Label(std::string text = "", float fontSize = 32, Color color = colors::White)
        : text(std::move(text)) {
        style.fontSize = fontSize;
        style.color = color;
    }
    std::string text;
    TextStyle style;

  protected:
    void OnLiveChanged(bool live) override;
};

// A screen-space control bound to one operation. Its `name` is the operation's name, which the
// headless script presses and the dump lists. On a world object it is a place the keyboard focus
// can reach (a coin, a creature; `size` in world units): pressed, it is a tap on that spot of
// the screen, which the world's own hit test answers, and a click never presses it.
struct ButtonDef {
    std::string name{};
    Vec2 size{};  // pixels, centred on the object; world units on a world object
    std::function<void()> onClick{};
    // False for a control the pointer alone is meant for (the on-screen Pause, which the keys
    // reach as Escape): the keyboard focus passes it by.
    bool focusable = true;
};

class Button final : public Component {
  public:
    using Def = ButtonDef;

    explicit Button(ButtonDef def)
        : onClick(std::move(def.onClick)),
          name_(std::move(def.name)),
          size_(def.size),
          focusable_(def.focusable) {}
    Button(std::string name, Vec2 size, std::function<void()> onClick)
        : Button(ButtonDef{std::move(name), size, std::move(onClick)}) {}
    const std::string& name() const { return name_; }
    // Only while the button is not shown yet: a clone's control takes its entry's name
    // ("SelectCharacter3") as it is dressed.
    void Rename(std::string name);
    Vec2 size() const { return size_; }
    bool focusable() const { return focusable_; }
    // What a press does and whether it can be pressed may change while the button lives.
    std::function<void()> onClick;
    bool interactable = true;

    bool Contains(Vec2 screen) const;
    Vec2 Center() const;      // screen pixels
    Vec2 ScreenSize() const;  // screen pixels

  protected:
    void OnLiveChanged(bool live) override;

  private:
    std::string name_;
    const Vec2 size_;
    const bool focusable_;
};

// An orthographic camera at its object's x and y; `orthographicSize` is half the view height.
class Camera final : public Component {
  public:
    explicit Camera(float orthographicSize = 5, Color background = {0.6f, 0.8f, 1.0f, 1})
        : orthographicSize(orthographicSize), background(background) {}
    float orthographicSize;
    Color background;

    float PixelsPerUnit() const { return kScreenHeight / (2 * orthographicSize); }

  protected:
    void OnLiveChanged(bool live) override;
};

}  // namespace core
