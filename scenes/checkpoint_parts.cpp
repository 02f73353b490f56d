#include "scenes/checkpoint_parts.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "art/art.hpp"
#include "art/flags.hpp"
#include "core/animator.hpp"
#include "core/physics.hpp"
#include "core/render.hpp"
#include "course/checkpoint.hpp"
#include "course/ground_layout.hpp"
#include "course/ground_spawner.hpp"
#include "course/perfect_line.hpp"
#include "course/perfect_line_spawner.hpp"
#include "course/spike_manager.hpp"
#include "course/tags.hpp"
#include "scenes/scene_kit.hpp"

namespace scenes {

namespace {

using core::Color;
using core::GameObject;
using core::Ref;

// The flag's trigger covers the pole, standing on the step's surface.
constexpr core::Vec2 kFlagTrigger{0.5f, 1.0f};
constexpr int kWaveFrames = 4;
constexpr float kWaveCycle = 0.36f;
constexpr core::Vec3 kPennantAt{0.03f, 0.75f, 0};

// The line's trigger is a little narrower than its picture and tall enough that a jump at full
// pace cannot skip over it between two frames.
constexpr core::Vec2 kLineTrigger{0.6f, 0.16f};
constexpr float kEffectSeconds = 0.7f;
constexpr float kEffectFadeIn = 0.06f;
constexpr float kEffectGone = 0.6f;
// Each ground stands 0.1 deeper than the one below it; this brings the flash in front of the
// step below its line, which it overlaps as it swells.
constexpr float kEffectZ = -0.12f;

// Shared by every flag and every clone of a course piece: made once.
const core::Image& RestingFlag() {
    static const core::Image image = art::Flag();
    return image;
}
const core::Image& WavingPole() {
    static const core::Image image = art::FlagPole();
    return image;
}
const std::vector<core::Image>& PennantFrames() {
    static const std::vector<core::Image> frames = [] {
        std::vector<core::Image> v;
        for (int i = 0; i < kWaveFrames; ++i) v.push_back(art::WavingPennant(i, kWaveFrames));
        return v;
    }();
    return frames;
}
const core::Image& Burst() {
    static const core::Image image = art::PerfectBurst();
    return image;
}

// The waving flag: the bare pole with a rippling pennant.
GameObject& WavingFlag(GameObject& flag, float facing) {
    GameObject& waving = Child(flag, "poleWithAnimation", {0, 0, -0.01f});
    waving.SetLocalScale({facing, 1, 1});
    waving.Add<core::SpriteRenderer>(WavingPole(), core::colors::White, 1);
    GameObject& pennant = Child(waving, "pennant", kPennantAt);
    Ref<core::SpriteRenderer> cloth(
        pennant.Add<core::SpriteRenderer>(PennantFrames()[0], core::colors::White, 2));
    Ref<GameObject> clothObject(pennant);
    auto& wave = waving.Add<core::Animator>();
    wave.decoration = true;  // the cloth; the checkpoint reads only the pole's switch
    wave.states["Wave"] = {
        kWaveCycle, true, [cloth, clothObject](GameObject&, float t) {
            const auto& frames = PennantFrames();
            int i = static_cast<int>(t / kWaveCycle * kWaveFrames);
            i = std::clamp(i, 0, kWaveFrames - 1);
            if (cloth) cloth->image = frames[i];
            if (clothObject)
                clothObject->SetLocalRotation(6 * std::sin(t / kWaveCycle * core::kTwoPi));
        }};
    wave.defaultState = "Wave";
    wave.playOnEnable = true;
    waving.SetActive(false);
    return waving;
}

course::Checkpoint& BuildFlag(core::Engine& engine, const std::string& name, float x, float y) {
    GameObject& flag = engine.CreateObject(name);
    flag.tag = tags::kCheckpoint;
    flag.SetLocalPosition({x, y, 0});
    // The flag glides, so its trigger follows it every frame.
    core::Collider::Box(flag, {.size = kFlagTrigger,
                               .offset = {0, kFlagTrigger.y / 2},
                               .moving = true,
                               .layers = kCoursePiece});
    auto& checkpoint = flag.Add<course::Checkpoint>();
    // The pennant flies toward the middle of the step, never over its edge.
    float facing = x > 0 ? -1.0f : 1.0f;
    GameObject& pole = Child(flag, "pole", {0, 0, -0.01f});
    pole.SetLocalScale({facing, 1, 1});
    pole.Add<core::SpriteRenderer>(RestingFlag(), core::colors::White, 1);
    checkpoint.pole = &pole;
    checkpoint.poleWithAnimation = &WavingFlag(flag, facing);
    return checkpoint;
}

}  // namespace

CheckpointParts BuildCheckpoints(core::Engine& engine, const GameData& data,
                                 Ref<run::ManagerGame> gameMan,
                                 Ref<course::GroundSpawner> spawner) {
    const CourseTuning& tuning = data.tuning.course;

    GameObject& spikeObject = engine.CreateObject("spikeManager");
    auto& spikes = spikeObject.Add<course::SpikeManager>();
    spikes.groundSpawner = spawner;
    spikes.gameMan = gameMan;
    core::Vec3* sizes[] = {&spikes.spikeSize1, &spikes.spikeSize2, &spikes.spikeSize3,
                           &spikes.spikeSize4};
    for (int i = 0; i < 4; ++i) *sizes[i] = {tuning.spikeScales[i], tuning.spikeScales[i], 1};
    spikes.spikeSize = spikes.spikeSize1;

    GameObject& lineObject = engine.CreateObject("perfectLineSpawner");
    auto& lines = lineObject.Add<course::PerfectLineSpawner>();
    lines.groundSpawner = spawner;
    lines.gameMan = gameMan;

    float groundY = 0;
    if (spawner && !spawner->checkPointGrounds.empty() && spawner->checkPointGrounds.front())
        groundY = spawner->checkPointGrounds.front()->position().y;
    float y = groundY + tuning.flagOffsetFromGround;
    course::Checkpoint& one = BuildFlag(engine, "checkpoint1", -tuning.flagX, y);
    course::Checkpoint& two = BuildFlag(engine, "checkpoint2", tuning.flagX, y);
    for (auto [self, other] : {std::pair{&one, &two}, std::pair{&two, &one}}) {
        self->gameMan = gameMan;
        self->groundSpawner = spawner;
        self->otherCPoint = other;
        self->offsetFromGroundLvl = tuning.flagOffsetFromGround;
        self->spikeManager = &spikes;
        self->perfectLineSpawner = &lines;
    }
    return {&one, &two, &spikes, &lines};
}

void DressPerfectLine(GameObject& line, const GameData&, Ref<run::PlayerController> player) {
    line.tag = tags::kPerfectLine;
    core::Collider::Box(line, {.size = kLineTrigger, .layers = kCoursePiece});
    auto& perfect = line.Add<course::PerfectLine>();
    perfect.line = course::LineSpriteOf(line);
    perfect.lightBlue = kPerfectLineLightBlue;
    perfect.player = player;

    // The flash: it pops, swells and fades while it rises off the line. At its start it is
    // hidden, so rewinding it hides it too. Only drawn: an engine never drawn makes none, and
    // the line then has no flash to start or stop.
    if (!line.engine().drawn()) return;
    GameObject& effect = Child(line, "perfectEffect", {0, 0, kEffectZ});
    Ref<core::SpriteRenderer> burst(
        effect.Add<core::SpriteRenderer>(Burst(), WithAlpha(kWhite, 0), 10));
    auto& anim = effect.Add<core::Animator>();
    anim.decoration = true;  // the flash over the line, whose collider is the line's
    anim.states["Perfect"] = {kEffectSeconds, false, [burst](GameObject& o, float t) {
                                  float k = std::min(t / kEffectGone, 1.0f);
                                  float alpha =
                                      t < kEffectFadeIn
                                          ? t / kEffectFadeIn
                                          : 1 - (t - kEffectFadeIn) / (kEffectGone - kEffectFadeIn);
                                  if (burst) burst->color = {1, 1, 1, core::Clamp01(alpha)};
                                  float s = 0.5f + 0.9f * (1 - (1 - k) * (1 - k));
                                  o.SetLocalScale({s, s, 1});
                                  o.SetLocalPosition({0, 0.2f + 0.4f * k, kEffectZ});
                                  o.SetLocalRotation(40 * k);
                              }};
    anim.defaultState = "Perfect";
    anim.playOnEnable = true;
    anim.SetEnabled(false);
    perfect.perfectAnim = &anim;
}

}  // namespace scenes
