#pragma once

// The engine: owns every scene object, the services behaviours use (clock, input, randomness,
// log, saved progress, sound) and the frame loop.
//
// Frame order: read input → button clicks and taps on objects → Start for behaviours not yet
// started → Update (creation order) → sequences whose wait is over → physics (sync, step,
// trigger enters to both objects) → deferred destroys, then a requested scene load. Rendering
// is a separate call so the update-only paths (tests, benchmarks) skip it.

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/object.hpp"
#include "core/platform.hpp"
#include "core/random.hpp"
#include "core/ui_stack.hpp"

namespace core {

class ProgressStore;
class PhysicsWorld;
class RenderIndex;
class Camera;
class Button;
class Label;
class Collider;
class SpriteRenderer;
class UiFocus;
class AudioSource;

// A prefab: builds a fresh object tree under the root it is given. The root is positioned by
// Instantiate and starts active unless `active` is false.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
    bool active = true;
    explicit operator bool() const { return static_cast<bool>(build); }
};

// This frame's pointer input.
struct Input {
    bool tapBegan = false;
    Vec2 tapPosition;  // logical screen pixels
    // The tap pressed a control (clicked, or a key pressed the focused one).
    bool pressedControl = false;
    // A finger or the mouse button held, and where (a drag).
    bool pointerDown = false;
    Vec2 pointerPosition;
    std::vector<UiKey> keys;  // pressed this frame, in order
};

class Engine {
  public:
    Engine(ProgressStore& store, AudioBackend& audio, uint64_t seed = 1);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- services ----
    GameClock& clock() { return clock_; }
    Random& random() { return random_; }
    Log& log() { return log_; }
    ProgressStore& store() { return store_; }
    AudioBackend& audio() { return audio_; }
    const Input& input() const { return input_; }
    // Whether this frame's tap reaches `object`: a tap began and nothing drawn over the object
    // took it, neither a control it pressed nor a modal window. The world lies under every
    // control, so a tap that pressed one never reaches it (no hop from pressing Resume).
    bool TapReaches(const GameObject& object) const;
    // The keyboard and gamepad focus over the window on top.
    UiFocus& focus() { return *focus_; }

    // Paused, a frame moves nothing: the game clock stands still, no Start, Update, sequence
    // or physics runs and every voice holds; clicks and keys still reach the window on top, and
    // a requested scene load still happens.
    void SetPaused(bool paused);
    bool paused() const { return paused_; }

    // The player's sound and music switches: a source that is off plays at no volume.
    void SetAudioSwitches(bool soundOn, bool musicOn);
    bool soundOn() const { return soundOn_; }
    bool musicOn() const { return musicOn_; }
    float AudioGain(bool music) const { return (music ? musicOn_ : soundOn_) ? 1.0f : 0.0f; }

    // ---- objects ----
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // A root for screen-space UI; every object created under it is UI too.
    GameObject& CreateUiRoot(std::string name);
    // `dress` runs on the built clone before it is switched on, for what must be set before
    // any hook sees it.
    GameObject& Instantiate(const Template& prefab, Vec3 position, GameObject* parent = nullptr,
                            const std::function<void(GameObject&)>& dress = {});
    // Destroys at the end of this frame, or after `delay` seconds of game time.
    void Destroy(GameObject& object, float delay = 0);
    // The object (a root) survives scene loads.
    void KeepAcrossScenes(GameObject& object);
    size_t objectCount() const { return objects_.size(); }
    // Live behaviours the frame loop visits, and sequences waiting to resume (benchmarks).
    size_t updatingCount() const { return updating_.size(); }
    size_t sequenceCount() const { return sequences_.size(); }
    // First root-level object with this name, or nullptr. Not for per-frame use.
    GameObject* FindRoot(const std::string& name) const;
    // Every component of type T on objects active in the hierarchy, in creation order. Not for
    // per-frame use.
    template <class T>
    std::vector<T*> FindAll() const;
    template <class T>
    T* FindFirst() const {
        auto all = FindAll<T>();
        return all.empty() ? nullptr : all.front();
    }

    // ---- scenes ----
    using SceneBuilder = std::function<void(Engine&)>;
    void RegisterScene(int index, std::string name, SceneBuilder builder);
    // Takes effect at the end of the current frame.
    void LoadScene(int index);
    // Replaces the scene at once; for start-up, outside a frame (inside one it aborts: the objects
    // whose hooks are running would be freed under them; use LoadScene).
    void LoadSceneNow(int index);
    int sceneIndex() const { return sceneIndex_; }
    const std::string& sceneName() const;

    // ---- frame ----
    // Not re-entrant: called from a hook or a scene builder it aborts.
    void Frame(float unscaledSeconds, const PlatformInput& input);
    void Render(RenderBackend& backend);
    // For an engine that is never rendered (a replay checked headless): sprites are not filed
    // for drawing, which nothing in a frame reads. Before the first object is made.
    void SkipDrawing();
    bool drawn() const { return drawn_; }

    // ---- physics and the view ----
    // The object whose collider holds the world point, the nearest to the camera first.
    GameObject* HitTest(Vec2 worldPoint);
    Camera* mainCamera() const;
    Vec2 ScreenToWorld(Vec2 screen) const;
    Vec2 WorldToScreen(Vec3 world) const;

    // Shown buttons and labels, for the headless dump and the script's `press`: the buttons
    // from the bottom of the UI stack to its top, the labels in creation order.
    std::vector<Button*> ShownButtons() const;
    std::vector<Label*> ShownLabels() const;

    // Box2D bodies and static collider fixtures now held, and world sprites filed for drawing
    // (tests and benchmarks).
    size_t physicsBodyCount() const;
    size_t staticColliderCount() const;
    size_t worldSpriteCount() const;

    // Internal plumbing used by core's components; their types are core/internal/.
    PhysicsWorld& physics() { return *physics_; }
    RenderIndex& renderIndex() { return *render_; }
    void RegisterCamera(Camera* camera, bool live);
    void RegisterButton(Button* button, bool live);
    void RegisterLabel(Label* label, bool live);
    // Sources with a voice, so the switches reach what is playing.
    void RegisterAudioSource(AudioSource* source, bool playing);
    uint64_t frameNumber() const { return clock_.frameCount; }
    // Seconds of frame time since the engine began, paused frames included, and the time a
    // window stood idle between them (PassIdleTime).
    double realTime() const { return realTime_; }
    // A paused or hidden window runs no frames until an event comes: the time it waited still
    // passes for what counts real seconds (a new window's settling), though no frame ran.
    void PassIdleTime(double seconds) { realTime_ += seconds; }
    // The UI stack's order may have changed (a UI object switched on or off, moved, a window
    // shown): what is drawn is sorted again.
    void UiStackChanged() { ++uiStackVersion_; }
    uint64_t uiStackVersion() const { return uiStackVersion_; }

  private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;

    struct ByOrder {
        bool operator()(const Behaviour* a, const Behaviour* b) const {
            return a->order() < b->order();
        }
    };
    struct SequenceEntry {
        Behaviour* owner;
        Sequence::Handle handle;
        double resumeAt;
        uint64_t suspendedFrame;
        bool running = false;
        bool cancelled = false;
    };
    struct TimedDestroy {
        Ref<GameObject> object;
        double at;
    };

    void PropagateActive(GameObject& root, bool active);
    void WakeUp(Behaviour& behaviour);
    void OnBehaviourLive(Behaviour& behaviour, bool live);
    void AddSequence(Behaviour& owner, Sequence::Handle handle);
    void StopSequences(Behaviour& owner);
    void ResumeSequences();
    void DispatchInput(const PlatformInput& platformInput);
    void Click(Button& button);
    void RunStarts();
    void FlushDestroys();
    void DestroyNow(GameObject& object, std::vector<GameObject*>& gone);
    void ApplySceneLoad();
    void ReplaceScene(int index);
    void QueueMoved(GameObject& object);

    ProgressStore& store_;
    AudioBackend& audio_;
    GameClock clock_;
    Random random_;
    Log log_;
    Input input_;
    bool paused_ = false;
    bool drawn_ = true;
    double realTime_ = 0;
    uint64_t uiStackVersion_ = 0;
    // What took this frame's tap from what lies under it: the pressed control, the modal
    // window on top. Their places are kept, as a click may destroy its own window.
    std::vector<UiStackKey> tapTakers_;
    bool soundOn_ = true, musicOn_ = true;
    std::unordered_set<AudioSource*> audioSources_;

    // A list, so a destroy anywhere in a long run costs the same.
    std::list<GameObject> objects_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<TimedDestroy> timedDestroys_;
    uint64_t nextOrder_ = 1;
    bool shuttingDown_ = false;
    bool inFrame_ = false;  // Frame or a scene build is running
    int buildDepth_ = 0;    // while > 0, wake-ups wait for the end of the build
    std::vector<Behaviour*> pendingWake_;

    std::set<Behaviour*, ByOrder> updating_;
    std::vector<Behaviour*> updateSnapshot_;  // updating_ as the last frame's Update pass began
    bool updatingChanged_ = true;
    std::vector<Behaviour*> pendingStart_;
    std::vector<SequenceEntry> sequences_;
    std::vector<GameObject*> moved_;
    std::vector<GameObject*> markStack_;    // GameObject::MarkMoved's walk
    std::vector<GameObject*> activeStack_;  // PropagateActive's walk, which runs no hooks
    std::deque<std::vector<GameObject*>> activeLists_;  // what it switched, by depth
    size_t activeDepth_ = 0;

    std::vector<Camera*> cameras_;
    std::vector<Button*> buttons_;
    // buttons_ from the bottom of the UI stack to its top, as sorted at a version of the stack.
    mutable std::vector<Button*> sortedButtons_;
    mutable bool buttonsSorted_ = false;
    mutable uint64_t buttonsSortedAt_ = 0;
    std::vector<Label*> labels_;

    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<RenderIndex> render_;
    std::unique_ptr<UiFocus> focus_;

    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };
    std::map<int, SceneEntry> scenes_;
    int sceneIndex_ = -1;
    int requestedScene_ = -1;
};

template <class T>
std::vector<T*> Engine::FindAll() const {
    std::vector<T*> found;
    for (const GameObject& object : objects_) {
        if (!object.activeInHierarchy() || object.destroyed()) continue;
        for (const auto& c : object.components())
            if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    }
    return found;
}

inline Engine& Component::engine() const {
    return object_->engine();
}

}  // namespace core
