#pragma once

// The small builders and layout constants every scene-data file shares.

#include <functional>
#include <string>

#include "core/engine.hpp"
#include "core/render.hpp"
#include "core/ui_window.hpp"
#include "scenes/game_data.hpp"

namespace scenes {

// ---- the look ----

inline constexpr core::Color kInk{0.16f, 0.13f, 0.2f, 1};
inline constexpr core::Color kCream{1, 0.98f, 0.93f, 1};
inline constexpr core::Color kPanel{0.99f, 0.96f, 0.88f, 1};
inline constexpr core::Color kGreen{0.36f, 0.75f, 0.36f, 1};
inline constexpr core::Color kBlue{0.3f, 0.62f, 0.93f, 1};
inline constexpr core::Color kOrange{0.98f, 0.63f, 0.22f, 1};
inline constexpr core::Color kRose{0.93f, 0.42f, 0.45f, 1};
inline constexpr core::Color kShade{0, 0, 0, 0.38f};
inline constexpr core::Color kOutline{0.12f, 0.1f, 0.16f, 0.85f};

// Where things stand on a step, in the step's own units. The step's top surface is at y = 1,
// so a creature 1.43 above the step's origin stands on it.
inline constexpr float kSurface = 1.0f;
inline constexpr float kWalkHeight = 1.43f;
inline constexpr float kStepThickness = 0.75f;  // vertical scale of the step pictures

// The UI is laid out on a 1080 x 1920 canvas shown at half size on the logical screen.
inline constexpr float kCanvasScale = 0.5f;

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
// caption label is named after it ("RestartCaption").
core::GameObject& MakeButton(core::GameObject& parent, const std::string& operation, core::Vec2 at,
                             core::Vec2 size, core::Color fill, core::Image icon,
                             const std::string& caption, std::function<void()> onClick);
// A 1080 x 1920 rectangle for the canvas: shades and fades.
core::Image FullScreen(core::Color color);

// Step limits the creature turns at ("LeftBoundary"/"RightBoundary"), or hill edges it falls
// from ("OffHillLeft"/"OffHillRight"), at the walking height of a step.
void Limits(core::GameObject& piece, const CoursePictures& pics, float halfWidth, bool hillEdges);
// A spike standing on the step at x, tagged "Die".
core::GameObject& SpikeAt(core::GameObject& parent, const std::string& name, float x,
                          SpikeSize size, const core::Image& picture);
// The perfect line: the object, then a holder, then the line's picture (child 0 of its child 0).
core::GameObject& PerfectLine(core::GameObject& parent, const CoursePictures& pics, int index);

}  // namespace scenes
