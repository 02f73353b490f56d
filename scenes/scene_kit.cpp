/*
 * Builds the small branches of the object tree that scenes are put together from. Child makes an
 * object under a parent, placed in the parent's local units; the larger builders call it, add
 * components and mostly return a reference the caller can go on adjusting. Pictures made from
 * parameters pass through one process-wide table, so building a scene again reuses them. Covers
 * and tap areas are sized in canvas pixels, while limits, spikes and perfect lines use a step's
 * own units.
 */
#include "scenes/scene_kit.hpp"

#include <map>
#include <mutex>

#include "art/art.hpp"
#include "core/animator.hpp"
#include "core/physics.hpp"
#include "course/tags.hpp"

namespace scenes {

using core::Color;
using core::GameObject;
using core::Image;
using core::Vec2;
using core::Vec3;

// `inputs` must hold every value `make` reads: leave one out and two different pictures share a
// key, so the later caller gets the earlier picture. `make` runs with the lock held and must not
// call SharedBy itself, which would lock the same mutex twice.
core::Image SharedBy(const std::string& recipe, const std::vector<float>& inputs,
                     const std::function<core::Image()>& make) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::vector<float>>, core::Image> kept;
    std::lock_guard lock(mutex);
    // A new key gets an empty image here, so the test below covers the first use and also tries
    // again after a `make` that threw.
    core::Image& image = kept[{recipe, inputs}];
    if (!image) image = make();
    return image;
}

GameObject& Child(GameObject& parent, const std::string& name, Vec3 local) {
    GameObject& o = parent.engine().CreateObject(name, &parent);
    o.SetLocalPosition(local);
    return o;
}

core::SpriteRenderer& Sprite(GameObject& parent, const std::string& name, Image image, Vec3 local,
                             Color tint, int order) {
    GameObject& o = Child(parent, name, local);
    return o.Add<core::SpriteRenderer>(std::move(image), tint, order);
}

core::Label& Text(GameObject& parent, const std::string& name, const std::string& text, Vec2 at,
                  float size, Color color, core::TextAlign align, Color outline) {
    GameObject& o = Child(parent, name, {at.x, at.y, 0});
    auto& label = o.Add<core::Label>(text, size, color);
    label.style.align = align;
    label.style.outline = outline;
    return label;
}

// A pill button with an optional icon and caption; its name is the operation it calls.
GameObject& MakeButton(GameObject& parent, const std::string& operation, Vec2 at, Vec2 size,
                       Color fill, Image icon, const std::string& caption,
                       std::function<void()> onClick, bool focusable) {
    GameObject& o = Child(parent, operation, {at.x, at.y, 0});
    o.Add<core::SpriteRenderer>(SharedBy("Button", {size.x, size.y, fill.r, fill.g, fill.b, fill.a},
                                         [&] { return art::Button(size.x, size.y, fill); }));
    // With a caption the icon sits at the left end and the caption is centred in what remains.
    float iconX = caption.empty() ? 0 : -size.x / 2 + size.y * 0.55f;
    // Worked out before the icon is moved away below. On a 220 x 84 button iconX is -63.8, the
    // icon is taken to end at -30.2, and the caption is centred between there and the right edge
    // at 110, giving 39.9.
    float captionX = icon ? (iconX + size.y * 0.4f + size.x / 2) / 2 : 0;
    if (icon) Sprite(o, "icon", std::move(icon), {iconX, -4, 0});
    if (!caption.empty()) {
        auto& label =
            Text(o, operation + "Caption", caption, {captionX, -2}, size.y * 0.36f, kCream);
        label.style.outline = kTextOutline;
    }
    o.Add<core::Button>(core::ButtonDef{
        .name = operation, .size = size, .onClick = std::move(onClick), .focusable = focusable});
    return o;
}

void TapCatcher(GameObject& parent, std::function<void()> onTap) {
    GameObject& o = Child(parent, "tapCatcher", {540, 960, 0});
    o.Add<core::Button>("", Vec2{1080, 1920}, std::move(onTap));
}

Image FullScreen(Color color) {
    return SharedBy("FullScreen", {color.r, color.g, color.b, color.a},
                    [&] { return core::MeshBuilder().Rect(0, 0, 1080, 1920, color).Build(); });
}

// Only the tint's alpha moves, from 0 to 1: with `seconds` at 2, half a second in gives 0.25.
// `seconds` must be above zero, since it divides the time.
GameObject& FadeCover(GameObject& ui, const std::string& name, float seconds) {
    GameObject& fade = Child(ui, name, {540, 960, 0});
    auto& cover = fade.Add<core::SpriteRenderer>(FullScreen(kNight));
    core::Ref<core::SpriteRenderer> coverRef(cover);
    auto& fadeIn = fade.Add<core::Animator>();
    fadeIn.decoration = true;  // a tint
    fadeIn.states["FadeIn"] = {seconds, false, [coverRef, seconds](GameObject&, float t) {
                                   if (coverRef)
                                       coverRef->color = {1, 1, 1, core::Clamp01(t / seconds)};
                               }};
    fadeIn.defaultState = "FadeIn";
    fadeIn.playOnEnable = true;
    fade.SetActive(false);
    return fade;
}

// Step limits the creature turns at, or hill edges it falls from.
void Limits(GameObject& piece, const CoursePictures& pics, float halfWidth, bool hillEdges) {
    const char* left = hillEdges ? tags::kOffHillLeft : tags::kLeftBoundary;
    const char* right = hillEdges ? tags::kOffHillRight : tags::kRightBoundary;
    const Image& post = hillEdges ? pics.hillEdge : pics.stepEdge;
    for (int side : {-1, 1}) {
        // The box is 0.24 wide, so moving its centre out by 0.12 puts its inner face exactly at
        // halfWidth: for 2 it spans 2 to 2.24.
        GameObject& limit = Child(piece, side < 0 ? "leftLimit" : "rightLimit",
                                  {side * (halfWidth + 0.12f), kWalkHeight, 0});
        limit.tag = side < 0 ? left : right;
        core::Collider::Box(limit, {.size = {0.24f, 0.8f}, .layers = kCoursePiece});
        // Its post is only drawn: nothing reads it, so an engine never drawn makes none.
        if (piece.engine().drawn())
            Sprite(limit, "post", post, {0, kSurface - kWalkHeight, -0.01f}, core::colors::White,
                   1);
    }
}

// A spike standing on the step at x, deadly to touch.
GameObject& SpikeAt(GameObject& parent, const std::string& name, float x, SpikeSize size,
                    const Image& picture) {
    GameObject& spike = Child(parent, name, {x, kSurface, -0.02f});
    spike.tag = tags::kDie;
    spike.Add<core::SpriteRenderer>(picture, core::colors::White, 2);
    // The hit box has 80% of the spike's width and height and is raised by half its own height, so
    // it still starts at the surface. A spike 1 tall is deadly from 0 to 0.8, not at its tip.
    core::Collider::Box(spike, {.size = {size.width * 0.8f, size.height * 0.8f},
                                .offset = {0, size.height * 0.4f},
                                .layers = kCoursePiece});
    return spike;
}

// The perfect line: the object, then a holder, then the line's picture (child 0 of its child 0).
GameObject& PerfectLine(GameObject& parent, const CoursePictures& pics, int index) {
    GameObject& line = Child(parent, "perfectLine" + std::to_string(index), {0, 0.3f, -0.03f});
    // Add nothing to the line ahead of the holder, or to the holder ahead of the picture: the
    // child order is part of the contract.
    GameObject& holder = Child(line, "holder");
    Sprite(holder, "line", pics.perfectLine, {}, kPerfectLineRest, 3);
    line.SetActive(false);
    return line;
}

}  // namespace scenes
