#include "core/engine.hpp"

#include <algorithm>
#include <cmath>

#include "core/assert.hpp"
#include "core/audio.hpp"
#include "core/internal/physics_world.hpp"
#include "core/internal/render_index.hpp"
#include "core/physics.hpp"
#include "core/render.hpp"
#include "core/ui_focus.hpp"
#include "core/ui_window.hpp"

namespace core {

namespace {
// Waits land on the frame whose clock reaches them, despite float steps like 0.1 = 5 × 0.02.
constexpr double kWaitEpsilon = 1e-6;

// Marks the engine busy for a scope, also when a hook throws.
struct BusyScope {
    explicit BusyScope(bool& flag) : flag(flag) { flag = true; }
    ~BusyScope() { flag = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    bool& flag;
};
}  // namespace

// ---- engine ----

Engine::Engine(ProgressStore& store, AudioBackend& audio, uint64_t seed)
    : store_(store),
      audio_(audio),
      random_(seed),
      physics_(std::make_unique<PhysicsWorld>()),
      render_(std::make_unique<RenderIndex>()),
      focus_(std::make_unique<UiFocus>(*this)) {}

Engine::~Engine() {
    // Components unregister from the physics and render indexes as they go; no hooks run.
    shuttingDown_ = true;
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        it->destroyRequested_ = true;
        for (auto& c : it->components_) c->UpdateLive();
    }
    for (SequenceEntry& e : sequences_)
        if (e.handle) e.handle.destroy();
    sequences_.clear();
    objects_.clear();
}

GameObject& Engine::CreateObject(std::string name, GameObject* parent) {
    GameObject& made = objects_.emplace_back(GameObject::Made{}, *this, std::move(name), parent);
    made.self_ = std::prev(objects_.end());
    return made;
}

GameObject& Engine::CreateUiRoot(std::string name) {
    GameObject& root = CreateObject(std::move(name));
    root.screenSpace_ = true;
    return root;
}

GameObject& Engine::Instantiate(const Template& prefab, Vec3 position, GameObject* parent,
                                const std::function<void(GameObject&)>& dress) {
    TUMBLET_ASSERT(prefab, "instantiating an empty template");
    GameObject& root = CreateObject(prefab.name, parent);
    // Built switched off so no hook sees a half-made tree.
    root.activeSelf_ = false;
    root.activeInHierarchy_ = false;
    ++buildDepth_;
    prefab.build(root);
    if (dress) dress(root);
    --buildDepth_;
    if (parent)
        root.SetPosition(position);
    else
        root.SetLocalPosition(position);
    if (prefab.active) root.SetActive(true);
    return root;
}

void Engine::Destroy(GameObject& object, float delay) {
    if (delay > 0) {
        timedDestroys_.push_back({Ref(object), clock_.time + delay});
        return;
    }
    if (object.destroyRequested_) return;
    object.destroyRequested_ = true;
    destroyQueue_.push_back(&object);
}

void Engine::KeepAcrossScenes(GameObject& object) {
    GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    root->keptAcrossScenes_ = true;
}

GameObject* Engine::FindRoot(const std::string& name) const {
    for (const GameObject& o : objects_)
        if (!o.parent_ && !o.destroyRequested_ && o.name == name)
            return const_cast<GameObject*>(&o);
    return nullptr;
}

void Engine::PropagateActive(GameObject& root, bool active) {
    // Collect first: hooks may change the tree while it is being walked. The lists are kept
    // from one call to the next, one for each depth, as the hooks may switch objects too.
    if (activeDepth_ == activeLists_.size()) activeLists_.emplace_back();
    std::vector<GameObject*>& changed = activeLists_[activeDepth_];
    changed.clear();
    ++activeDepth_;
    struct Leave {
        size_t& depth;
        ~Leave() { --depth; }
    } leave{activeDepth_};
    std::vector<GameObject*>& stack = activeStack_;
    stack.assign(1, &root);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->activeInHierarchy_ == active) continue;
        if (active && !o->activeSelf_) continue;
        o->activeInHierarchy_ = active;
        changed.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    for (GameObject* o : changed) {
        // An earlier hook of this pass may have switched it back (an Awake that hides a sibling).
        if (o->activeInHierarchy_ != active) continue;
        if (active) o->worldDirty_ = true;
        for (size_t i = 0; i < o->components_.size(); ++i) {
            if (o->activeInHierarchy_ != active) break;
            Component* c = o->components_[i].get();
            Behaviour* b = c->AsBehaviour();
            if (active && b && !b->awoken_) {
                if (buildDepth_ > 0)
                    pendingWake_.push_back(b);
                else
                    WakeUp(*b);
            }
            // Going live files a collider or a sprite where its object stands now, so a
            // switched-on object has no move to pass on.
            c->UpdateLive();
        }
    }
}

void Engine::WakeUp(Behaviour& b) {
    if (b.awoken_) return;
    b.awoken_ = true;
    b.Awake();
}

void Engine::OnBehaviourLive(Behaviour& b, bool live) {
    if (shuttingDown_) return;
    if (live) {
        if (buildDepth_ > 0 && !b.awoken_) return;  // enabled after its wake-up
        if (b.hasUpdate_) updatingChanged_ |= updating_.insert(&b).second;
        if (!b.started_) pendingStart_.push_back(&b);
        b.OnEnable();
    } else {
        updatingChanged_ |= updating_.erase(&b) > 0;
        if (!b.gameObject().activeInHierarchy() || b.gameObject().destroyed()) StopSequences(b);
        if (b.awoken_) b.OnDisable();
    }
}

// ---- sequences ----

void Engine::AddSequence(Behaviour& owner, Sequence::Handle handle) {
    const auto& p = handle.promise();
    sequences_.push_back(
        {&owner, handle, clock_.time + (p.waitFrame ? 0 : p.waitSeconds), clock_.frameCount});
}

void Engine::StopSequences(Behaviour& owner) {
    for (SequenceEntry& e : sequences_) {
        if (e.owner != &owner || e.cancelled) continue;
        e.cancelled = true;
        // A routine that stops itself is destroyed once it has suspended.
        if (!e.running && e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
    }
}

void Engine::ResumeSequences() {
    // Sequences started while resuming wait for the next frame.
    size_t count = sequences_.size();
    for (size_t i = 0; i < count; ++i) {
        SequenceEntry& e = sequences_[i];
        if (e.cancelled || !e.handle) continue;
        if (e.suspendedFrame >= clock_.frameCount) continue;
        if (clock_.time + kWaitEpsilon < e.resumeAt) continue;
        Sequence::Handle h = e.handle;
        e.running = true;
        h.resume();
        // The vector may have grown while the routine ran.
        SequenceEntry& after = sequences_[i];
        after.running = false;
        if (after.cancelled || h.done()) {
            h.destroy();
            after.handle = {};
            after.cancelled = true;
            continue;
        }
        const auto& p = h.promise();
        after.resumeAt = clock_.time + (p.waitFrame ? 0 : p.waitSeconds);
        after.suspendedFrame = clock_.frameCount;
    }
    std::erase_if(sequences_, [](const SequenceEntry& e) { return e.cancelled || !e.handle; });
}

// ---- the frame ----

void Engine::Click(Button& button) {
    focus_->Clicked(button);
    input_.pressedControl = true;
    // A control takes the tap from what lies under its window (a garden button, under no
    // window of its own, leaves the narrator its tap).
    const GameObject* level = &button.gameObject();
    while (level && !level->Get<UiWindow>()) level = level->parent();
    tapTakers_.push_back(level ? UiStackKey::Of(*level)
                               : UiStackKey::Of(button.gameObject(), button.order()));
    if (button.onClick) button.onClick();
}

bool Engine::TapReaches(const GameObject& object) const {
    if (!input_.tapBegan) return false;
    if (!object.screenSpace()) return tapTakers_.empty();
    const UiStackKey at = UiStackKey::Of(object);
    return std::none_of(tapTakers_.begin(), tapTakers_.end(),
                        [&](const UiStackKey& taker) { return taker.Covers(at); });
}

void Engine::DispatchInput(const PlatformInput& platformInput) {
    input_.tapBegan = platformInput.tapBegan;
    input_.tapPosition = platformInput.tapPosition;
    input_.pressedControl = false;
    tapTakers_.clear();
    // A modal window takes every tap from what lies under it, also when its click closes it.
    if (UiWindow* top = focus_->TopWindow(); top && top->modal())
        tapTakers_.push_back(UiStackKey::Of(top->gameObject()));
    input_.pointerDown = platformInput.pointerDown;
    input_.pointerPosition = platformInput.pointerPosition;
    input_.keys = platformInput.keys;
    // Keys move the focus of the window on top and press its focused control; with no window
    // up, Confirm and Up are a tap at the screen's centre. A click in the same frame wins.
    Ref<Button> pressed;
    if (platformInput.tapBegan)
        focus_->SetRingShown(false);
    else if (!platformInput.keys.empty() && focus_->WindowUp())
        focus_->SetRingShown(true);
    for (UiKey key : platformInput.keys) {
        if (!focus_->WindowUp()) {
            if ((key == UiKey::Confirm || key == UiKey::Up) && !input_.tapBegan) {
                input_.tapBegan = true;
                input_.tapPosition = {kScreenWidth / 2, kScreenHeight / 2};
            }
            continue;
        }
        Button* b = focus_->Apply(key);
        // A window that has just come up ignores Confirm: the hop key pressed as it appeared
        // was meant for the creature, not for its focused control.
        if (b && realTime_ - focus_->TopWindow()->shownAt() < UiWindow::kSettleSeconds - 1e-9)
            b = nullptr;
        if (b && !pressed && !input_.tapBegan) pressed = b;
    }
    // A digit presses the control of that name in the window on top (a gift pad's keys).
    for (int digit : platformInput.digits) {
        if (pressed || input_.tapBegan) break;
        for (Button* b : focus_->Controls())
            if (b->name() == std::to_string(digit)) {
                pressed = b;
                break;
            }
    }
    if (pressed) {
        // Pressed from the keyboard, it is a tap on the control as a click would be.
        input_.tapBegan = true;
        input_.tapPosition = pressed->Center();
        Click(*pressed);
        return;
    }
    if (!input_.tapBegan) return;
    // The topmost control under the tap gets the click; the tap is still seen by everyone else.
    std::vector<Button*> shown = ShownButtons();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        Button* b = *it;
        if (b->gameObject().screenSpace() && b->Contains(input_.tapPosition) &&
            focus_->Clickable(*b)) {
            Click(*b);
            return;
        }
    }
    if (paused_ || !mainCamera() || !tapTakers_.empty()) return;
    if (GameObject* hit = HitTest(ScreenToWorld(input_.tapPosition))) {
        Ref<GameObject> target(hit);
        std::vector<Behaviour*> behaviours;
        for (auto& c : hit->components_)
            if (Behaviour* b = c->AsBehaviour()) behaviours.push_back(b);
        for (Behaviour* b : behaviours)
            if (target && b->IsLive()) b->OnTap();
    }
}

void Engine::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    audio_.SetPaused(paused);
}

void Engine::RunStarts() {
    // Behaviours made during a Start get theirs in the same pass.
    while (!pendingStart_.empty()) {
        std::vector<Behaviour*> batch;
        batch.swap(pendingStart_);
        std::sort(batch.begin(), batch.end(), ByOrder{});
        for (Behaviour* b : batch) {
            if (b->started_ || !b->IsLive()) continue;
            b->started_ = true;
            b->Start();
        }
    }
}

void Engine::Frame(float unscaledSeconds, const PlatformInput& platformInput) {
    TUMBLET_ASSERT(!inFrame_, "Engine::Frame called from inside a frame or a scene build");
    BusyScope busy(inFrame_);
    clock_.Advance(paused_ ? 0 : unscaledSeconds);
    realTime_ += unscaledSeconds;
    DispatchInput(platformInput);
    if (paused_) {
        FlushDestroys();
        ApplySceneLoad();
        return;
    }
    RunStarts();

    // Taken again only when the set changed: most frames switch no behaviour on or off.
    if (updatingChanged_) {
        updateSnapshot_.assign(updating_.begin(), updating_.end());
        updatingChanged_ = false;
    }
    for (Behaviour* b : updateSnapshot_) {
        // Switched off or unstarted by an earlier Update this frame.
        if (!b->IsLive() || !b->started_) continue;
        b->Update();
    }

    ResumeSequences();

    for (GameObject* o : moved_) {
        o->queuedAsMoved_ = false;
        if (!o->activeInHierarchy_) continue;
        for (auto& c : o->components_) {
            if (!c->IsLive()) continue;
            if (c->part_ == Component::Part::kCollider)
                physics_->Moved(static_cast<Collider&>(*c));
            else if (c->part_ == Component::Part::kSprite && drawn_)
                render_->Moved(static_cast<SpriteRenderer&>(*c));
        }
    }
    moved_.clear();
    physics_->Step(clock_.deltaTime, [](GameObject& a, GameObject& b) {
        Ref<GameObject> refA(a), refB(b);
        auto deliver = [](const Ref<GameObject>& self, const Ref<GameObject>& other) {
            std::vector<Behaviour*> behaviours;
            for (auto& c : self->components_)
                if (Behaviour* beh = c->AsBehaviour()) behaviours.push_back(beh);
            for (Behaviour* beh : behaviours) {
                if (!self || !other || !self->activeInHierarchy()) return;
                beh->OnTriggerEnter(*other);
            }
        };
        deliver(refA, refB);
        if (refA && refB && refB->activeInHierarchy()) deliver(refB, refA);
    });

    for (size_t i = 0; i < timedDestroys_.size();) {
        if (clock_.time + kWaitEpsilon >= timedDestroys_[i].at) {
            if (GameObject* o = timedDestroys_[i].object.get()) Destroy(*o);
            timedDestroys_.erase(timedDestroys_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    FlushDestroys();
    ApplySceneLoad();
}

void Engine::QueueMoved(GameObject& o) {
    if (o.queuedAsMoved_) return;
    o.queuedAsMoved_ = true;
    moved_.push_back(&o);
}

void Engine::FlushDestroys() {
    std::vector<GameObject*> gone;
    while (!destroyQueue_.empty()) {
        std::vector<GameObject*> batch;
        batch.swap(destroyQueue_);
        for (GameObject* o : batch) DestroyNow(*o, gone);
    }
    if (gone.empty()) return;
    std::erase_if(moved_, [](GameObject* o) { return o->destroyRequested_; });
    for (GameObject* o : gone) objects_.erase(o->self_);
}

void Engine::DestroyNow(GameObject& root, std::vector<GameObject*>& gone) {
    // Children first go out of every index, then the tree leaves the parent and memory.
    std::vector<GameObject*> tree;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        tree.push_back(o);
        for (GameObject* c : o->children_) stack.push_back(c);
    }
    for (GameObject* o : tree) {
        if (o->gone_) continue;  // already gone with an earlier root
        o->destroyRequested_ = true;
        for (auto& c : o->components_) {
            c->UpdateLive();
            if (Behaviour* b = c->AsBehaviour()) {
                StopSequences(*b);
                std::erase(pendingStart_, b);
            }
        }
        o->alive_.reset();
        o->gone_ = true;
        gone.push_back(o);
    }
    if (root.parent_ && !root.parent_->destroyRequested_) {
        auto& siblings = root.parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &root));
    }
}

// ---- scenes ----

void Engine::RegisterScene(int index, std::string name, SceneBuilder builder) {
    scenes_[index] = {std::move(name), std::move(builder)};
}

void Engine::LoadScene(int index) {
    requestedScene_ = index;
}

const std::string& Engine::sceneName() const {
    static const std::string none;
    auto it = scenes_.find(sceneIndex_);
    return it == scenes_.end() ? none : it->second.name;
}

void Engine::ApplySceneLoad() {
    if (requestedScene_ < 0) return;
    int index = requestedScene_;
    requestedScene_ = -1;
    ReplaceScene(index);
}

void Engine::LoadSceneNow(int index) {
    TUMBLET_ASSERT(!inFrame_,
                   "Engine::LoadSceneNow called from inside a frame or a scene build; use "
                   "LoadScene, which takes effect at the end of the frame");
    BusyScope busy(inFrame_);
    ReplaceScene(index);
}

void Engine::ReplaceScene(int index) {
    auto it = scenes_.find(index);
    TUMBLET_ASSERT(it != scenes_.end(), "no scene registered at this index");
    for (GameObject& o : objects_)
        if (!o.parent_ && !o.keptAcrossScenes_ && !o.destroyRequested_) {
            o.destroyRequested_ = true;
            destroyQueue_.push_back(&o);
        }
    FlushDestroys();
    timedDestroys_.clear();
    sceneIndex_ = index;
    // Everything is built before anything wakes, then all wake in creation order.
    ++buildDepth_;
    it->second.builder(*this);
    --buildDepth_;
    std::vector<Behaviour*> wake;
    wake.swap(pendingWake_);
    std::sort(wake.begin(), wake.end(), ByOrder{});
    for (Behaviour* b : wake) {
        // Woken already by an earlier Awake that switched its object on, or switched off since.
        if (b->awoken_ || b->gameObject().destroyed() || !b->gameObject().activeInHierarchy())
            continue;
        WakeUp(*b);
        // Its liveness was settled during the build without hooks; announce it now.
        if (b->IsLive()) {
            if (b->hasUpdate_) updatingChanged_ |= updating_.insert(b).second;
            if (!b->started_) pendingStart_.push_back(b);
            b->OnEnable();
        }
    }
}

// ---- view ----

GameObject* Engine::HitTest(Vec2 worldPoint) {
    return physics_->HitTest(worldPoint);
}

Camera* Engine::mainCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_)
        if (!best || c->order() < best->order()) best = c;
    return best;
}

Vec2 Engine::ScreenToWorld(Vec2 screen) const {
    Camera* camera = mainCamera();
    if (!camera) return screen;
    Vec3 eye = camera->gameObject().position();
    float unit = camera->PixelsPerUnit();
    return {eye.x + (screen.x - kScreenWidth / 2) / unit,
            eye.y - (screen.y - kScreenHeight / 2) / unit};
}

Vec2 Engine::WorldToScreen(Vec3 world) const {
    Camera* camera = mainCamera();
    if (!camera) return {world.x, world.y};
    Vec3 eye = camera->gameObject().position();
    float unit = camera->PixelsPerUnit();
    return {kScreenWidth / 2 + (world.x - eye.x) * unit,
            kScreenHeight / 2 - (world.y - eye.y) * unit};
}

void Engine::RegisterCamera(Camera* camera, bool live) {
    std::erase(cameras_, camera);
    if (live) cameras_.push_back(camera);
}

void Engine::RegisterButton(Button* button, bool live) {
    std::erase(buttons_, button);
    if (live) buttons_.push_back(button);
    buttonsSorted_ = false;
}

void Engine::RegisterAudioSource(AudioSource* source, bool playing) {
    if (playing)
        audioSources_.insert(source);
    else
        audioSources_.erase(source);
}

void Engine::SetAudioSwitches(bool soundOn, bool musicOn) {
    if (soundOn == soundOn_ && musicOn == musicOn_) return;
    soundOn_ = soundOn;
    musicOn_ = musicOn;
    for (AudioSource* source : audioSources_) source->ApplySwitches();
}

void Engine::RegisterLabel(Label* label, bool live) {
    std::erase(labels_, label);
    if (live) labels_.push_back(label);
    if (label->gameObject().screenSpace()) UiStackChanged();
}

std::vector<Button*> Engine::ShownButtons() const {
    // Sorted again only when a button came or went or the UI stack changed (every tap asks);
    // whether each can be pressed is read now, as it may change any time.
    if (!buttonsSorted_ || buttonsSortedAt_ != uiStackVersion_) {
        std::vector<std::pair<UiStackKey, Button*>> keyed;
        keyed.reserve(buttons_.size());
        for (Button* b : buttons_)
            keyed.emplace_back(UiStackKey::Of(b->gameObject(), b->order()), b);
        std::sort(keyed.begin(), keyed.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        sortedButtons_.clear();
        for (auto& [key, b] : keyed) sortedButtons_.push_back(b);
        buttonsSorted_ = true;
        buttonsSortedAt_ = uiStackVersion_;
    }
    std::vector<Button*> shown;
    shown.reserve(sortedButtons_.size());
    for (Button* b : sortedButtons_)
        if (b->interactable) shown.push_back(b);
    return shown;
}

std::vector<Label*> Engine::ShownLabels() const {
    std::vector<Label*> shown = labels_;
    std::sort(shown.begin(), shown.end(),
              [](Label* a, Label* b) { return a->order() < b->order(); });
    return shown;
}

size_t Engine::physicsBodyCount() const {
    return physics_->bodyCount();
}

size_t Engine::staticColliderCount() const {
    return physics_->staticFixtureCount();
}

size_t Engine::worldSpriteCount() const {
    return render_->worldSpriteCount();
}

void Engine::SkipDrawing() {
    TUMBLET_ASSERT(objects_.empty(), "SkipDrawing comes before the first object");
    drawn_ = false;
}

void Engine::Render(RenderBackend& backend) {
    TUMBLET_ASSERT(drawn_, "an engine that skips drawing is never rendered");
    for (GameObject* o : moved_)
        for (auto& c : o->components_)
            if (auto* sprite = dynamic_cast<SpriteRenderer*>(c.get()); sprite && sprite->IsLive())
                render_->Moved(*sprite);
    render_->Draw(*this, backend);
}

}  // namespace core
