#pragma once

// Every picture in the game, built from coloured triangles at start-up.
//
// World pictures are in world units (y up, centred on the object's pivot); UI pictures are in
// logical screen pixels (y up, centred). Pictures meant to be tinted by the sprite are drawn in
// white and light greys so the tint decides their colour.

#include <string>

#include "core/math.hpp"
#include "core/mesh.hpp"

namespace art {

using core::Color;
using core::Image;

enum class BodyShape { Round, Tall, Wide, Pear, Drop, Bean, Square, Star };

// "round", "tall", "wide", "pear", "drop", "bean", "square", "star". Unknown names give Round
// with ok = false.
BodyShape ParseBodyShape(const std::string& name, bool& ok);

// ---- creatures ----

// About 0.6 x 0.6, pivot at the bottom centre; big eyes, a small smile and rosy cheeks.
Image CreatureBody(BodyShape shape, Color body, Color belly);
// The same creature with X eyes, for the fall.
Image DeadBody(BodyShape shape, Color body, Color belly);
// Drawn over CreatureBody of the same shape (same size and pivot) while its eyes blink or look
// about: the eyes shut under lids of the body's colour, or open and looking to one side
// (`side` -1 left, +1 right).
Image CreatureEyesShut(BodyShape shape, Color body);
Image CreatureEyesLooking(BodyShape shape, float side);
// One leg, ~0.1 x 0.16, pivot at its top; white so the sprite tint gives the leg colour.
Image CreatureLeg();
// A small leaf (~0.12 long) puffed when the creature hops.
Image Leaf(Color color);

// ---- steps (kStepWidth x kStepHeight, pivot at the middle of the top surface) ----

inline constexpr float kStepWidth = 4.6f;
inline constexpr float kStepHeight = 0.55f;

Image NormalGround();
Image ClosedGround();  // dark stone with a barred gate
Image HazardGround();  // bare grey rock
Image SignGround();    // a normal step with a boulder warning sign standing at x = 1.5

// A small stone post marking the end of a step, ~0.25 x 0.5, pivot bottom centre.
Image StepEdge();
// A dark jagged cliff-edge marker for hazard steps, ~0.3 x 0.55, pivot bottom centre.
Image HillEdge();

// ---- things on the steps ----

// A row of triangular spikes filling width x height, pivot bottom centre.
Image Spike(float width, float height);
// ~0.34 across, pivot at the centre.
Image Coin();
// A rolling boulder, pivot at the centre.
Image Boulder(float radius);
// A small flowering bush, ~0.5 tall, pivot bottom centre.
Image Plant();
// A thin dashed bar ~0.7 x 0.08, white (tinted by the scene), pivot at the centre.
Image PerfectLine();
// A purple five-point star with a face, pivot at the centre.
Image Star(float radius);
// A soft yellow-white ring ~1.0 across, shown while invincible; pivot at the centre.
Image ZapGlow();

// ---- backdrop ----

// The sky gradient, 12 x 20 centred; drawn behind everything.
Image Sky();
// Distant hills and clouds, 12 wide and about 5 tall, pivot at the bottom centre.
Image HillBackdrop();

// ---- UI (pixels) ----

// A rounded card with a darker border and a soft shadow below.
Image Panel(float w, float h, Color fill);
// A rounded pill with a darker lip and a lighter top half.
Image Button(float w, float h, Color fill);
Image CoinIcon(float px);  // px = diameter
Image CoinBag(float px);   // px = height of the sack

// White icons in a px x px box, for tinting.
Image IconPlay(float px);
Image IconPause(float px);
Image IconHome(float px);
Image IconCharacter(float px);
Image IconLeaderboard(float px);
Image IconClose(float px);
Image IconAd(float px);

// An empty bar frame w x h; the scene draws the fill inside it.
Image Meter(float w, float h);

// A white tick in a px x px box, for tinting: "done", "got it".
Image IconCheck(float px);
// A creature's outline in one flat white, px tall, for tinting: one not yet seen.
Image CreatureSilhouette(float px);

}  // namespace art
