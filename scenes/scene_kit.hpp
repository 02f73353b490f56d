#pragma once

// The small builders and layout constants every scene-data file shares.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "art/palette.hpp"
#include "core/engine.hpp"
#include "core/physics.hpp"
#include "core/render.hpp"
#include "core/ui_window.hpp"
#include "course/ground_layout.hpp"
#include "scenes/game_data.hpp"

namespace scenes {

// The builders paint with the palette's names as the pictures do.
using namespace art::palette;

// Where things stand on a step, in the step's own units: the top surface, and the height the
// creature walks at (the course's behaviours read it too).
inline constexpr float kSurface = 1.0f;
using course::kWalkHeight;
inline constexpr float kStepThickness = 0.75f;  // vertical scale of the step pictures

// The UI is laid out on a 1080 x 1920 canvas shown at half size on the logical screen.
inline constexpr float kCanvasScale = 0.5f;

// ---- shared pictures ----

// A picture made from constants alone (`make` captures nothing): made on its first use and
// shared by every scene built after it. A run's scene is built again for every run (and for
// every replay a server checks), and a picture never changes once made.
template <class Make>
const core::Image& Shared(Make make) {
    static_assert(std::is_empty_v<Make>, "a shared picture is made from constants alone");
    static const core::Image image = make();
    return image;
}
// The same for a picture a builder makes from its inputs: kept by the recipe's name and every
// input `make` reads.
core::Image SharedBy(const std::string& recipe, const std::vector<float>& inputs,
                     const std::function<core::Image()>& make);

// Which colliders of a run meet. Only pairs that something acts on meet, since each pair that
// does costs a test on every step either of them moves: the player's controller acts on all it
// touches (layer 1 and meeting every layer, as a collider is by default), the course's pieces
// and the encounters act only on the player, and the clean-up area only on the steps' footprints
// and the player. So two pieces of the course never meet.
inline constexpr std::uint16_t kPlayerLayer = 1;
inline constexpr std::uint16_t kCourseLayer = 2;
inline constexpr std::uint16_t kStepLayer = 4;
inline constexpr std::uint16_t kCleanUpLayer = 8;
inline constexpr core::ColliderLayers kCoursePiece{.layer = kCourseLayer, .meets = kPlayerLayer};
inline constexpr core::ColliderLayers kStepFootprint{.layer = kStepLayer, .meets = kCleanUpLayer};
inline constexpr core::ColliderLayers kCleanUp{.layer = kCleanUpLayer,
                                               .meets = kStepLayer | kPlayerLayer};

// ---- builders ----

core::GameObject& Child(core::GameObject& parent, const std::string& name, core::Vec3 local = {});
core::SpriteRenderer& Sprite(core::GameObject& parent, const std::string& name, core::Image image,
                             core::Vec3 local = {}, core::Color tint = core::colors::White,
                             int order = 0);
core::Label& Text(core::GameObject& parent, const std::string& name, const std::string& text,
                  core::Vec2 at, float size, core::Color color = kInk,
                  core::TextAlign align = core::TextAlign::Center,
                  core::Color outline = {0, 0, 0, 0});
// A pill button with an optional icon and caption; its name is the operation it calls, and its
// caption label is named after it ("RestartCaption"). Not `focusable`: the keyboard focus
// passes it by (a control the keys reach some other way).
core::GameObject& MakeButton(core::GameObject& parent, const std::string& operation, core::Vec2 at,
                             core::Vec2 size, core::Color fill, core::Image icon,
                             const std::string& caption, std::function<void()> onClick,
                             bool focusable = true);
// Catches every tap on a full-screen window so nothing underneath is pressed. Unnamed, so it is
// no control of its own (the dump lists only the controls above it); a tap on it (Space, Enter
// and a pad's A tap the centre) does `onTap`.
void TapCatcher(
    core::GameObject& parent, std::function<void()> onTap = [] {});
// A 1080 x 1920 rectangle for the canvas: shades and fades.
core::Image FullScreen(core::Color color);
// A switched-off cover of the whole screen that fades in over `seconds` when switched on.
core::GameObject& FadeCover(core::GameObject& ui, const std::string& name, float seconds);

// Step limits the creature turns at ("LeftBoundary"/"RightBoundary"), or hill edges it falls
// from ("OffHillLeft"/"OffHillRight"), at the walking height of a step.
void Limits(core::GameObject& piece, const CoursePictures& pics, float halfWidth, bool hillEdges);
// A spike standing on the step at x, tagged "Die".
core::GameObject& SpikeAt(core::GameObject& parent, const std::string& name, float x,
                          SpikeSize size, const core::Image& picture);
// The perfect line: the object, then a holder, then the line's picture (child 0 of its child 0).
core::GameObject& PerfectLine(core::GameObject& parent, const CoursePictures& pics, int index);

}  // namespace scenes
