/*
 * Assembles everything a run needs: the manager and its sounds, the player, the step spawner, the
 * camera, the checkpoint flags and the canvas screens. The parts find each other through handles
 * set here, and since several point at one another, some are wired only after both sides exist.
 * Step templates are stored closures that run at each instantiation, so the spawner can keep
 * making pieces after the build ends. Those closures and the character info pointers refer into
 * `data`, which must therefore outlive the scene. Order of creation matters twice over: templates
 * capture objects made before them, and canvas children made later are drawn on top.
 */
#include "scenes/run_scene.hpp"

#include <cmath>
#include <string>

#include "art/art.hpp"
#include "core/animator.hpp"
#include "core/audio.hpp"
#include "core/engine.hpp"
#include "core/physics.hpp"
#include "core/render.hpp"
#include "course/boulder.hpp"
#include "course/disabler.hpp"
#include "course/ground.hpp"
#include "course/ground_layout.hpp"
#include "course/ground_spawner.hpp"
#include "course/player_rotate.hpp"
#include "course/tags.hpp"
#include "run/cam_follow.hpp"
#include "run/coin_bag.hpp"
#include "run/manager_game.hpp"
#include "run/player_controller.hpp"
#include "run/screen_resizer.hpp"
#include "scenes/checkpoint_parts.hpp"
#include "scenes/encounter_parts.hpp"
#include "scenes/hazard_parts.hpp"
#include "scenes/scene_kit.hpp"

namespace scenes {

namespace {

using core::Color;
using core::GameObject;
using core::Image;
using core::Ref;
using core::Vec2;
using core::Vec3;

Image Crown() {
    // The rim goes down first and the slightly smaller gold band over it, which leaves 6 units of
    // rim showing along the bottom. The three points start at y 28, under the band's top edge at
    // 30, so no rim shows between band and points.
    const Color gold = kCrownGold, rim = kCrownRim;
    return core::MeshBuilder()
        .Polygon({{-62, -34}, {62, -34}, {70, 40}, {-70, 40}}, rim)
        .Polygon({{-56, -28}, {56, -28}, {62, 30}, {-62, 30}}, gold)
        .Triangle({-62, 28}, {-30, 28}, {-52, 70}, gold)
        .Triangle({-18, 28}, {18, 28}, {0, 80}, gold)
        .Triangle({30, 28}, {62, 28}, {52, 70}, gold)
        .Circle(0, 2, 10, kCrownJewel)
        .Build();
}

// A bar whose pivot is its left end, so scaling x fills it from the left.
Image MeterFill(float w, float h) {
    // Both shapes are centred on w / 2, which puts their left side near x 0. For the 400 by 26
    // fill the bar spans 0 to 400, and the shine is 389.6 wide and 7.8 high, a little inside it.
    return core::MeshBuilder()
        .RoundedRect(w / 2, 0, w, h, h / 2, kMeterFill)
        .RoundedRect(w / 2, h * 0.18f, w - h * 0.4f, h * 0.3f, h * 0.15f, kMeterFillShine)
        .Build();
}

// ---- course templates ----

core::Template NormalGroundTemplate(const GameData& data, Ref<run::PlayerController> player,
                                    Extras extras) {
    // The closure holds `data` by reference and the player handle and extras by value. It runs
    // again for each step, so nothing may be kept in it that belongs to a single step.
    return {
        "normalGround", [&data, player, extras](GameObject& root) {
            const Tuning& tuning = data.tuning;
            const CoursePictures& pics = data.course;
            root.tag = tags::kNormalGround;
            auto& ground = root.Add<course::Ground>();
            // Children are looked up by index further down, counted in the order they are made.
            // The lines and the spike holder come before the step, so adding, removing or moving a
            // child here must go with a change to GroundLayout.
            GameObject& lines = Child(root, "perfectLines");
            DressPerfectLine(PerfectLine(lines, pics, 0), data, player);
            GameObject& holder = Child(root, "spikeHolder");
            for (int i = 0; i < 3; ++i) {
                // The slots stand at x -1.2, 0 and 1.2. Each starts off in its own right as well
                // as through the holder, so switching the holder on does not by itself show three
                // spikes.
                GameObject& slot = SpikeAt(holder, "spikeSlot" + std::to_string(i),
                                           -1.2f + 1.2f * static_cast<float>(i), tuning.smallSpike,
                                           pics.smallSpike);
                slot.SetActive(false);
            }
            // Off until a flag's move puts spikes here; an active holder also tells the
            // spike manager to leave the ground above bare.
            holder.SetActive(false);
            Sprite(root, "step", pics.normalGround, {0, kSurface, 0});
            // Only the step's picture is scaled to the step's thickness. Scaling the root instead
            // would squash the plant, coins and spikes with it.
            root.child(course::GroundLayout::kNormalStep)->SetLocalScale({1, kStepThickness, 1});
            GameObject& plant = PlantWithPuff(root, data, extras);
            GameObject& coins = Child(root, "coins", {0, kSurface + 0.32f, -0.02f});
            Ref<GameObject> coin[3];
            // The coins sit at x -0.45, 0 and 0.45. With a radius of 0.17 each collider is 0.34
            // wide, so neighbours stay 0.11 apart and are touched one at a time.
            for (int i = 0; i < 3; ++i) {
                GameObject& c = Child(coins, "coin" + std::to_string(i + 1),
                                      {-0.45f + 0.45f * static_cast<float>(i), 0, 0});
                c.tag = tags::kCoin;
                c.Add<core::SpriteRenderer>(pics.coin, core::colors::White, 4);
                core::Collider::Circle(c, {.radius = 0.17f, .layers = kCoursePiece});
                coin[i] = &c;
            }
            // The row starts hidden as a whole, while the three coins under it stay switched on.
            // Showing the row is then enough to show them all.
            coins.SetActive(false);
            Limits(root, pics, tuning.stepHalfWidth, false);
            StepFootprint(root);
            // These handles save users of the step from searching its children. BuildRunScene
            // reads `plant` through them when it dresses the starting steps.
            ground.plant = &plant;
            ground.coins = &coins;
            ground.coin1 = coin[0];
            ground.coin2 = coin[1];
            ground.coin3 = coin[2];
        }};
}

core::Template ClosedGroundTemplate(const GameData& data, Ref<run::PlayerController> player) {
    return {
        "closedGround",
        [&data, player](GameObject& root) {
            // Unlike the normal step, this one gets no Ground component, plant, spikes or coins,
            // so code that asks a piece for its Ground must expect none here.
            const CoursePictures& pics = data.course;
            root.tag = tags::kClosedGround;
            GameObject& top = Child(root, "top");
            // The caps lie at z 0.01, slightly farther from the camera than the step at z 0. They
            // share the `top` child with the perfect line, so all of these can be moved or hidden
            // together.
            Sprite(top, "capLeft", pics.stepEdge, {-1.1f, kSurface, 0.01f});
            Sprite(top, "capRight", pics.stepEdge, {1.1f, kSurface, 0.01f});
            DressPerfectLine(PerfectLine(top, pics, 0), data, player);
            Sprite(root, "step", pics.closedGround, {0, kSurface, 0});
            // The step is the second child here, after `top`, so this index differs in origin from
            // the normal step's and depends on `top` being made first.
            root.child(course::GroundLayout::kClosedStep)->SetLocalScale({1, kStepThickness, 1});
            Limits(root, pics, data.tuning.stepHalfWidth, false);
            StepFootprint(root);
        },
        false};
}

core::Template SignGroundTemplate(const GameData& data) {
    return {"groundWithSign", [&data](GameObject& root) {
                root.tag = tags::kHillGround;
                Sprite(root, "step", data.course.signGround, {0, kSurface, 0});
                // Child 0 is the step only because its sprite is the first child made. Anything
                // added to the root before it would be scaled instead.
                root.child(0)->SetLocalScale({1, kStepThickness, 1});
                Limits(root, data.course, data.tuning.stepHalfWidth, true);
                StepFootprint(root);
            }};
}

core::Template BoulderTemplate(const GameData& data, Ref<run::CamFollow> cam,
                               Ref<course::GroundSpawner> spawner, Ref<GameObject> bottomDisabler) {
    // Copying by value takes the whole GameData that the reference names, so this closure reads
    // its own copy, while the step templates read the caller's. The three handles are copied too
    // and must already be set when the template is built.
    return {"boulder", [=](GameObject& root) {
                root.tag = tags::kDie;
                core::Collider::Circle(root,
                                       {.radius = 0.4f, .moving = true, .layers = kCoursePiece});
                auto& boulder = root.Add<course::Boulder>();
                // The picture sits on a child of the object with the collider, so it can be turned
                // without turning the collider's object.
                GameObject& roller = Child(root, "roller", {0, 0, -0.05f});
                roller.Add<core::SpriteRenderer>(data.course.boulder, core::colors::White, 5);
                boulder.cam = cam;
                boulder.ground = spawner;
                boulder.bottomDisabler = bottomDisabler;
                boulder.roller = &roller;
            }};
}

// ---- the player ----

struct PlayerParts {
    // BuildRunScene hands these on to the manager. The controller holds the same renderers, so a
    // change made through either one shows on the same creature.
    Ref<run::PlayerController> controller;
    Ref<core::SpriteRenderer> body, leg1, leg2;
};

// The walk: legs swing, the body bobs.
core::Animator::State RunState(Ref<GameObject> body, Ref<GameObject> leg1, Ref<GameObject> leg2) {
    // One sine wave fills the 0.36 s loop, so the end meets the start without a jump. At t 0.09
    // the phase is a quarter turn: leg1 is at 28, leg2 at -28 and the body at its highest, -0.245.
    // The absolute value makes the body rise twice per loop, once for each leg's swing. The body's
    // x and z are read back and kept.
    return {0.36f, true, [=](GameObject&, float t) {
                float phase = t / 0.36f * core::kTwoPi;
                if (leg1) leg1->SetLocalRotation(28 * std::sin(phase));
                if (leg2) leg2->SetLocalRotation(-28 * std::sin(phase));
                if (body) {
                    Vec3 p = body->localPosition();
                    body->SetLocalPosition({p.x, -0.27f + 0.025f * std::abs(std::sin(phase)), p.z});
                }
            }};
}

PlayerParts BuildPlayer(core::Engine& engine, const GameData& data, Vec3 at) {
    GameObject& player = engine.CreateObject("player");
    player.tag = tags::kPlayer;
    player.SetLocalPosition(at);
    // The box reaches from y -0.38 to 0.14 around the player's origin and 0.23 to each side. It
    // belongs to the root, so nothing done to the look below changes it.
    core::Collider::Box(player, {.size = {0.46f, 0.52f},
                                 .offset = {0, -0.12f},
                                 .moving = true,
                                 .layers = {.layer = kPlayerLayer}});
    auto& controller = player.Add<run::PlayerController>();

    // Everything drawn of the creature hangs from this child, which lets the picture be mirrored
    // and animated without disturbing the root's collider. Its negative z brings it nearer the
    // camera.
    GameObject& look = Child(player, "characterAnim", {0, 0, -0.05f});
    GameObject& glow = Child(look, "invincibleParticle", {0, 0.02f, 0.01f});
    glow.Add<core::SpriteRenderer>(Shared([] { return art::ZapGlow(); }), core::colors::White, 6);
    auto& glowAnim = glow.Add<core::Animator>();
    glowAnim.decoration = true;  // the swirl's size: no collider under it
    glowAnim.states["Pulse"] = {0.5f, true, [](GameObject& o, float t) {
                                    // The scale swings between 0.88 and 1.12, with the first peak
                                    // at t 0.125.
                                    float s = 1 + 0.12f * std::sin(t / 0.5f * core::kTwoPi);
                                    o.SetLocalScale({s, s, 1});
                                }};
    glowAnim.defaultState = "Pulse";
    glow.Add<course::PlayerRotate>();  // the twinkles swirl round the creature
    // Starts hidden; the controller receives the handle further down. The pulse and the swirl sit
    // on this same object, so one switch governs both.
    glow.SetActive(false);
    GameObject& leg1 = Child(look, "leg1", {-0.12f, -0.25f, 0});
    auto& leg1Sprite = leg1.Add<core::SpriteRenderer>(Shared([] { return art::CreatureLeg(); }),
                                                      core::colors::White, 7);
    GameObject& leg2 = Child(look, "leg2", {0.12f, -0.25f, 0});
    auto& leg2Sprite = leg2.Add<core::SpriteRenderer>(Shared([] { return art::CreatureLeg(); }),
                                                      core::colors::White, 7);
    GameObject& body = Child(look, "body", {0, -0.27f, 0});
    // The creature starts with the first character's picture, so the character list needs at least
    // one entry. The order of 8 draws the body over the legs at 7 and the glow at 6.
    auto& bodySprite =
        body.Add<core::SpriteRenderer>(data.characters.characterSprites[0], core::colors::White, 8);
    auto& runAnim = look.Add<core::Animator>();
    runAnim.decoration = true;  // the legs and body under the look, which has no collider
    runAnim.states["Run"] = RunState(&body, &leg1, &leg2);
    runAnim.defaultState = "Run";

    // Flashes the creature while it is invincible.
    auto& invincibleAnim = player.Add<core::Animator>();
    invincibleAnim.decoration = true;  // tints only
    // The closure outlives this function, so it takes handles by value rather than the local
    // references. Each is tested before use, so a missing renderer is skipped.
    Ref<core::SpriteRenderer> bodyRef(bodySprite), leg1Ref(leg1Sprite), leg2Ref(leg2Sprite);
    invincibleAnim.states["Glow"] = {0.3f, true, [=](GameObject&, float t) {
                                         // k runs from 0 to 1. At 0 the tint is plain white; at 1
                                         // it is red 1, green 0.85, blue 0.55, a warm yellow. The
                                         // loop starts halfway, at green 0.925 and blue 0.775.
                                         float k = 0.5f + 0.5f * std::sin(t / 0.3f * core::kTwoPi);
                                         Color flash{1, 1 - 0.15f * k, 0.55f + 0.45f * (1 - k), 1};
                                         if (bodyRef) bodyRef->color = flash;
                                         if (leg1Ref) leg1Ref->color = flash;
                                         if (leg2Ref) leg2Ref->color = flash;
                                     }};
    invincibleAnim.defaultState = "Glow";
    // Disabled at first, so the sprites keep their plain white until something enables this
    // animator through the controller's handle.
    invincibleAnim.SetEnabled(false);

    // A small pool of bursts, so one can start while an earlier one is still falling. The tuning
    // value sets its size, and zero leaves the controller's list empty.
    for (int i = 0; i < data.tuning.leafParticles; ++i) {
        GameObject& burst = Child(player, "leafParticles" + std::to_string(i), {0, -0.4f, -0.06f});
        auto& puff = burst.Add<core::Animator>();
        puff.decoration = true;  // the leaves; the controller reads only the burst's switch
        std::vector<Ref<GameObject>> leaves;
        for (int j = 0; j < 4; ++j) {
            // Odd leaves take the puff colour and even ones the lighter one, two of each in a
            // burst.
            const Image& leaf = j % 2 ? Shared([] { return art::Leaf(kPuffLeaf); })
                                      : Shared([] { return art::Leaf(kLeafBurstLight); });
            leaves.emplace_back(
                &Sprite(burst, "leaf", leaf, {}, core::colors::White, 9).gameObject());
        }
        puff.states["Puff"] = {
            0.6f, false, [leaves](GameObject&, float t) {
                // k goes from 0 to 1 over the 0.6 s. The four leaves get directions -0.75, -0.25,
                // 0.25 and 0.75, so the outer ones end 0.675 to the side. Height is 0.35k - 0.5k²,
                // which peaks near 0.06 at k 0.35 and ends at -0.15, so the leaves hop up and then
                // drop.
                float k = t / 0.6f;
                for (size_t j = 0; j < leaves.size(); ++j) {
                    if (!leaves[j]) continue;
                    float dir = (static_cast<float>(j) - 1.5f) * 0.5f;
                    leaves[j]->SetLocalPosition({dir * k * 0.9f, 0.35f * k - 0.5f * k * k, 0});
                    leaves[j]->SetLocalRotation(200 * k * dir);
                    // Full size until k 0.8, then a straight shrink: 0.5 at k 0.9 and 0 at the
                    // end. The factor 5 makes the two pieces meet at 1, so no leaf pops in size.
                    float s = k < 0.8f ? 1.0f : (1 - k) * 5;
                    leaves[j]->SetLocalScale({s, s, 1});
                }
            }};
        puff.defaultState = "Puff";
        // The puff does not loop, so switching the burst on is what plays it. It is left off here
        // so that nothing bursts when the scene starts.
        puff.playOnEnable = true;
        burst.SetActive(false);
        controller.leafParticles.emplace_back(&burst);
    }

    controller.moveSpeed = data.tuning.moveSpeed;
    controller.moveLeft = data.tuning.moveLeft;
    controller.jumpSpeed = data.tuning.jumpSpeed;
    controller.characterAnim = &look;
    controller.invincibleParticle = &glow;
    controller.invincibleAnim = &invincibleAnim;
    controller.runAnim = &runAnim;
    controller.body = &bodySprite;
    controller.leg1 = &leg1Sprite;
    controller.leg2 = &leg2Sprite;
    // A pointer into the caller's data, not a copy, so it holds only as long as `data` does.
    controller.info = &data.characters;
    controller.bounceSound =
        &player.Add<core::AudioSource>({.clip = data.sounds.bounce, .volume = 0.6f});
    controller.zapSound = &player.Add<core::AudioSource>({.clip = data.sounds.zap, .volume = 0.8f});
    // Mirrors only the look. The run animation writes to the legs and body beneath it and not to
    // the look's own scale, so the mirroring lasts.
    if (controller.moveLeft) look.SetLocalScale({-1, 1, 1});
    return {&controller, &bodySprite, &leg1Sprite, &leg2Sprite};
}

// ---- the screens ----

struct Screens {
    Ref<GameObject> gameOverScene, homeButton, fade, reviveWindow, crown, perfectBar,
        starExplaination, bonusBag;
};

void BuildHud(GameObject& ui, run::ManagerGame& manager) {
    // Positions are in a canvas 1080 wide and 1920 high with its centre at 540, 960. Each readout
    // that changes is handed to the manager as it is made.
    Color white = core::colors::White;
    manager.scoreText =
        &Text(ui, "scoreText", "0", {540, 200}, 150, white, core::TextAlign::Center, kOutline);
    // Room for seven digits to the right of the coin.
    Sprite(ui, "coinIcon", Shared([] { return art::CoinIcon(60); }), {740, 96, 0});
    manager.coinText =
        &Text(ui, "coinText", "0", {785, 96}, 52, white, core::TextAlign::Left, kOutline);
    GameObject& star =
        Sprite(ui, "starIcon", Shared([] { return art::Star(0.5f); }), {80, 96, 0}).gameObject();
    star.SetLocalScale({64, 64, 1});
    manager.starText =
        &Text(ui, "starText", "0 / 5", {130, 96}, 56, white, core::TextAlign::Left, kOutline);
    Sprite(ui, "perfectMeter", Shared([] { return art::Meter(420, 40); }), {540, 330, 0});
    // The bar starts at the left end of the meter's inside. The meter is 420 wide around 540, so
    // it spans 330 to 750; the 400 wide fill runs from 340 to 740 and leaves 10 at each end. An x
    // scale of 0 is empty and 1 is full.
    GameObject& bar = Child(ui, "perfectBar", {340, 330, 0});
    bar.Add<core::SpriteRenderer>(Shared([] { return MeterFill(400, 26); }));
    bar.SetLocalScale({0, 1, 1});
    manager.perfectBar = &bar;

    // Below the bottom step, clear of the creature standing on it until the first tap.
    GameObject& hint = Child(ui, "starExplaination", {540, 1812, 0});
    // The panel is 176 high around y 1812, so it spans 1724 to 1900 and stays within the canvas.
    hint.Add<core::SpriteRenderer>(Shared([] { return art::Panel(960, 176, kPanel); }));
    Text(hint, "starHint", "Catch purple stars:\nfive of them bring a rare Tumblet!", {0, 0}, 42);
    hint.SetActive(false);
    manager.starExplaination = &hint;
}

void BuildResults(GameObject& ui, core::Engine& engine, run::ManagerGame& manager,
                  const GameData& data) {
    // The buttons below keep this handle by value, since they are pressed long after this function
    // returns, and each tests it before calling the manager.
    Ref<run::ManagerGame> m(manager);
    GameObject& screen = Child(ui, "gameOverScene");
    Sprite(screen, "shade", FullScreen(kShade), {540, 960, 0});
    Sprite(screen, "panel", Shared([] { return art::Panel(880, 1200, kPanel); }), {540, 900, 0});
    manager.resultsTitleText = &Text(screen, "resultsTitle", "Nice climb!", {540, 400}, 60, kInk);
    const Color caption = kMuted;
    Text(screen, "scoreCaption", "SCORE", {540, 510}, 44, caption);
    manager.endGameScoreText = &Text(screen, "endGameScoreText", "0", {540, 640}, 130, kInk);
    // Right of the widest score, inside the panel.
    GameObject& crown = Child(screen, "crown", {840, 560, 0});
    crown.Add<core::SpriteRenderer>(Shared([] { return Crown(); }));
    Text(crown, "crownText", "New best!", {0, 80}, 34, kRose);
    // The caption is a child of the crown, so it tilts and hides along with it.
    crown.SetLocalRotation(-12);
    crown.SetActive(false);
    manager.crown = &crown;

    Text(screen, "bestCaption", "BEST", {270, 780}, 40, caption);
    manager.endGameHighscoreText = &Text(screen, "endGameHighscoreText", "0", {270, 856}, 64, kInk);
    Text(screen, "starsCaption", "STARS", {540, 780}, 40, caption);
    manager.endGameStarText = &Text(screen, "endGameStarText", "0 / 5", {540, 856}, 64, kInk);
    Text(screen, "perfectCaption", "PERFECT", {810, 780}, 40, caption);
    manager.endGamePerfectText = &Text(screen, "endGamePerfectText", "0", {810, 856}, 64, kInk);
    // A row of its own: the saved total runs to seven digits, and the bonus makes it bigger.
    Text(screen, "coinsCaption", "COINS", {540, 950}, 40, caption);
    manager.endGameCoinsText = &Text(screen, "endGameCoinsText", "0", {540, 1050}, 76, kInk);

    MakeButton(screen, "Restart", {540, 1210}, {560, 140}, kGreen,
               Shared([] { return art::IconPlay(70); }), "Play again", [m] {
                   if (m) m->Restart();
               });
    MakeButton(screen, "OpenCharacterMenu", {370, 1385}, {300, 120}, kBlue,
               Shared([] { return art::IconCharacter(64); }), "", [m] {
                   if (m) m->OpenCharacterMenu();
               });
    MakeButton(screen, "OpenLeaderboard", {710, 1385}, {300, 120}, kOrange,
               Shared([] { return art::IconLeaderboard(64); }), "", [m] {
                   if (m) m->OpenLeaderboard();
               });

    // The bonus bag: part of the results, shown in the runs the bonus countdown allows.
    GameObject& bag = Child(screen, "gameOverBonusCoin", {540, 1650, 0});
    bag.Add<core::SpriteRenderer>(Shared([] { return art::Panel(520, 170, kBagPanel); }));
    Sprite(bag, "bag", Shared([] { return art::CoinBag(120); }), {-170, 0, 0});
    Text(bag, "bonusText", "+500", {30, -22}, 64, kBagInk);
    Sprite(bag, "adIcon", Shared([] { return art::IconAd(48); }), {30, 40, 0}, kMuted);
    Text(bag, "bonusHint", "Watch", {130, 40}, 36, kMuted);
    auto& coinBag = bag.Add<run::CoinBag>();
    // The bag reports to the manager through this handle, while the button below goes through the
    // bag's own OnTap and not straight to the manager.
    coinBag.gameMan = m;
    Ref<run::CoinBag> bagRef(coinBag);
    // The tap area has the same 520 by 170 size as the panel, so the whole bag responds.
    bag.Add<core::Button>("WatchAdToGetBonus", Vec2{520, 170}, [bagRef] {
        if (bagRef) bagRef->OnTap();
    });
    bag.SetActive(false);
    manager.gameOverBonusCoin = &bag;
    // The main control is given by name and must match the button made above. Renaming one means
    // renaming the other.
    screen.Add<core::UiWindow>({.mainControl = "Restart"});
    screen.SetActive(false);
    manager.gameOverScene = &screen;

    // Parented to the canvas and not to the results screen, so it has to be shown and hidden
    // through its own handle.
    GameObject& home = MakeButton(ui, "GoHome", {130, 1810}, {170, 130}, kRose,
                                  Shared([] { return art::IconHome(64); }), "", [m] {
                                      if (m) m->GoHome();
                                  });
    home.SetActive(false);
    manager.homeButton = &home;

    // The revive offer.
    GameObject& revive = Child(ui, "reviveWindow");
    Sprite(revive, "shade", FullScreen(kShade), {540, 960, 0});
    Sprite(revive, "panel", Shared([] { return art::Panel(860, 1240, kPanel); }), {540, 920, 0});
    Text(revive, "reviveTitle", "Keep climbing?", {540, 470}, 64, kInk);
    GameObject& portrait = Child(revive, "portrait", {540, 730, 0});
    // The creature's pictures are sized in world units, so the portrait enlarges them for the
    // canvas. A leg offset of 0.12 becomes 36 canvas units, and 0.02 becomes 6.
    portrait.SetLocalScale({300, 300, 1});
    // Canvas y grows downward: the legs' tops sit just above the body's bottom.
    auto& leg1 =
        Sprite(portrait, "leg1", Shared([] { return art::CreatureLeg(); }), {-0.12f, -0.02f, 0});
    auto& leg2 =
        Sprite(portrait, "leg2", Shared([] { return art::CreatureLeg(); }), {0.12f, -0.02f, 0});
    // Made after the legs so that it is drawn over their tops. The manager gets all three sprites
    // and can change the creature shown.
    auto& image = Sprite(portrait, "image", data.characters.characterSprites[0], {0, 0, 0});
    manager.reviveWindowCharacterImg = &image;
    manager.reviveWindowCharacterLeg = &leg1;
    manager.reviveWindowCharacterLeg2 = &leg2;
    // Name, step count and price start empty, so they need filling before the window is shown.
    manager.reviveCharacterNameText =
        &Text(revive, "reviveCharacterNameText", "", {540, 840}, 60, kInk);
    manager.reviveStepCountText =
        &Text(revive, "reviveStepCountText", "", {540, 930}, 64, kReviveInk);
    Text(revive, "reviveHint", "A rare Tumblet is near!", {540, 1010}, 44, kMuted);
    manager.reviveAmountText = &Text(revive, "reviveAmountText", "", {540, 1090}, 56, kInk);
    MakeButton(revive, "PayToRevive", {540, 1210}, {520, 140}, kGreen,
               Shared([] { return art::CoinIcon(64); }), "Revive", [m] {
                   if (m) m->PayToRevive();
               });
    MakeButton(revive, "WatchAdToRevive", {540, 1380}, {520, 140}, kBlue,
               Shared([] { return art::IconAd(64); }), "Watch", [m] {
                   if (m) m->WatchAdToRevive();
               });
    // In the panel's corner, clear of the title.
    MakeButton(revive, "CancelRevive", {890, 380}, {110, 110}, kRose,
               Shared([] { return art::IconClose(52); }), "", [m] {
                   if (m) m->CancelRevive();
               });
    revive.Add<core::UiWindow>({.mainControl = "PayToRevive"});
    revive.SetActive(false);
    manager.reviveWindow = &revive;
    (void)engine;
}

// Covers the screen while the home scene loads. Made last, so it is drawn over every window.
void BuildFade(GameObject& ui, run::ManagerGame& manager) {
    manager.fade = &FadeCover(ui, "fade", 0.5f);
}

}  // namespace

void BuildRunScene(core::Engine& engine, const GameData& data) {
    const Tuning& tuning = data.tuning;
    float d = tuning.distanceToNextSpawn;

    // ---- the manager and its sounds ----
    GameObject& managerObject = engine.CreateObject("gameManager");
    // Made before the rest because the spawner, controller, flags and screens all point at it. Its
    // own handles are filled in bit by bit through this function and the screen builders.
    auto& manager = managerObject.Add<run::ManagerGame>();
    manager.info = &data.characters;
    manager.collectCoinSound =
        &managerObject.Add<core::AudioSource>({.clip = data.sounds.coin, .volume = 0.7f});
    manager.collectStarSound =
        &managerObject.Add<core::AudioSource>({.clip = data.sounds.catchTune, .volume = 0.8f});
    manager.jumpSound =
        &managerObject.Add<core::AudioSource>({.clip = data.sounds.jump, .volume = 0.8f});
    manager.hitSound =
        &managerObject.Add<core::AudioSource>({.clip = data.sounds.hit, .volume = 0.9f});
    // The music has its own object, handed over whole, so it can be switched off without silencing
    // the effects on the manager's object.
    GameObject& bgm = engine.CreateObject("bgm");
    bgm.Add<core::AudioSource>({.clip = data.sounds.music,
                                .volume = 0.35f,
                                .loop = true,
                                .playOnAwake = true,
                                .music = true});
    manager.bgm = &bgm;

    // The player comes first: the perfect lines of the starting steps point at it.
    PlayerParts player = BuildPlayer(engine, data, {0, kWalkHeight, 0});
    Ref<GameObject> playerObject(&player.controller->gameObject());
    Extras extras = MakeCourseExtras();

    // ---- the spawner and the starting steps ----
    GameObject& spawnerObject = engine.CreateObject("groundSpawner");
    auto& spawner = spawnerObject.Add<course::GroundSpawner>();
    spawner.gameMan = &manager;
    spawner.distanceToNextSpawn = d;
    spawner.delayStart = tuning.delayStart;
    // Templates that take the player capture its handle here, by value, so they can only be built
    // once BuildPlayer has returned.
    spawner.normalGround = NormalGroundTemplate(data, player.controller, extras);
    spawner.closedGround = ClosedGroundTemplate(data, player.controller);
    spawner.hazardGrounds = HazardGroundTemplates(data, extras, playerObject);
    spawner.groundWithSign = SignGroundTemplate(data);
    // Each step lies d above the last and 0.1 farther from the camera. Step 2, for example, is at
    // y 2d and z 0.2.
    for (int i = 0; i < tuning.startingGrounds; ++i) {
        GameObject& piece = engine.Instantiate(
            spawner.normalGround, {0, d * static_cast<float>(i), 0.1f * static_cast<float>(i)});
        // Plants alternate sides: even steps get x -1.3 and odd ones 1.2. SetPosition works in
        // world space, so the current y and z are read back to keep each plant at its step's
        // height and depth.
        if (auto* g = piece.Get<course::Ground>(); g && g->plant) {
            g->plant->SetActive(true);
            g->plant->SetPosition(
                {i % 2 ? 1.2f : -1.3f, g->plant->position().y, g->plant->position().z});
        }
        // Every starting step goes into both lists in climbing order. The props added later rely
        // on that order in `grounds`.
        spawner.grounds.emplace_back(&piece);
        spawner.checkPointGrounds.emplace_back(&piece);
    }

    // ---- the player, its fall and the camera ----
    GameObject& dead = engine.CreateObject("playerDeadBody");
    // The z of -0.5 puts the fallen body nearer the camera than the player at 0, so it passes in
    // front of the steps as it drops.
    dead.SetLocalPosition({0, kWalkHeight, -0.5f});
    auto& deadSprite = Sprite(dead, "sprite", data.characters.characterSprites[0], {0, -0.27f, 0},
                              core::colors::White, 8);
    deadSprite.gameObject().SetLocalScale({1, -1, 1});  // fallen on its back
    auto& rb = dead.Add<core::Rigidbody>({.gravityScale = 1.0f, .mass = 0.5f});
    // Off from the start, so the body is neither seen nor falling until the manager needs it.
    dead.SetActive(false);

    GameObject& cameraObject = engine.CreateObject("camera");
    cameraObject.SetLocalPosition({0, kWalkHeight + 3, -10});
    auto& camera = cameraObject.Add<core::Camera>(tuning.orthographicSize, kSkyCamera);
    auto& follow = cameraObject.Add<run::CamFollow>();
    follow.player = &player.controller->gameObject();
    follow.followSpeed = tuning.followSpeed;
    cameraObject.Add<run::ScreenResizer>().cam = &camera;
    // Sky and hills are children of the camera, so they stay in view as it climbs. The sky is at
    // depth 200, behind the hills at 150.
    Sprite(cameraObject, "sky", Shared([] { return art::Sky(); }), {0, 0, 200}).backdrop = true;
    // The orthographic size is half the view's height, so this offset puts the hills' origin on
    // the bottom edge of the view.
    Sprite(cameraObject, "hills", Shared([] { return art::HillBackdrop(); }),
           {0, -tuning.orthographicSize, 150})
        .backdrop = true;
    // Sits below the view's bottom edge by the tuned distance and follows the camera. Its local z
    // of 10 cancels the camera's -10 and leaves it at world depth 0.
    GameObject& bottomDisabler =
        Child(cameraObject, "bottomDisabler",
              {0, -tuning.orthographicSize - tuning.disablerBelowView, 10});
    // Set this late because the template captures the camera follower, the spawner and the
    // disabler line, the last of which has only just been made.
    spawner.boulderToSpawn = BoulderTemplate(data, &follow, &spawner, &bottomDisabler);
    CleanUpArea(cameraObject, data, playerObject).Get<course::Disabler>()->spawner = &spawner;

    // BuildPlayer could not set these: the spawner's templates need the player, and the player
    // needs the spawner, so the loop is closed here.
    run::PlayerController& controller = *player.controller;
    controller.groundSpawner = &spawner;
    controller.cam = &follow;
    controller.gameMan = &manager;

    // ---- the checkpoint flags and the spikes and perfect lines their moves place ----
    CheckpointParts flags = BuildCheckpoints(engine, data, &manager, &spawner);
    controller.checkpoint1 = flags.checkpoint1;
    controller.checkpoint2 = flags.checkpoint2;

    manager.player = player.controller;
    manager.playerBody = player.body;
    manager.playerLeg = player.leg1;
    manager.playerLeg2 = player.leg2;
    manager.playerDeadBody = &dead;
    manager.playerDeadBodySprite = &deadSprite;
    manager.playerRb = &rb;
    manager.cam = &follow;

    // ---- the enemy step after the starting ones, and the props on those ----
    spawner.enemyGround = EnemyGroundTemplate(data, extras, {player.controller, &follow, &manager});
    // The starting steps end at d times one less than their count, so this height is the next free
    // one. With 5 starting steps the last is at 4d and the enemy step at 5d.
    PlaceEnemyGround(spawner, d * static_cast<float>(tuning.startingGrounds));
    // These two lines index the first and second starting steps directly, so `startingGrounds`
    // must be at least 2.
    Pinwheel(*spawner.grounds[0], extras, player.controller, tuning.course.propRollSpeed,
             {1.85f, kSurface, 0.03f});
    Snail(*spawner.grounds[1], extras, {-1.75f, kSurface, -0.01f});

    // ---- the screens ----
    GameObject& ui = engine.CreateUiRoot("canvas");
    // The scale sits on the root, so every screen below can use the same 1080 by 1920 coordinates.
    ui.SetLocalScale({kCanvasScale, kCanvasScale, 1});
    BuildHud(ui, manager);
    BuildEncounterMeter(ui, manager);
    BuildResults(ui, engine, manager, data);
    // Runs after the results are built and before the fade, and takes the canvas, so what it adds
    // there lies over the results and under the fade.
    BuildEncounters(engine, data, manager, spawner,
                    {cameraObject, tuning.orthographicSize, player.controller->gameObject(), ui});
    BuildFade(ui, manager);
}

}  // namespace scenes
