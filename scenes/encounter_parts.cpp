/*
 * Builds the rare creature, the purple star, their windows and the step meter, and hands the
 * manager a reference to each part it works with. CreatureAt makes both the creature in the world
 * and its portrait in the caught window, while Poses supplies only the world creature's motion.
 * The creature, the star, the meter and the windows all start inactive, so nothing appears until
 * other code switches it on. The buttons lead back to the manager through a reference that is
 * tested on each press.
 */
#include "scenes/encounter_parts.hpp"

#include <cmath>

#include "art/art.hpp"
#include "core/animator.hpp"
#include "core/physics.hpp"
#include "course/ground_spawner.hpp"
#include "course/tags.hpp"
#include "encounters/purple_star.hpp"
#include "encounters/rare_character.hpp"
#include "run/manager_game.hpp"
#include "scenes/scene_kit.hpp"

namespace scenes {

namespace {

using core::Color;
using core::GameObject;
using core::Ref;
using core::Vec3;

using core::kTwoPi;

// The sprites of one creature. BuildEncounters copies them into separate manager fields, one set
// for the world creature and one for the portrait.
struct Portrait {
    Ref<core::SpriteRenderer> body, leg1, leg2;
};

// A creature standing on its feet at the object's origin, `unit` times its world size. On the
// canvas y grows downward, so the parts stack the other way (the pictures turn by themselves).
Portrait CreatureAt(GameObject& parent, const std::string& name, const GameData& data, Vec3 at,
                    float unit, int order = 0) {
    // The parts hang under a root of their own, so their offsets stay in creature units and the
    // root's scale alone sets the size. At unit 380 the body's 0.15 becomes 57 canvas pixels.
    GameObject& root = Child(parent, name, at);
    root.SetLocalScale({unit, unit, 1});
    float up = root.screenSpace() ? -1.0f : 1.0f;
    auto& leg1 = Sprite(root, "leg1", Shared([] { return art::CreatureLeg(); }),
                        {-0.12f, 0.17f * up, 0}, core::colors::White, order);
    auto& leg2 = Sprite(root, "leg2", Shared([] { return art::CreatureLeg(); }),
                        {0.12f, 0.17f * up, 0}, core::colors::White, order);
    // One order above the legs, so the body covers their tops. The list must hold at least two
    // pictures, since the second is used here.
    auto& body = Sprite(root, "body", data.characters.characterSprites[1], {0, 0.15f * up, 0},
                        core::colors::White, order + 1);
    return {&body, &leg1, &leg2};
}

// The rare creature's poses for "Movement" 0 (standing), 2 (hopping up a step) and 1 (caught).
void Poses(core::Animator& anim, Ref<GameObject> look) {
    // Width and height change in opposite directions, 1.03 against 0.97 at the peak, which reads
    // as breathing. The position is reset because a hop may have been cut off in mid-air.
    anim.states["Stand"] = {1.2f, true, [look](GameObject&, float t) {
                                if (!look) return;
                                float k = std::sin(t / 1.2f * kTwoPi);
                                look->SetLocalScale({1 + 0.03f * k, 1 - 0.03f * k, 1});
                                look->SetLocalPosition({0, 0, 0});
                            }};
    // Half a sine wave: the look leaves 0, peaks at 0.5 after 0.225 s and is back at 0 when the
    // state ends. The scale is reset in case Stand left it stretched.
    anim.states["Hop"] = {0.45f, false, [look](GameObject&, float t) {
                              if (!look) return;
                              float k = t / 0.45f;
                              look->SetLocalPosition({0, 0.5f * std::sin(k * core::kPi), 0});
                              look->SetLocalScale({1, 1, 1});
                          }};
    anim.states["Caught"] = {0.8f, true, [look](GameObject&, float t) {
                                 if (!look) return;
                                 // One full turn and two pulses per 0.8 s cycle. Both are whole
                                 // numbers, so the loop restarts without a jump.
                                 look->SetLocalRotation(360 * t / 0.8f);
                                 float s = 1 + 0.1f * std::sin(t / 0.8f * kTwoPi * 2);
                                 look->SetLocalScale({s, s, 1});
                             }};
    // The names must match the keys of the states above, and the numbers are the "Movement" values
    // that select them.
    anim.movementStates = {{0, "Stand"}, {2, "Hop"}, {1, "Caught"}};
    anim.defaultState = "Stand";
}

// Makes the shared base of a window: a full-screen shade with a panel over it. The sharing key
// holds the height and colour, so panels of 760 and 1100 do not receive the same picture. The
// window comes back inactive, and the caller adds its contents afterwards. The panel is centred at
// y = 900, so a height of 1100 covers 350 to 1450, and contents have to fit within that.
GameObject& Window(GameObject& ui, const std::string& name, float height) {
    GameObject& window = Child(ui, name);
    Sprite(window, "shade", FullScreen(kShade), {540, 960, 0});
    Sprite(window, "panel",
           SharedBy("Panel", {860, height, kPanel.r, kPanel.g, kPanel.b, kPanel.a},
                    [height] { return art::Panel(860, height, kPanel); }),
           {540, 900, 0});
    window.SetActive(false);
    return window;
}

}  // namespace

// Builds the meter apart from the encounters. Its texts are placed relative to the panel's centre,
// the number to the left and the caption to the right. The manager receives the texts and the
// meter itself, which stays hidden for now.
void BuildEncounterMeter(GameObject& ui, run::ManagerGame& manager) {
    GameObject& meter = Child(ui, "meter", {540, 420, 0});
    meter.Add<core::SpriteRenderer>(Shared([] { return art::Panel(300, 120, kStarPanel); }));
    manager.meterText = &Text(meter, "meterText", "0", {-70, -4}, 64, kStarInk);
    manager.meterCaptionText = &Text(meter, "meterCaption", "steps\nto go", {60, -4}, 34, kStarInk);
    meter.SetActive(false);
    manager.meter = &meter;
}

void BuildEncounters(core::Engine& engine, const GameData& data, run::ManagerGame& manager,
                     course::GroundSpawner& spawner, const EncounterPlaces& places) {
    // The button handlers copy this reference and outlive this call, so they test it before use
    // instead of holding a plain reference.
    Ref<run::ManagerGame> m(manager);
    // Half the view's height times its aspect ratio gives half its width, which places the corner
    // marker just inside the left edge.
    float halfWidth = places.orthographicSize * core::kScreenWidth / core::kScreenHeight;

    // The corner of the view that caught encounters fly to, in front of everything.
    GameObject& topLeft =
        Child(places.camera, "topLeft", {-halfWidth + 0.6f, places.orthographicSize - 1.3f, 9.5f});

    // ---- the rare creature ----
    GameObject& creature = engine.CreateObject("rareCharacter");
    creature.tag = tags::kRareCharacter;
    // The box spans y from -0.5 to 0, from the creature's feet up to its origin.
    core::Collider::Box(
        creature,
        {.size = {0.5f, 0.5f}, .offset = {0, -0.25f}, .moving = true, .layers = kCoursePiece});
    // The animation moves this child, not the creature, so the poses never shift the collider. The
    // feet sit 0.5 below it, so the caught spin turns about a point above the feet.
    GameObject& look = Child(creature, "look", {0, 0, -0.01f});
    GameObject& feet = Child(look, "feet", {0, -0.5f, 0});
    Portrait rare = CreatureAt(feet, "creature", data, {0, 0, 0}, 1, 7);
    auto& anim = creature.Add<core::Animator>();
    anim.decoration = true;  // the look; the collider and the hops are the creature's
    Poses(anim, &look);
    auto& rareBehaviour = creature.Add<encounters::RareCharacter>();
    rareBehaviour.ground = &spawner;
    rareBehaviour.anim = &anim;
    rareBehaviour.topLeft = &topLeft;
    rareBehaviour.player = &places.player;
    creature.SetActive(false);
    // The manager gets the behaviour here, but for the star below it gets the game object.
    manager.rareCharacterObj = &rareBehaviour;
    manager.rareCharacterImg = rare.body;
    manager.rareCharacterLeg = rare.leg1;
    manager.rareCharacterLeg2 = rare.leg2;

    // ---- the purple star ----
    GameObject& star = engine.CreateObject("purpleStar");
    star.tag = tags::kPurpleStar;
    core::Collider::Circle(star, {.radius = 0.3f, .moving = true, .layers = kCoursePiece});
    GameObject& starLook = Child(star, "look");
    starLook.Add<core::SpriteRenderer>(Shared([] { return art::Star(0.32f); }), core::colors::White,
                                       7);
    auto& twinkle = star.Add<core::Animator>();
    twinkle.decoration = true;  // the look; the collider is the star's
    Ref<GameObject> starRef(starLook);
    twinkle.states["Twinkle"] = {1.6f, true, [starRef](GameObject&, float t) {
                                     if (!starRef) return;
                                     // One swing of 8 degrees each way per 1.6 s, while the scale
                                     // pulses twice. Both end where they began, so the loop has no
                                     // jump.
                                     starRef->SetLocalRotation(8 * std::sin(t / 1.6f * kTwoPi));
                                     float s = 1 + 0.06f * std::sin(t / 0.8f * kTwoPi);
                                     starRef->SetLocalScale({s, s, 1});
                                 }};
    twinkle.defaultState = "Twinkle";
    auto& starBehaviour = star.Add<encounters::PurpleStar>();
    starBehaviour.ground = &spawner;
    starBehaviour.topLeftCorner = &topLeft;
    starBehaviour.player = &places.player;
    star.SetActive(false);
    manager.purpleStarObj = &star;

    GameObject& ui = places.ui;

    // ---- the spotted windows ----
    GameObject& spotted = Window(ui, "spottedWindow", 760);
    Text(spotted, "spottedTitle", "A rare Tumblet\nis on the hill!", {540, 680}, 72, kInk);
    // Which creature it is stays a surprise until it is caught.
    Sprite(spotted, "mystery", Shared([] { return art::CreatureSilhouette(210); }), {540, 890, 0},
           kMystery);
    Text(spotted, "mysteryMark", "?", {540, 895}, 100, kCream);
    Text(spotted, "spottedHint", "Climb up and catch it!", {540, 1060}, 46, kInk);
    MakeButton(spotted, "CloseSpottedWindow", {540, 1180}, {420, 130}, kGreen,
               Shared([] { return art::IconPlay(60); }), "Let's go", [m] {
                   if (m) m->CloseSpottedWindow();
               });
    // The main control is given by name, so it must equal the name passed to MakeButton above. The
    // other windows follow the same rule.
    spotted.Add<core::UiWindow>({.mainControl = "CloseSpottedWindow"});
    manager.spottedWindow = &spotted;

    GameObject& fiveStars = Window(ui, "spottedWindowPurpleStar", 760);
    GameObject& bigStar =
        Sprite(fiveStars, "star", Shared([] { return art::Star(0.5f); }), {540, 760, 0})
            .gameObject();
    // The star is made at world size; a scale of 220 turns its 0.5 into 110 canvas pixels.
    bigStar.SetLocalScale({220, 220, 1});
    Text(fiveStars, "purpleStarTitle", "Five purple stars!", {540, 920}, 70, kStarInk);
    Text(fiveStars, "purpleStarHint", "They brought a rare Tumblet\nto the hill.", {540, 1040}, 40,
         kInk);
    MakeButton(fiveStars, "ClosePurpleStarWindow", {540, 1180}, {420, 130}, kGreen,
               Shared([] { return art::IconCheck(60); }), "Great", [m] {
                   if (m) m->ClosePurpleStarWindow();
               });
    fiveStars.Add<core::UiWindow>({.mainControl = "ClosePurpleStarWindow"});
    manager.spottedWindowPurpleStar = &fiveStars;

    // ---- the caught window ----
    GameObject& caught = Window(ui, "caughtWindow", 1100);
    Text(caught, "caughtTitle", "Caught!", {540, 500}, 84, kInk);
    // The feet stand at y = 900 and the creature rises from there, since CreatureAt flips its
    // offsets on the canvas. That leaves the space below for the name at 960.
    Portrait portrait = CreatureAt(caught, "portrait", data, {540, 900, 0}, 380);
    manager.caughtRareCharacterImg = portrait.body;
    manager.caughtRareCharacterLeg = portrait.leg1;
    manager.caughtRareCharacterLeg2 = portrait.leg2;
    manager.caughtCharacterNameText =
        &Text(caught, "caughtCharacterNameText", "", {540, 960}, 64, kStarInk);
    Text(caught, "caughtHint", "It will wait for you in your garden.", {540, 1050}, 40, kInk);
    MakeButton(caught, "Restart", {540, 1190}, {580, 140}, kGreen,
               Shared([] { return art::IconPlay(64); }), "Play again", [m] {
                   if (m) m->Restart();
               });
    MakeButton(caught, "GoHome", {540, 1350}, {580, 130}, kRose,
               Shared([] { return art::IconHome(60); }), "Garden", [m] {
                   if (m) m->GoHome();
               });
    caught.Add<core::UiWindow>({.mainControl = "Restart"});
    manager.caughtWindow = &caught;
}

}  // namespace scenes
