#pragma once

// The home garden's pictures: the levels and ladders, the turtles, the food, and the garden's
// interface pieces. Same units and pivots as art.hpp.

#include "core/math.hpp"
#include "core/mesh.hpp"

namespace art {

// ---- the garden (world units) ----

// A grassy earth ledge `width` wide, pivot at the middle of its walking surface.
core::Image GardenLedge(float width);
// The garden's floor: the lowest level, wide and deep, pivot at the middle of its surface.
core::Image GardenFloor();
// A wooden ladder `height` tall, pivot at its bottom centre.
core::Image Ladder(float height);
// A round bush for the edges of the ledges, ~0.5 tall, pivot bottom centre.
core::Image GardenBush();
// A turtle facing left, ~0.6 wide, pivot at the middle of its shell (its feet 0.195 below).
core::Image Turtle(core::Color shell, core::Color skin);
// One piece of food, ~0.16 across, pivot at its centre.
core::Image Food();
// The top of the sky above the garden: the band `height` above its pivot deepens to the sky's
// top blue; the camera's clear colour fills the rest.
core::Image GardenSky(float height);
// Soft hills behind the garden, 12 wide, pivot at the bottom centre; fewer and flatter than the
// run's, since the ledges hide most of them.
core::Image GardenHills();
// A garden creature's leg: the run's leg drawn with fewer triangles, since twenty pairs walk at
// once; white for tinting, pivot at its top.
core::Image GardenLeg();
// A coin light enough to hang on every creature of a full garden, ~0.34 across, pivot centre.
core::Image GardenCoin();
// The ring a creature glows with when it reaches a new level, ~1.0 across.
core::Image LevelUpGlow();

// ---- interface (pixels) ----

// A speech card w x h with a tail at its lower left.
core::Image SpeechBubble(float w, float h);
// A bar of w x h whose pivot is its left end, so scaling x fills it from the left.
core::Image BarFill(float w, float h, core::Color color);
// The slider's round knob, px across.
core::Image SliderKnob(float px);
// A white bowl with a heap of food, for tinting; px x px.
core::Image IconFeed(float px);
// A white clock face, for the countdown; px x px.
core::Image IconClock(float px);
// The title card's big lettering plate and sparkles, w x h.
core::Image SplashCard(float w, float h);

}  // namespace art
