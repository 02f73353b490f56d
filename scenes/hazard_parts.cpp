#include "scenes/hazard_parts.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "art/art.hpp"
#include "art/course.hpp"
#include "core/animator.hpp"
#include "core/audio.hpp"
#include "core/physics.hpp"
#include "core/render.hpp"
#include "course/crazy_spinning_spike.hpp"
#include "course/disabler.hpp"
#include "course/enemy_die.hpp"
#include "course/enemy_move.hpp"
#include "course/ground_spawner.hpp"
#include "course/moving_spike.hpp"
#include "course/pattern_spike.hpp"
#include "course/plant.hpp"
#include "course/play_animation_on_trigger.hpp"
#include "course/roll.hpp"
#include "course/shaking_moving_spike.hpp"
#include "course/shaking_moving_spike2.hpp"
#include "course/spike_audio.hpp"
#include "course/spin.hpp"
#include "course/tags.hpp"
#include "onboarding/delay_disable.hpp"
#include "onboarding/slow_anim.hpp"
#include "scenes/checkpoint_parts.hpp"
#include "scenes/scene_kit.hpp"
#include "sound/sounds.hpp"

namespace scenes {

namespace {

using core::Color;
using core::GameObject;
using core::Image;
using core::Ref;
using core::Vec3;

using core::kTwoPi;

// The step picture, its height squeezed to the step thickness.
constexpr float kStepDepth = art::kStepHeight * kStepThickness;

// Pattern spikes stand where the normal ground's spike slots do.
constexpr float kPatternX[3] = {-1.2f, 0, 1.2f};

// How far the props' parts reach.
constexpr float kPinwheelRadius = 0.22f;
constexpr float kPinwheelStick = 0.62f;
constexpr float kAreaWidth = 14;  // wider than any view
// The area only sees a ground whose footprint it overlaps at the end of some frame, so it must
// be deeper than the view climbs in one frame: by 10,000 points the pace carries the creature
// (and the view with it) about 11 units a frame. Deeper still costs a contact per fixture inside.
constexpr float kAreaDepth = 12;

// ---- shared pieces of a hazard ground ----

void HazardStep(GameObject& root, const GameData& data) {
    root.tag = tags::kHillGround;
    Sprite(root, "step", data.course.hazardGround, {0, kSurface, 0})
        .gameObject()
        .SetLocalScale({1, kStepThickness, 1});
    Limits(root, data.course, data.tuning.stepHalfWidth, true);
    StepFootprint(root);
}

// The hazard's one sound, silent until its fade has measured the distance to the player.
core::AudioSource& HazardSound(GameObject& root, const core::Sound& clip, Ref<GameObject> player,
                               bool loop) {
    auto& au =
        root.Add<core::AudioSource>({.clip = clip, .volume = 0, .loop = loop, .playOnAwake = loop});
    auto& fade = root.Add<course::SpikeAudio>();
    fade.au = &au;
    fade.player = player;
    return au;
}

// A spike row that moves every frame, so its collider gets a body of its own.
GameObject& MovingSpikeRow(GameObject& root, const std::string& name, float x, SpikeSize size,
                           const Image& picture) {
    GameObject& spike = Child(root, name, {x, kSurface, -0.02f});
    spike.tag = tags::kDie;
    spike.Add<core::SpriteRenderer>(picture, kWhite, 2);
    core::Collider::Box(spike, {.size = {size.width * 0.8f, size.height * 0.8f},
                                .offset = {0, size.height * 0.4f},
                                .moving = true,
                                .layers = kCoursePiece});
    return spike;
}

// A spike ball resting on the step; its picture turns on a child so the collider stays still.
GameObject& SpikeBallAt(GameObject& root, const std::string& name, float x, const Image& picture,
                        course::Spin*& spin) {
    GameObject& ball = Child(root, name, {x, kSurface + kSpikeBallRadius, -0.02f});
    ball.tag = tags::kDie;
    core::Collider::Circle(
        ball, {.radius = kSpikeBallRadius * 0.8f, .moving = true, .layers = kCoursePiece});
    GameObject& look = Child(ball, "ball");
    look.Add<core::SpriteRenderer>(picture, kWhite, 2);
    spin = &look.Add<course::Spin>();
    return ball;
}

// ---- the beetle's poses ----

struct BeetleParts {
    Ref<GameObject> body, flat;
    std::vector<Ref<GameObject>> legs;
};

core::Animator::State BeetleWalk(BeetleParts parts) {
    constexpr float kLength = 0.4f;
    return {kLength, true, [parts](GameObject&, float t) {
                float phase = t / kLength * kTwoPi;
                for (size_t i = 0; i < parts.legs.size(); ++i) {
                    if (!parts.legs[i]) continue;
                    float side = i % 2 ? -1.0f : 1.0f;
                    parts.legs[i]->SetLocalRotation(26 * side * std::sin(phase));
                }
                if (parts.body) {
                    Vec3 p = parts.body->localPosition();
                    float bob = 0.012f * std::abs(std::sin(phase));
                    parts.body->SetLocalPosition({p.x, bob, p.z});
                }
            }};
}

// Flattened on its back: a quick squash that settles.
core::Animator::State BeetleDie(BeetleParts parts) {
    constexpr float kLength = 0.3f;
    return {kLength, false, [parts](GameObject&, float t) {
                if (parts.body) parts.body->SetActive(false);
                for (const auto& leg : parts.legs)
                    if (leg) leg->SetActive(false);
                if (!parts.flat) return;
                parts.flat->SetActive(true);
                float k = 1 - std::min(t / kLength, 1.0f);
                float wobble = std::sin(t / kLength * kTwoPi) * k;
                parts.flat->SetLocalScale({1 + 0.3f * k + 0.08f * wobble, 1 - 0.4f * k, 1});
            }};
}

}  // namespace

Extras MakeCourseExtras() {
    // Made once and shared by every run after: the pictures never change, and the sounds are
    // synthesised by their first play, once.
    static const Extras shared = [] {
        auto e = std::make_shared<CourseExtras>();
        e->movingBall = art::SpikeBall(kSpikeBallRadius, kRollingBallCore);
        e->crazyBall = art::SpikeBall(kSpikeBallRadius, kLeapingBallCore);
        e->beetleBody = art::BeetleBody();
        e->beetleLeg = art::BeetleLeg();
        e->beetleFlat = art::BeetleFlat();
        e->petal = art::Petal(kPetal);
        e->petalPink = art::Petal(kPetalPink);
        e->leaf = art::Leaf(kPuffLeaf);
        e->pinwheel = art::Pinwheel(kPinwheelRadius);
        e->pinwheelStick = art::PinwheelStick(kPinwheelStick);
        e->snailShell = art::SnailShell();
        e->snailBody = art::SnailBody();
        e->spikeClack = core::SoundClip::Deferred("spikeClack", sound::SpikeClack);
        e->spikeRattle = core::SoundClip::Deferred("spikeRattle", sound::SpikeRattle);
        e->spikeWhoosh = core::SoundClip::Deferred("spikeWhoosh", sound::SpikeWhoosh);
        e->spikeRoll = core::SoundClip::Deferred("spikeRoll", sound::SpikeRoll);
        return Extras(e);
    }();
    return shared;
}

void StepFootprint(GameObject& root) {
    core::Collider::Box(root, {.size = {art::kStepWidth, kStepDepth},
                               .offset = {0, kSurface - kStepDepth / 2},
                               .layers = kStepFootprint});
}

// ---- hazard grounds ----

namespace {

// What a hazard's own parts are built on: its ground's root, already a bare step with the
// hazard's sound, the game's data and the shared pictures.
struct HazardSite {
    GameObject& root;
    const GameData& data;
    const CourseExtras& extras;
    core::AudioSource& au;
};

// Three spikes switching between patterns; the hard ones are large and never show the pattern
// with a gap in the middle.
void PatternSpikes(const HazardSite& site, bool hard) {
    const SpikeSize& size = hard ? site.data.tuning.largeSpike : site.data.tuning.smallSpike;
    const Image& picture = hard ? site.data.course.largeSpike : site.data.course.smallSpike;
    Ref<GameObject> spikes[3];
    for (int i = 0; i < 3; ++i) {
        // Off until the first pattern shows, so no spike stands for a frame.
        GameObject& spike =
            SpikeAt(site.root, "spike" + std::to_string(i + 1), kPatternX[i], size, picture);
        spike.SetActive(false);
        spikes[i] = &spike;
    }
    auto& pattern = site.root.Add<course::PatternSpike>();
    pattern.spike1 = spikes[0];
    pattern.spike2 = spikes[1];
    pattern.spike3 = spikes[2];
    pattern.hard = hard;
    pattern.interval = site.data.tuning.course.patternInterval;
    pattern.au = &site.au;
}

void RollingBall(const HazardSite& site) {
    course::Spin* spin = nullptr;
    GameObject& ball = SpikeBallAt(site.root, "movingSpike", -1.2f, site.extras.movingBall, spin);
    auto& move = ball.Add<course::MovingSpike>();
    move.moveLeft = false;
    move.speed = site.data.tuning.course.movingSpikeSpeed;
    spin->movingSpike = &move;
}

// A large spike row at x, jerked about by a shaking spike of the kind `Shaker`.
template <class Shaker>
void ShakingRow(const HazardSite& site, float x, float interval) {
    GameObject& spike = MovingSpikeRow(site.root, "shakingSpike", x, site.data.tuning.largeSpike,
                                       site.data.course.largeSpike);
    auto& shaking = spike.Add<Shaker>();
    shaking.interval = interval;
    shaking.au = &site.au;
}

void LeapingBall(const HazardSite& site) {
    course::Spin* spin = nullptr;  // unlinked: it whirls one way all the time
    GameObject& ball = SpikeBallAt(site.root, "crazySpike", 0.4f, site.extras.crazyBall, spin);
    auto& crazy = ball.Add<course::CrazySpinningSpike>();
    crazy.interval = site.data.tuning.course.crazyInterval;
    crazy.au = &site.au;
}

struct HazardKind {
    const char* name;
    core::Sound CourseExtras::*sound;
    bool loop;  // a looping sound plays all the time, faded by the distance
    void (*build)(const HazardSite& site);
};

// In the order the spawner's draw reads them. The draw picks among all of them and the boulder
// stretches, so any change here, appending a kind included, lays another hill for the same seed
// (the stored replay hash in tests/app/replay_test.cpp notices); only the hills of earlier
// builds are gone, each build still replays its own seeds.
const HazardKind kHazardKinds[] = {
    {"spikeGround", &CourseExtras::spikeClack, false,
     [](const HazardSite& site) { PatternSpikes(site, false); }},
    {"spikeGroundHard", &CourseExtras::spikeClack, false,
     [](const HazardSite& site) { PatternSpikes(site, true); }},
    {"movingSpike", &CourseExtras::spikeRoll, true, RollingBall},
    {"shakingSpikeGround", &CourseExtras::spikeRattle, false,
     [](const HazardSite& site) {
         ShakingRow<course::ShakingMovingSpike>(site, 0.9f,
                                                site.data.tuning.course.shakingInterval);
     }},
    {"shakingSpikeGround2", &CourseExtras::spikeRattle, false,
     [](const HazardSite& site) {
         ShakingRow<course::ShakingMovingSpike2>(site, -0.9f,
                                                 site.data.tuning.course.shakingInterval2);
     }},
    {"crazySpikeGround", &CourseExtras::spikeWhoosh, false, LeapingBall},
};

}  // namespace

std::vector<core::Template> HazardGroundTemplates(const GameData& data, Extras extras,
                                                  Ref<GameObject> player) {
    std::vector<core::Template> templates;
    for (const HazardKind& kind : kHazardKinds) {
        templates.push_back({kind.name, [&data, extras, player, &kind](GameObject& root) {
                                 HazardStep(root, data);
                                 auto& au =
                                     HazardSound(root, (*extras).*kind.sound, player, kind.loop);
                                 kind.build({root, data, *extras, au});
                             }});
    }
    return templates;
}

// ---- the enemy ----

core::Template EnemyGroundTemplate(const GameData& data, Extras extras, EnemyLinks links) {
    return {"enemyGround", [&data, extras, links](GameObject& root) {
                const Tuning& tuning = data.tuning;
                root.tag = tags::kHillGround;
                Sprite(root, "step", data.course.normalGround, {0, kSurface, 0})
                    .gameObject()
                    .SetLocalScale({1, kStepThickness, 1});
                Limits(root, data.course, tuning.stepHalfWidth, false);
                StepFootprint(root);

                // The beetle's origin is where the creature's is, at walking height.
                GameObject& enemy = Child(root, "enemy", {0, kWalkHeight, -0.04f});
                enemy.tag = tags::kEnemy;
                core::Collider::Box(enemy, {.size = {0.5f, 0.36f},
                                            .offset = {0, kSurface - kWalkHeight + 0.19f},
                                            .moving = true,
                                            .layers = kCoursePiece});
                auto& move = enemy.Add<course::EnemyMove>();
                move.leftBoun = -tuning.course.enemyBound;
                move.rightBoun = tuning.course.enemyBound;
                move.moveLeft = false;  // the picture faces +x at scale 1
                move.speed = tuning.course.enemySpeed;

                GameObject& look = Child(enemy, "look", {0, kSurface - kWalkHeight, 0});
                BeetleParts parts;
                for (float x : {-0.15f, -0.03f, 0.09f}) {
                    parts.legs.emplace_back(
                        &Sprite(look, "leg", extras->beetleLeg, {x, 0.095f, 0}, kWhite, 5)
                             .gameObject());
                }
                parts.body = &Sprite(look, "body", extras->beetleBody, {}, kWhite, 6).gameObject();
                GameObject& flat =
                    Sprite(look, "flat", extras->beetleFlat, {}, kWhite, 6).gameObject();
                flat.SetActive(false);
                parts.flat = &flat;

                auto& anim = enemy.Add<core::Animator>();
                // The legs, body and flattened look: the collider is the enemy's own.
                anim.decoration = true;
                anim.states["EnemyWalk"] = BeetleWalk(parts);
                anim.states["EnemyDie"] = BeetleDie(parts);
                anim.defaultState = "EnemyWalk";

                auto& die = enemy.Add<course::EnemyDie>();
                die.anim = &anim;
                die.move = &move;
                die.player = links.player;
                die.cam = links.cam;
                die.gameMan = links.gameMan;
            }};
}

GameObject& PlaceEnemyGround(course::GroundSpawner& spawner, float height) {
    Vec3 at{spawner.gameObject().position().x, height,
            0.1f * static_cast<float>(spawner.grounds.size())};
    GameObject& piece = spawner.engine().Instantiate(spawner.enemyGround, at);
    piece.SetActive(true);
    spawner.grounds.emplace_back(&piece);
    spawner.checkPointGrounds.emplace_back(&piece);
    return piece;
}

// ---- plants and props ----

namespace {

// The petals a shaken plant throws, only drawn: an engine that is never drawn (a replay checked
// headless) makes none. Nothing else reads them, and the objects made before and after keep
// their order among themselves.
void PuffPetals(GameObject& petals, float duration, const Extras& extras) {
    if (!petals.engine().drawn()) return;
    const Image* pictures[] = {&extras->petal, &extras->leaf,  &extras->petalPink,
                               &extras->leaf,  &extras->petal, &extras->petalPink};
    std::vector<Ref<GameObject>> bits;
    for (const Image* picture : pictures)
        bits.emplace_back(&Sprite(petals, "petal", *picture, {}, kWhite, 9).gameObject());
    auto& burst = petals.Add<core::Animator>();
    burst.decoration = true;
    float burstLength = std::max(0.05f, 0.9f * duration);
    burst.states["Burst"] = {
        burstLength, false, [bits, burstLength](GameObject&, float t) {
            float k = std::min(t / burstLength, 1.0f);
            for (size_t i = 0; i < bits.size(); ++i) {
                if (!bits[i]) continue;
                float a = kTwoPi * (static_cast<float>(i) + 0.3f) / static_cast<float>(bits.size());
                float reach = 0.45f * (1 - (1 - k) * (1 - k));
                float x = std::cos(a) * reach;
                float y = std::sin(a) * reach * 0.7f + 0.25f * k - 0.5f * k * k;
                bits[i]->SetLocalPosition({x, y, 0});
                bits[i]->SetLocalRotation(240 * k * (i % 2 ? 1.0f : -1.0f));
                float s = k < 0.7f ? 1.0f : (1 - k) / 0.3f;
                bits[i]->SetLocalScale({s, s, 1});
            }
        }};
    burst.defaultState = "Burst";
    burst.playOnEnable = true;
}

}  // namespace

GameObject& PlantWithPuff(GameObject& ground, const GameData& data, const Extras& extras) {
    float duration = data.tuning.course.plantParticleDuration;
    GameObject& plant = Child(ground, "plant", {0, kSurface, 0.02f});
    plant.tag = tags::kPlant;
    core::Collider::Box(plant,
                        {.size = {0.46f, 0.44f}, .offset = {0, 0.22f}, .layers = kCoursePiece});
    // The bush is only drawn, like the puff's petals.
    Ref<GameObject> bush;
    if (ground.engine().drawn()) bush = &Sprite(plant, "bush", data.course.plant).gameObject();

    GameObject& puff = Child(plant, "plantParticle", {0, 0.25f, -0.05f});
    auto& delay = puff.Add<onboarding::DelayDisable>();
    delay.duration = duration;
    // The shake lives on the puff, which is only switched on while the puff shows: plants stay
    // on every step of a long climb, and an idle plant then costs nothing per frame. Shorter than
    // the puff, so it always ends upright.
    auto& shake = puff.Add<core::Animator>();
    shake.decoration = true;  // the bush's picture; the collider is the plant's
    float shakeLength = std::max(0.05f, std::min(0.6f, 0.8f * duration));
    shake.states["PlantShake"] = {
        shakeLength, false, [bush, shakeLength](GameObject&, float t) {
            if (!bush) return;
            float k = std::min(t / shakeLength, 1.0f);
            float swing = std::sin(k * 3 * kTwoPi) * (1 - k);
            bush->SetLocalRotation(12 * swing);
            bush->SetLocalScale({1 + 0.06f * swing, 1 - 0.05f * swing, 1});
        }};

    GameObject& petals = Child(puff, "petals");
    PuffPetals(petals, duration, extras);
    puff.SetActive(false);

    auto& behaviour = plant.Add<course::Plant>();
    behaviour.plantParticle = &delay;
    behaviour.anim = &shake;
    plant.SetActive(false);
    return plant;
}

GameObject& Pinwheel(GameObject& parent, const Extras& extras, Ref<run::PlayerController> player,
                     float rollSpeed, Vec3 at) {
    GameObject& prop = Child(parent, "pinwheel", at);
    Sprite(prop, "stick", extras->pinwheelStick, {0, 0, 0.01f}, kWhite, 1);
    GameObject& wheel = Child(prop, "wheel", {0, kPinwheelStick, 0});
    wheel.Add<core::SpriteRenderer>(extras->pinwheel, kWhite, 2);
    auto& roll = wheel.Add<course::Roll>();
    roll.player = player;
    roll.rollSpeed = rollSpeed;
    return prop;
}

GameObject& Snail(GameObject& parent, const Extras& extras, Vec3 at) {
    GameObject& snail = Child(parent, "snail", at);
    snail.tag = tags::kSnail;
    core::Collider::Box(snail,
                        {.size = {0.44f, 0.3f}, .offset = {0.06f, 0.15f}, .layers = kCoursePiece});
    Ref<GameObject> body(Sprite(snail, "body", extras->snailBody, {}, kWhite, 3).gameObject());
    Ref<GameObject> shell(
        Sprite(snail, "shell", extras->snailShell, {-0.02f, 0.04f, -0.001f}, kWhite, 4)
            .gameObject());

    auto& anim = snail.Add<core::Animator>();
    anim.decoration = true;  // body and shell; the collider is the snail's
    constexpr float kIdle = 1.6f, kHide = 1.8f;
    anim.states["SnailIdle"] = {
        kIdle, true, [body, shell](GameObject&, float t) {
            float wave = std::sin(t / kIdle * kTwoPi);
            if (body) body->SetLocalScale({1 + 0.05f * wave, 1, 1});
            if (shell) shell->SetLocalPosition({-0.02f + 0.01f * wave, 0.04f, -0.001f});
        }};
    // In with a start, a wary wait, then slowly out again to where the idle pose begins.
    anim.states["SnailHide"] = {kHide, false, [body, shell](GameObject&, float t) {
                                    float in = std::min(t / 0.15f, 1.0f);
                                    float out = std::clamp((t - 1.1f) / 0.7f, 0.0f, 1.0f);
                                    float reach = 1 - 0.88f * in * (1 - out);
                                    if (body) body->SetLocalScale({reach, 0.7f + 0.3f * reach, 1});
                                    float shiver = t < 0.3f ? 0.012f * std::sin(t * 90) : 0.0f;
                                    if (shell)
                                        shell->SetLocalPosition({-0.02f + shiver, 0.04f, -0.001f});
                                }};
    anim.defaultState = "SnailIdle";
    auto& trigger = snail.Add<course::PlayAnimationOnTrigger>();
    trigger.anim = &anim;
    trigger.animName = "SnailHide";
    // Snails take their time.
    snail.Add<onboarding::SlowAnim>().anim = &anim;
    return snail;
}

// ---- clean-up ----

GameObject& CleanUpArea(GameObject& camera, const GameData& data, Ref<GameObject> player) {
    // The object sits on the area's top edge, so "below the area" and "below its y" agree.
    float top = -(data.tuning.orthographicSize + data.tuning.disablerBelowView);
    GameObject& area = Child(camera, "disabler", {0, top, 10});
    core::Collider::Box(area, {.size = {kAreaWidth, kAreaDepth},
                               .offset = {0, -kAreaDepth / 2},
                               .moving = true,
                               .layers = kCleanUp});
    auto& disabler = area.Add<course::Disabler>();
    disabler.player = player;
    disabler.perfectLineColor = kPerfectLineRest;  // the tint scene_kit's PerfectLine gives
    return area;
}

}  // namespace scenes
