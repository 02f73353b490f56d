/*
 * Builds the home garden: the camera with its manager, the scenery, templates for creatures, coins
 * and food, one turtle of each kind, and the screens over them. BuildHomeScene runs the builders
 * in order, and each stores what it makes in the manager's fields, which is how the parts find one
 * another. Movement is written as small functions of time given to animators, which hold weak
 * references to the parts they pose. The garden comes before the creature template, which needs
 * its ladders, and the age window before the narrator, which is given it. Later screens cover
 * earlier ones.
 */
#include "scenes/home_scene.hpp"

#include <cmath>
#include <string>

#include "art/art.hpp"
#include "art/home.hpp"
#include "core/animator.hpp"
#include "core/audio.hpp"
#include "core/physics.hpp"
#include "core/render.hpp"
#include "core/slider.hpp"
#include "course/tags.hpp"
#include "home/character_movement.hpp"
#include "home/eye_blink.hpp"
#include "home/feed_manager.hpp"
#include "home/food_anim.hpp"
#include "home/garden_layout.hpp"
#include "home/home_manager.hpp"
#include "home/tags.hpp"
#include "home/turtle_movement.hpp"
#include "onboarding/age_slider.hpp"
#include "onboarding/narration.hpp"
#include "scenes/scene_kit.hpp"

namespace scenes {

namespace {

using core::Color;
using core::GameObject;
using core::Ref;
using core::Vec2;
using core::Vec3;
using home::Garden;

using core::kTwoPi;
// The creature's pictures are drawn this much larger than the run's, since the garden scales
// each creature by its level's size (0.13 to 0.21).
constexpr float kFigure = 4.6f;
// An indicator hangs on a creature scaled by about this much; its coin is drawn to undo it.
constexpr float kTypicalCreatureScale = 0.15f;
constexpr float kIntroFrom = 6.0f;  // the camera starts up in the sky behind the title
// Must cover the slowest part of the intro: the camera starts to move at 0.6 and takes 1.6, so it
// arrives at 2.2, and the card is clear by 1.2.
constexpr float kIntroLength = 2.4f;
// Ladder k stands with its foot on level k.
constexpr float kLadderX[3] = {-1.45f, 0.15f, 1.2f};

// ---- the garden creature ----

struct Pose {
    // The moving parts of one creature. The struct is copied into each state, so its references
    // are weak and are tested on each use.
    Ref<GameObject> body, leg1, leg2;
    // Sets the complete pose at once: body height and tilt, then the two leg angles in degrees.
    // Since each state writes all four values, nothing is left over from the state before.
    void Set(float bodyY, float tilt, float l1, float l2) const {
        if (body) {
            body->SetLocalPosition({0, bodyY, 0});
            body->SetLocalRotation(tilt);
        }
        if (leg1) leg1->SetLocalRotation(l1);
        if (leg2) leg2->SetLocalRotation(l2);
    }
};

// The body's rest height in the figure's units. The template places the body here too, so it does
// not jump when the first state starts.
constexpr float kBodyY = 0.13f;

// Gives the creature its poses. Looping states run over full turns of the sine, so the end of one
// round meets the start of the next.
void CreatureStates(core::Animator& anim, Pose pose) {
    // A slow breath: the body rises and sinks by 0.006 once in 1.6 seconds.
    anim.states["Stand"] = {1.6f, true, [pose](GameObject&, float t) {
                                float breathe = 0.006f * std::sin(t / 1.6f * kTwoPi);
                                pose.Set(kBodyY + breathe, 0, 0, 0);
                            }};
    // Two bobs to each swing of the legs, because of the absolute value. At t = 0.1 the phase is a
    // quarter turn: the body is at 0.15 and the legs at 26 and -26 degrees.
    anim.states["Walk"] = {0.4f, true, [pose](GameObject&, float t) {
                               float phase = t / 0.4f * kTwoPi;
                               pose.Set(kBodyY + 0.02f * std::abs(std::sin(phase)), 0,
                                        26 * std::sin(phase), -26 * std::sin(phase));
                           }};
    // Lying down: the body tips over onto its side, the legs tucked.
    anim.states["Lie"] = {0.5f, false, [pose](GameObject&, float t) {
                              // Clamped and not looped, so the creature stays down at the end:
                              // body at 0.03, tipped by 80 degrees, both legs at 60.
                              float k = core::Clamp01(t / 0.5f);
                              pose.Set(kBodyY - 0.1f * k, 80 * k, 60 * k, 60 * k);
                          }};
    // Here the sine keeps its sign, so the body goes up and down once a loop, in time with a wider
    // leg swing of 40 degrees.
    anim.states["Climb"] = {0.5f, true, [pose](GameObject&, float t) {
                                float phase = t / 0.5f * kTwoPi;
                                pose.Set(kBodyY + 0.02f * std::sin(phase), 0, 40 * std::sin(phase),
                                         -40 * std::sin(phase));
                            }};
    anim.states["Jump"] = {0.45f, false, [pose](GameObject&, float t) {
                               // 4k(1 - k) is 0 at both ends and 1 in the middle, so the body
                               // peaks at 0.13 + 0.25 = 0.38 halfway and lands at its rest height.
                               float k = core::Clamp01(t / 0.45f);
                               pose.Set(kBodyY + 0.25f * 4 * k * (1 - k), 0, -20, 20);
                           }};
    // Movement numbers and the states they play; -1 is lying down. Jump has no number, so it has
    // to be asked for by name.
    anim.movementStates = {{-1, "Lie"}, {0, "Stand"}, {1, "Walk"}, {2, "Climb"}};
    anim.defaultState = "Stand";
}

// The eyes' states: shut for a blink, twice, or a look to each side with a blink between.
void EyeStates(core::Animator& anim, const GameData& data) {
    // The overlay of the creature the eyes belong to, or none while they are simply open.
    auto show = [&data](GameObject& eyes, int which) {
        // The eyes do not know whose they are, so the search climbs the parents until it meets a
        // CharacterMovement. It runs on each call because the creature's index is not known when
        // the template is built.
        auto* sprite = eyes.Get<core::SpriteRenderer>();
        const home::CharacterMovement* creature = nullptr;
        for (GameObject* o = &eyes; o && !creature; o = o->parent())
            creature = o->Get<home::CharacterMovement>();
        // Without a picture holder, a creature or a valid index the overlay is left as it was.
        // This also keeps the lookup below inside `creatureEyes`.
        if (!sprite || !creature || creature->index < 0 ||
            creature->index >= static_cast<int>(data.creatureEyes.size()))
            return;
        const CreatureEyes& e = data.creatureEyes[static_cast<size_t>(creature->index)];
        // The order must match the enum below, whose values are used as the index here. The empty
        // picture means open eyes, with just the body's own drawing showing.
        const core::Image pick[] = {nullptr, e.shut, e.lookLeft, e.lookRight};
        // Called on each update of a state, so the picture is replaced only when it changes.
        if (sprite->image != pick[which]) sprite->image = pick[which];
    };
    enum { kOpen, kShut, kLeft, kRight };
    anim.states["Open"] = {0.1f, false, [show](GameObject& o, float) { show(o, kOpen); }};
    // Shut between 0.04 and 0.18 and open again well before the end at 0.3, so the state finishes
    // with open eyes.
    anim.states["Eye"] = {0.3f, false, [show](GameObject& o, float t) {
                              show(o, t > 0.04f && t < 0.18f ? kShut : kOpen);
                          }};
    anim.states["BlinkTwice"] = {0.6f, false, [show](GameObject& o, float t) {
                                     bool shut =
                                         (t > 0.04f && t < 0.16f) || (t > 0.3f && t < 0.42f);
                                     show(o, shut ? kShut : kOpen);
                                 }};
    // The first limit that t is below decides: at 1.0 the eyes look left, at 1.5 they are shut, at
    // 2.0 they look right and from 2.95 on they are open. The blinks hide the change of direction.
    anim.states["LookAround"] = {4.0f, false, [show](GameObject& o, float t) {
                                     int look = t < 0.3f    ? kOpen
                                                : t < 1.4f  ? kLeft
                                                : t < 1.55f ? kShut
                                                : t < 2.8f  ? kRight
                                                : t < 2.95f ? kShut
                                                            : kOpen;
                                     show(o, look);
                                 }};
    anim.defaultState = "Open";
}

// Builds one garden creature: the drawn figure, the box that is tapped and the glow, each a child
// of the root. `data` is kept by reference and read when a creature is spawned, so it must outlive
// the template.
core::Template CreatureTemplate(const GameData& data, Ref<GameObject> ladders[3]) {
    // The ladders are copied out one by one because an array parameter is just a pointer.
    // Capturing it would point into the caller's local GardenParts, which is gone once the scene
    // is built.
    Ref<GameObject> l1 = ladders[0], l2 = ladders[1], l3 = ladders[2];
    return {"gardenCreature", [&data, l1, l2, l3](GameObject& root) {
                auto& creature = root.Add<home::CharacterMovement>();
                // Keep this the first child and the tapped box the second; anything added to the
                // root before them would shift their numbers.
                GameObject& look = Child(root, "look");
                GameObject& figure = Child(look, "figure");
                figure.SetLocalScale({kFigure, kFigure, 1});
                // Legs are on layer 7 and the body on 8, so the body covers their upper ends.
                auto& leg1 = Sprite(figure, "leg1", art::CreatureLeg(), {-0.12f, 0.16f, 0},
                                    core::colors::White, 7);
                auto& leg2 = Sprite(figure, "leg2", art::CreatureLeg(), {0.12f, 0.16f, 0},
                                    core::colors::White, 7);
                auto& body = Sprite(figure, "body", data.characters.characterSprites[0],
                                    {0, kBodyY, 0}, core::colors::White, 8);
                auto& anim = figure.Add<core::Animator>();
                CreatureStates(anim, {&body.gameObject(), &leg1.gameObject(), &leg2.gameObject()});
                // Over the body and moving with it; no picture while the eyes are simply open.
                GameObject& eyes = Child(body.gameObject(), "eyes");
                eyes.Add<core::SpriteRenderer>(nullptr, core::colors::White, 8);
                auto& eyeAnim = eyes.Add<core::Animator>();
                EyeStates(eyeAnim, data);
                // The blinking gets the eyes' own animator, not the figure's, so a blink can run
                // while the creature walks or climbs.
                root.Add<home::EyeBlink>().eyeAnimator = &eyeAnim;

                // The tapped box, child 1, tagged like the run's creature.
                GameObject& hit = Child(root, "body");
                hit.tag = tags::kPlayer;
                // The box hangs on the root and not on the scaled figure, so its numbers are
                // multiplied by kFigure here. It comes to 2.53 by 3.22 with its middle 1.932 above
                // the feet, before the creature's own size is applied.
                core::Collider::Box(hit, {.size = {0.55f * kFigure, 0.7f * kFigure},
                                          .offset = {0, 0.42f * kFigure},
                                          .moving = true});
                // The keyboard's way to its info box: a press taps the middle of the box above.
                Child(hit, "focusSpot", {0, 0.42f * kFigure, 0})
                    .Add<core::Button>("ShowCharacterInfo", Vec2{0.55f * kFigure, 0.7f * kFigure},
                                       nullptr);
                // Layer 9 puts the glow in front of the body, and it is centred a little below the
                // middle of the tapped box.
                GameObject& glow = Child(root, "glow", {0, 0.4f * kFigure, 0.01f});
                glow.Add<core::SpriteRenderer>(data.garden.glow, core::colors::White, 9);
                glow.SetLocalScale({kFigure * 1.3f, kFigure * 1.3f, 1});
                auto& pulse = glow.Add<core::Animator>();
                // The scale swings by a tenth around 4.6 * 1.3 = 5.98, between about 5.38 and
                // 6.58, twice a second.
                pulse.states["Pulse"] = {0.5f, true, [](GameObject& o, float t) {
                                             float s = kFigure * 1.3f *
                                                       (1 + 0.1f * std::sin(t / 0.5f * kTwoPi));
                                             o.SetLocalScale({s, s, 1});
                                         }};
                pulse.defaultState = "Pulse";
                // Off until the creature is to be marked; the creature holds the object through
                // `glowObj`.
                glow.SetActive(false);

                creature.animator = &anim;
                creature.ladder1 = l1;
                creature.ladder2 = l2;
                creature.ladder3 = l3;
                creature.glowObj = &glow;
                creature.body = &body;
                creature.leg1 = &leg1;
                creature.leg2 = &leg2;
            }};
}

// ---- coins and food ----

// The indicator: a root with its coin as child 0. Built off, so the coin's tap area is made at
// the size of the creature or turtle it is hung on.
core::Template CoinIndicatorTemplate(const GameData& data, const char* tag, float scale,
                                     float above) {
    // `tag` is kept as a bare pointer, so it must be a string that lasts, as the tag constants
    // passed in are. The tag is what tells the two kinds of coin apart when one is tapped.
    return {"coinIndicator",
            [&data, tag, scale, above](GameObject& root) {
                // The coin is a child so that its animation can move and scale it freely while the
                // root stays fixed to its owner. The negative depth brings it towards the camera.
                GameObject& coin = Child(root, "coin", {0, above, -0.3f});
                coin.tag = tag;
                coin.SetLocalScale({scale, scale, 1});
                coin.Add<core::SpriteRenderer>(data.garden.coin, core::colors::White, 10);
                // The size is in the coin's own units and grows with `scale` and with the owner's
                // scale.
                core::Collider::Box(coin, {.size = {0.44f, 0.44f}, .moving = true});
                // Reached by the keyboard too; pressed, it taps the coin.
                coin.Add<core::Button>("CollectCoin", Vec2{0.44f, 0.44f}, nullptr);
                Ref<core::SpriteRenderer> sprite(coin.Get<core::SpriteRenderer>());
                auto& anim = coin.Add<core::Animator>();
                // Collected: it jumps up and spins away toward the coin counter.
                anim.states["Collect"] = {
                    1.5f, false, [above, scale, sprite](GameObject& o, float t) {
                        // The coin rises during the first 0.3 seconds and fades over the next 0.5.
                        // With `above` at 0.45 it climbs from 0.45 to 0.72; at t = 0.55 it is half
                        // faded and 1.3 * 0.5 = 0.65 of its usual size.
                        float rise = std::min(t / 0.3f, 1.0f);
                        float fade = core::Clamp01((t - 0.3f) / 0.5f);
                        o.SetLocalPosition({0, above + above * 0.6f * rise, -0.3f});
                        float s = scale * (1 + 0.3f * rise) * (1 - fade);
                        // The cosine narrows the width to nothing and through to its mirror image,
                        // which looks like a flat coin turning about its upright axis. The height
                        // is not touched by it.
                        o.SetLocalScale({s * std::cos(t * 14), s, 1});
                        if (sprite) sprite->color = {1, 1, 1, 1 - fade};
                    }};
                // Collect is the sole state, so the animator has to be off to begin with: enabling
                // it is what sends the coin away.
                anim.defaultState = "Collect";
                anim.SetEnabled(false);
            },
            false};
}

// Two pieces that fall side by side. Both are built switched off and handed to FoodAnim, so each
// can be dropped at its own moment.
core::Template FoodTemplate(const GameData& data) {
    return {"food", [&data](GameObject& root) {
                auto& drop = root.Add<home::FoodAnim>();
                Ref<GameObject> pieces[2];
                for (int i = 0; i < 2; ++i) {
                    GameObject& piece =
                        Child(root, "food" + std::to_string(i + 1), {i ? 0.1f : -0.1f, 0, 0});
                    Sprite(piece, "picture", data.garden.food, {}, core::colors::White, 3)
                        .gameObject()
                        .SetLocalScale({1.7f, 1.7f, 1});
                    auto& fall = piece.Add<core::Animator>();
                    fall.states["Drop"] = {0.4f, false, [i](GameObject& o, float t) {
                                               // The square makes the fall speed up: 0.9 above the
                                               // ground at the start, 0.675 at half time and 0 at
                                               // the end, where the clamp holds it.
                                               float k = core::Clamp01(t / 0.4f);
                                               float y = 0.9f * (1 - k * k);
                                               o.SetLocalPosition({i ? 0.1f : -0.1f, y, 0});
                                           }};
                    fall.defaultState = "Drop";
                    // Switching a piece on is enough to start its fall from the top.
                    fall.playOnEnable = true;
                    piece.SetActive(false);
                    pieces[i] = &piece;
                }
                drop.food1 = pieces[0];
                drop.food2 = pieces[1];
            }};
}

// ---- the garden ----

struct GardenParts {
    // What other builders need from the garden. Both lists run from the lowest level up.
    Ref<GameObject> ladders[3];
    std::vector<Ref<GameObject>> spawnPoints;
};

// Builds the scenery level by level. Heights come from Garden::CreatureHeight, the same measure
// for floor, ledges, ladders and feed spots, so they stay in line when the layout changes.
GardenParts BuildGarden(core::Engine& engine, const GameData& data) {
    GardenParts parts;
    GameObject& garden = engine.CreateObject("garden");
    // The floor, ledges, bushes and ladders never move and lie behind every creature: with the
    // sky they are the backdrop layer, one copy of the screen while the camera stays put.
    auto still = [](core::SpriteRenderer& sprite) -> core::SpriteRenderer& {
        sprite.backdrop = true;
        return sprite;
    };
    still(Sprite(garden, "floor", data.garden.floor, {0, Garden::CreatureHeight(0), 0.6f}));
    for (int l = 1; l < Garden::kLevels; ++l) {
        // Level 0 is the floor, so ledges start at level 1 and take picture l - 1. Each is centred
        // on the stretch that can be walked on its level.
        const Garden::Range& r = Garden::kWalkable[l];
        float mid = (r.min + r.max) / 2;
        still(Sprite(garden, "ledge" + std::to_string(l), data.garden.ledge[l - 1],
                     {mid, Garden::CreatureHeight(static_cast<float>(l)), 0.6f}));
        // Odd levels get their bush just past the left end of the walkable stretch and even levels
        // past the right end, so the bushes alternate up the hill.
        still(Sprite(garden, "bush" + std::to_string(l), data.garden.bush,
                     {l % 2 ? r.min - 0.15f : r.max + 0.15f,
                      Garden::CreatureHeight(static_cast<float>(l)) - 0.02f, 0.55f}));
    }
    still(Sprite(garden, "bush0", data.garden.bush,
                 {2.45f, Garden::CreatureHeight(0) - 0.02f, 0.55f}));
    for (int k = 0; k < 3; ++k) {
        GameObject& ladder =
            still(
                Sprite(garden, "ladder" + std::to_string(k + 1), data.garden.ladder,
                       {kLadderX[k], Garden::CreatureHeight(static_cast<float>(k)) - 0.05f, 0.5f}))
                .gameObject();
        parts.ladders[k] = &ladder;
    }
    // The food falls on each level's feed spot, lowest level first: the creatures set out in
    // that order.
    for (int l = 0; l < Garden::kLevels; ++l) {
        // Slightly above the ground and at a negative depth, so the food lies in front of the
        // scenery.
        GameObject& point = Child(
            garden, "spawnPoint" + std::to_string(l),
            {Garden::kFeedX[l], Garden::CreatureHeight(static_cast<float>(l)) + 0.08f, -0.6f});
        parts.spawnPoints.emplace_back(&point);
    }
    return parts;
}

// Makes a turtle for each entry in the data, owned or not, all switched off. They are added in
// data order, so the position in `manager.turtles` is also the turtle's number.
void BuildTurtles(core::Engine& engine, const GameData& data, home::HomeManager& manager) {
    for (int i = 0; i < data.turtles.Count(); ++i) {
        GameObject& turtle = engine.CreateObject("turtle" + std::to_string(i));
        // Each turtle gets its own depth, 0.01 behind the one before, so two that meet have a
        // fixed order.
        turtle.SetLocalPosition({0, 0, 0.1f + 0.01f * static_cast<float>(i)});
        auto& walk = turtle.Add<home::TurtleMovement>();
        // Deals the turtles out over the levels in turn; after the top level the next one starts
        // on the floor again.
        walk.groundLevel = static_cast<float>(i % Garden::kLevels);
        walk.speed = 0.45f;
        GameObject& look = Child(turtle, "look");
        Sprite(look, "shell", data.turtles.characterSprites[i], {}, core::colors::White, 4);
        turtle.SetActive(false);
        manager.turtles.emplace_back(&walk);
    }
}

// ---- the screens ----

void Fade(GameObject& ui, home::HomeManager& manager) {
    manager.fadeToGame = &FadeCover(ui, "fadeToGame", 0.4f);
}

// Lays out the box that shows a creature's name, level and progress. The texts start empty and the
// portrait shows the first creature as a placeholder; the manager gets a reference to each part
// that changes.
void InfoBox(GameObject& ui, home::HomeManager& manager, const GameData& data) {
    GameObject& box = Child(ui, "infoBox", {540, 450, 0});
    box.Add<core::SpriteRenderer>(art::Panel(720, 170, kPanel));
    GameObject& portrait = Child(box, "portrait", {-270, 40, 0});
    portrait.SetLocalScale({190, 190, 1});
    auto& leg1 = Sprite(portrait, "leg1", art::CreatureLeg(), {-0.12f, -0.02f, 0});
    auto& leg2 = Sprite(portrait, "leg2", art::CreatureLeg(), {0.12f, -0.02f, 0});
    auto& img = Sprite(portrait, "image", data.characters.characterSprites[0], {0, 0, 0});
    manager.infoName = &Text(box, "infoName", "", {-160, -34}, 52, kInk, core::TextAlign::Left);
    manager.infoLevel = &Text(box, "infoLevel", "", {300, -34}, 44, kMuted, core::TextAlign::Right);
    Sprite(box, "expMeter", art::Meter(460, 36), {70, 36, 0});
    // The fill is placed by its left end: the meter, 460 wide around 70, begins at -160, and the
    // fill runs from -155 to 295, leaving a rim of 5 at both ends. Scaling its width therefore
    // shows progress growing from the left.
    GameObject& bar = Child(box, "infoExpBar", {-155, 36, 0});
    bar.Add<core::SpriteRenderer>(art::BarFill(450, 24, kGreen));
    manager.infoExpBar = &bar;
    manager.infoImg = &img;
    manager.infoLeg1 = &leg1;
    manager.infoLeg2 = &leg2;
    box.SetActive(false);
    manager.infoBox = &box;
}

// Makes the guide creature with its speech bubble. The age window is passed in ready-made, so it
// has to be built first; the narration holds it for the moment the question is due.
void Narrator(GameObject& ui, home::HomeManager& manager, const GameData& data,
              Ref<GameObject> ageWindow) {
    GameObject& narrator = Child(ui, "narrator");
    Sprite(narrator, "bubble", art::SpeechBubble(940, 200), {570, 250, 0});
    GameObject& guide = Child(narrator, "guide", {92, 365, 0});
    guide.SetLocalScale({150, 150, 1});
    Sprite(guide, "leg1", art::CreatureLeg(), {-0.12f, -0.02f, 0},
           data.characters.characterColors[0]);
    Sprite(guide, "leg2", art::CreatureLeg(), {0.12f, -0.02f, 0},
           data.characters.characterColors[0]);
    Sprite(guide, "image", data.characters.characterSprites[0], {0, 0, 0});
    auto& line = Text(narrator, "narratorText", "", {570, 235}, 44, kInk);
    Text(narrator, "narratorHint", "tap", {990, 327}, 28, kHint, core::TextAlign::Right);
    auto& narration = narrator.Add<onboarding::Narration>();
    narration.text = &line;
    narration.ageConfirmationWindow = ageWindow;
    // Keeps lines short enough for the bubble, so it belongs with the text size and the bubble's
    // width above.
    narration.wrapColumns = 34;
    narrator.SetActive(false);
    manager.narrator = &narrator;
    manager.narration = &narration;
}

// Builds the age question with its slider and returns a weak reference to the window, which stays
// off until it is opened.
Ref<GameObject> AgeWindow(GameObject& ui, const GameData& data, Ref<core::AudioSource> tap) {
    GameObject& window = Child(ui, "ageConfirmationWindow");
    Sprite(window, "shade", FullScreen(kShade), {540, 960, 0});
    Sprite(window, "panel", art::Panel(860, 860, kPanel), {540, 900, 0});
    Text(window, "ageTitle", "How old are you?", {540, 560}, 66, kInk);
    auto& age = window.Add<onboarding::AgeSlider>();
    GameObject& turtle = Child(window, "turtle", {540, 760, 0});
    GameObject& picture = Child(turtle, "picture");
    // The negative width mirrors the turtle. It is set on the inner picture, so changes made to
    // the outer `turtle` object do not undo the mirroring.
    picture.SetLocalScale({-260, 260, 1});
    picture.Add<core::SpriteRenderer>(data.turtles.characterSprites[0]);
    // The starting age, the label's text and the slider's value of 0 describe the same answer and
    // must be changed together. Fifteen steps up from 4 end at 19, which is \"More than 18\".
    age.age = 4;
    age.ageText = &Text(window, "ageText", "Less than 5 Years Old", {540, 960}, 54, kInk);
    GameObject& track = Child(window, "OnSliderChange", {540, 1080, 0});
    track.Add<core::SpriteRenderer>(art::Meter(640, 40));
    Ref<onboarding::AgeSlider> ageRef(age);
    // The area that takes the drag is 110 high, while the drawn track is 40, so a finger need not
    // hit the bar exactly.
    auto& slider = track.Add<core::Slider>("OnSliderChange", Vec2{640, 110}, [ageRef] {
        if (ageRef) ageRef->OnSliderChange();
    });
    // Half the track's width to the left, which is where the value 0 belongs.
    GameObject& knob = Child(track, "knob", {-320, 0, 0});
    knob.Add<core::SpriteRenderer>(art::SliderKnob(80));
    slider.handle = &knob;
    slider.keySteps = 15;  // a year a key, from "Less than 5" to "More than 18"
    slider.SetValue(0);
    Ref<core::Slider> sliderRef(slider);
    MakeButton(window, "ConfirmAge", {540, 1230}, {420, 140}, kGreen, nullptr, "OK", [ageRef, tap] {
        if (tap) tap->Play();
        if (ageRef) ageRef->ConfirmAge();
    });
    age.slider = sliderRef;
    age.turtle = &turtle;
    age.window = &window;
    // Modal: while it asks, the garden's buttons take no focus.
    window.Add<core::UiWindow>({.mainControl = "ConfirmAge", .modal = true});
    window.SetActive(false);
    return &window;
}

// Makes the title card and the intro that removes it. Both are left off, so starting the intro
// takes two steps: showing the card and enabling the animator.
void Splash(GameObject& ui, GameObject& cameraObject, home::HomeManager& manager) {
    GameObject& splash = Child(ui, "splashScreen", {540, 960, 0});
    auto& card = splash.Add<core::SpriteRenderer>(art::SplashCard(1080, 1920));
    auto& title = Text(splash, "splashTitle", "Tumblet", {0, -330}, 190, kCream,
                       core::TextAlign::Center, kOutline);
    auto& tagline = Text(splash, "splashTagline", "a little garden up a big hill", {0, -150}, 52,
                         kCream, core::TextAlign::Center, kOutline);
    splash.SetActive(false);
    manager.splashScreen = &splash;

    // The intro: the title, then the camera drops from the sky into the garden as the card
    // fades; the card switches itself off once it is clear.
    Ref<GameObject> splashRef(splash);
    Ref<core::SpriteRenderer> cardRef(card);
    Ref<core::Label> titleRef(title), taglineRef(tagline);
    // The animator sits on the camera's object because the state moves that object; the card and
    // its texts are reached through the captured weak references.
    auto& intro = cameraObject.Add<core::Animator>();
    intro.states["Intro"] = {
        kIntroLength, false, [=](GameObject& cam, float t) {
            // The pan runs from t = 0.6 to 2.2, and the next line eases both ends. At t = 1.4 it
            // is exactly halfway; at 1.0 the raw 0.25 becomes about 0.16.
            float pan = core::Clamp01((t - 0.6f) / 1.6f);
            pan = pan * pan * (3 - 2 * pan);
            // Just the height is replaced, so the camera keeps the x and depth it already has.
            Vec3 p = cam.localPosition();
            cam.SetLocalPosition({p.x, kIntroFrom + (kHomeCameraY - kIntroFrom) * pan, p.z});
            // Fully visible until 0.5 and clear at 1.2, so the garden shows while the camera is
            // still coming down.
            float alpha = 1 - core::Clamp01((t - 0.5f) / 0.7f);
            if (cardRef) cardRef->color = {1, 1, 1, alpha};
            if (titleRef) titleRef->style.color = WithAlpha(kCream, alpha);
            if (taglineRef) taglineRef->style.color = WithAlpha(kCream, alpha);
            // The check of activeSelf limits this to one call, though the state keeps running
            // after the card is clear.
            if (splashRef && alpha <= 0 && splashRef->activeSelf()) splashRef->SetActive(false);
        }};
    intro.defaultState = "Intro";
    intro.SetEnabled(false);
    manager.introAnim = &intro;
}

// Connects the feeding behaviour with its countdown panel, its button, the food template and the
// feed spots. The behaviour is on an object of its own, so it does not depend on either screen
// part being switched on.
void Feeding(core::Engine& engine, GameObject& ui, const GameData& data, home::HomeManager& manager,
             const GardenParts& garden, Ref<core::AudioSource> tap) {
    GameObject& object = engine.CreateObject("feedManager");
    auto& feed = object.Add<home::FeedManager>();
    Ref<home::FeedManager> feedRef(feed);

    // The panel and the Feed button share one place on the canvas and are meant to take turns; the
    // panel is the one shown at first.
    GameObject& panel = Child(ui, "nextFeedText", {540, 1440, 0});
    panel.Add<core::SpriteRenderer>(art::Panel(600, 120, kFeedPanel));
    Sprite(panel, "clock", art::IconClock(64), {-240, 0, 0}, kFeedIcon);
    Text(panel, "nextFeedCaption", "Feed in", {-190, -2}, 40, kFeedInk, core::TextAlign::Left);
    feed.timerText = &Text(panel, "timerText", "", {270, -2}, 50, kInk, core::TextAlign::Right);

    GameObject& button = MakeButton(ui, "Feed", {540, 1440}, {520, 150}, kOrange, art::IconFeed(76),
                                    "Feed", [feedRef] {
                                        if (feedRef) feedRef->Feed();
                                    });
    button.SetActive(false);  // shown by the timer when the period is over

    feed.homeManager = &manager;
    feed.feedButton = &button;
    feed.nextFeedText = &panel;
    feed.info = &data.characters;
    feed.foodAnimToSpawn = FoodTemplate(data);
    // The order is kept from the garden, lowest level first, since the creatures set out in that
    // order.
    feed.spawnPoints = garden.spawnPoints;
    feed.feedSound = &object.Add<core::AudioSource>({.clip = data.sounds.bounce, .volume = 0.7f});
    feed.eatSound = &object.Add<core::AudioSource>({.clip = data.sounds.perfect, .volume = 0.7f});
    feed.tapSound = tap;
}

}  // namespace

// Sets up the whole scene in one pass. The manager, behaviours and templates keep pointers to
// `data` and `session`, so both must outlive the scene.
void BuildHomeScene(core::Engine& engine, const GameData& data, home::HomeSession& session,
                    const HomeExtras& extras) {
    // ---- the camera, which the home manager rides: the intro brings both down ----
    GameObject& cameraObject = engine.CreateObject("homeManager");
    cameraObject.SetLocalPosition({0, kHomeCameraY, -10});
    cameraObject.Add<core::Camera>(5.0f, kSkyMid);
    // Sky and hills stop at the floor's edge, so no pixel is painted twice under it; they ride
    // with the camera, so they are the backdrop layer, kept as one copy while it stays put.
    float floorBelowCamera = Garden::CreatureHeight(0) - kHomeCameraY;
    // Positions are relative to the camera, so the floor's height has the camera's height taken
    // off. At depth 200 the sky lies behind the hills at 150.
    Sprite(cameraObject, "sky", data.garden.sky, {0, floorBelowCamera - 0.2f, 200}).backdrop = true;
    Sprite(cameraObject, "hills", data.garden.hills, {0, floorBelowCamera - 0.1f, 150}).backdrop =
        true;
    auto& manager = cameraObject.Add<home::HomeManager>();
    manager.session = &session;
    manager.info = &data.characters;
    manager.turtleInfo = &data.turtles;
    auto& tap = cameraObject.Add<core::AudioSource>({.clip = data.sounds.button, .volume = 0.7f});
    manager.tapSound = &tap;
    // One tap sound, shared with the feeding and the age window through this reference.
    Ref<core::AudioSource> tapRef(tap);

    GardenParts garden = BuildGarden(engine, data);
    // Needs the ladders, so the garden has to be built first.
    manager.characterToSpawn = CreatureTemplate(data, garden.ladders);
    // The coin is scaled by 0.75 / 0.15 = 5, so on a creature of about 0.15 it appears at 0.75.
    // Its height, 0.9 * 4.6 = 4.14, shrinks the same way to about 0.62. The 200 coin below uses
    // plain sizes with no such correction.
    manager.toCollect = CoinIndicatorTemplate(data, tags::kCollectCoin,
                                              0.75f / kTypicalCreatureScale, 0.9f * kFigure);
    manager.toCollect200 = CoinIndicatorTemplate(data, tags::kCollect200Coin, 0.95f, 0.45f);
    BuildTurtles(engine, data, manager);

    // ---- the screens, back to front ----
    GameObject& ui = engine.CreateUiRoot("canvas");
    ui.SetLocalScale({kCanvasScale, kCanvasScale, 1});
    // Room for seven digits, as the run's coin label has.
    Sprite(ui, "coinIcon", art::CoinIcon(64), {712, 90, 0});
    manager.coinCountText =
        &Text(ui, "coinCountText", "0", {760, 90}, 60, kWhite, core::TextAlign::Left, kOutline);
    Ref<home::HomeManager> m(manager);
    MakeButton(ui, "OpenLeaderboard", {130, 1690}, {170, 130}, kOrange, art::IconLeaderboard(60),
               "", [m] {
                   if (m) m->OpenLeaderboard();
               });
    GameObject& play = MakeButton(ui, "StartGame", {540, 1690}, {560, 170}, kGreen,
                                  art::IconPlay(80), "Play", [m] {
                                      if (m) m->StartGame();
                                  });
    manager.playButton = &play;
    // The garden's own buttons are a window below every other, so keys and pads reach them.
    ui.Add<core::UiWindow>({.mainControl = "StartGame", .layer = -1});
    // From here the order decides what covers what: the feeding parts and info box lie lowest,
    // then the menus, the age window, the narrator, the title card and last the fade, which has to
    // hide everything.
    Feeding(engine, ui, data, manager, garden, tapRef);
    InfoBox(ui, manager, data);
    BuildHomeMenus(engine, ui, data, manager, extras);
    Ref<GameObject> ageWindow = AgeWindow(ui, data, tapRef);
    Narrator(ui, manager, data, ageWindow);
    Splash(ui, cameraObject, manager);
    Fade(ui, manager);
}

}  // namespace scenes
