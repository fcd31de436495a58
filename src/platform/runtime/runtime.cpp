/*
 * Drives a world of objects, components, scenes and coroutines one frame at a time. A component is
 * registered, created at once or when the outermost build ends, and while enabled sits in a live
 * list ordered by registration, from which its hooks are called. Destroy marks and queues, and the
 * end of the frame tears down and frees. Hooks may create, disable or destroy others while a list
 * is being walked, so removal leaves null holes that are closed later and additions wait for the
 * walk to finish.
 */
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace Kestrel::Engine {

// Game time reaches a wait's mark despite the rounding of many small frame steps.
static constexpr double kTimeEpsilon = 1e-6;

// A variable that is set but empty counts as unset. With XDG_DATA_HOME=/d and the application
// "kart" the result is /d/kart; with neither variable the path is relative to the working
// directory.
std::string DefaultPersistentDataPath(std::string_view application) {
    const std::string name(application);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/" + name;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/" + name;
    return "./" + name + "-data";
}

// ---------------------------------------------------------------- construction

Runtime::Runtime() : persistent_(std::make_unique<Scene>(*this, "DontDestroyOnLoad", 0)) {
    persistent_->loaded_ = true;
    // Like an engine with nothing loaded yet: one empty scene to put objects in.
    auto untitled = std::make_unique<Scene>(*this, "Untitled", nextSceneHandle_++);
    untitled->loaded_ = true;
    activeScene_ = untitled.get();
    scenes_.push_back(std::move(untitled));
}

Runtime::~Runtime() {
    tasks_.clear();  // coroutine frames first: they only hold references into the objects
    // Gathered before anything is destroyed, because an OnDestroy hook may create objects and so
    // grow objects_ during the walk. The services go last, since DestroyNow still tells them about
    // each object.
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->transform().parent()) roots.push_back(o.get());
    for (GameObject* r : roots) DestroyNow(*r);
    FlushDestroyed();
    serviceOrder_.clear();
    services_.clear();
}

void Runtime::ReportError(std::string message) {
    if (printErrors) std::fprintf(stderr, "runtime: %s\n", message.c_str());
    errors_.push_back(std::move(message));
}

// ---------------------------------------------------------------- frame loop

void Runtime::Frame(float unscaledDeltaTime) {
    ++time_.frameCount;
    input_.BeginFrame();
    if (inputSource_) inputSource_->Poll(input_);
    input_.UpdateActions();
    for (RuntimeService* s : serviceOrder_) s->BeginFrame();

    ProcessSceneLoads();

    // A long stall counts as maximumDeltaTime at most, which also bounds the physics steps it can
    // cause. With timeScale 0 the unscaled clock still advances, but time and accumulator_ stand
    // still, so no step is added and waits in seconds do not progress.
    float raw = std::clamp(unscaledDeltaTime, 0.0f, time_.maximumDeltaTime);
    time_.unscaledDeltaTime = raw;
    time_.unscaledTime += raw;
    time_.deltaTime = raw * std::max(time_.timeScale, 0.0f);
    time_.time += time_.deltaTime;
    accumulator_ += time_.deltaTime;

    // Run before physics so that components from a scene loaded above have started by their first
    // step, and again after it for those enabled during a step. ForEachLive passes over a
    // component that has not started.
    RunStarts();
    const double step = time_.fixedDeltaTime;
    // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 stays for the next frame. A
    // step of zero or less would never use up the accumulator, hence the first condition.
    while (step > 0 && accumulator_ + kTimeEpsilon >= step) {
        accumulator_ -= step;
        ++time_.physicsStepCount;
        time_.physicsTime += step;
        RunPhysicsHooks();
        for (RuntimeService* s : serviceOrder_) s->PhysicsStep(time_.fixedDeltaTime);
        ResumeSequences(WaitKind::PhysicsStep);
    }
    // The epsilon lets a step run slightly early: 0.0199995 passes for 0.02 and leaves -0.0000005,
    // which is dropped here.
    accumulator_ = std::max(accumulator_, 0.0);

    RunStarts();
    RunFrameHooks();
    ResumeSequences(WaitKind::Frame);
    RunAfterFrameHooks();

    // Before the flush, so services end the frame while objects queued for destruction still
    // exist.
    for (RuntimeService* s : serviceOrder_) s->EndFrame();
    FlushDestroyed();
}

void Runtime::RunFrames(int frames, float dt) {
    for (int i = 0; i < frames && !quitRequested_; ++i) Frame(dt);
}

// The condition is tested before each frame and once more after the last, so maxFrames 0 still
// gives an answer. Unlike RunFrames, this does not stop on a quit request.
bool Runtime::RunUntil(const std::function<bool()>& done, int maxFrames, float dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        Frame(dt);
    }
    return done();
}

template <class F>
void Runtime::ForEachLive(std::uint8_t hook, F&& f) {
    // Components enabled during the pass join after it (they start next frame); disabled or torn
    // down ones are null until compacted.
    ++livePasses_;
    const std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!(liveHooks_[i] & hook)) continue;
        Component* c = live_[i];
        if (!c || !c->started_ || c->IsDestroying()) continue;
        f(*c);
        // A component found to lack this hook loses its bit, and later passes skip it without
        // touching the object. The slot is compared first because the hook may have disabled the
        // component and emptied the slot.
        if (live_[i] == c && (c->lacksHooks_ & hook)) liveHooks_[i] &= static_cast<std::uint8_t>(~hook);
    }
    // A hook can start a pass of its own. Only the outermost pass may close holes or insert, since
    // either would shift the indexes an outer loop is still using.
    if (--livePasses_ > 0) return;
    if (liveHoles_) CompactLive();
    if (!liveAdded_.empty()) {
        // Emptied before inserting. An entry is null when its component was disabled again during
        // the pass.
        auto added = std::move(liveAdded_);
        liveAdded_.clear();
        for (Component* c : added)
            if (c) InsertLive(*c);
    }
}

void Runtime::AddLive(Component& c) {
    if (livePasses_ > 0) {
        liveAdded_.push_back(&c);
        return;
    }
    InsertLive(c);
}

void Runtime::InsertLive(Component& c) {
    // The search below reads order_ through the pointers it meets, so no null may be left in the
    // list.
    if (liveHoles_) CompactLive();
    auto at = std::upper_bound(live_.begin(), live_.end(), c.order_,
                               [](std::uint64_t order, const Component* x) { return order < x->order_; });
    std::size_t pos = static_cast<std::size_t>(at - live_.begin());
    live_.insert(at, &c);
    // kAnyHook is set even for a component that skips updates, so that pause and quit notices
    // still reach it.
    liveHooks_.insert(liveHooks_.begin() + static_cast<std::ptrdiff_t>(pos),
                      static_cast<std::uint8_t>(kAnyHook | (c.skipUpdates_ ? 0 : ~c.lacksHooks_ & 7)));
    // Components from the insertion point on have moved up by one. Inserting order 7 into 3, 5, 9
    // puts it in slot 2 and moves 9 to slot 3.
    for (std::size_t i = pos; i < live_.size(); ++i) live_[i]->liveSlot_ = i;
}

void Runtime::RemoveLive(Component& c) {
    // The slot is emptied, not erased, so that a pass in progress keeps its place. A component
    // enabled during that pass has no slot yet and is found in liveAdded_ instead.
    if (c.liveSlot_ != Component::kNoSlot) {
        live_[c.liveSlot_] = nullptr;
        liveHooks_[c.liveSlot_] = 0;
        c.liveSlot_ = Component::kNoSlot;
        liveHoles_ = true;
    }
    std::replace(liveAdded_.begin(), liveAdded_.end(), &c, static_cast<Component*>(nullptr));
}

void Runtime::CompactLive() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < live_.size(); ++i) {
        if (!live_[i]) continue;
        live_[kept] = live_[i];
        liveHooks_[kept] = liveHooks_[i];
        live_[kept]->liveSlot_ = kept;
        ++kept;
    }
    live_.resize(kept);
    liveHooks_.resize(kept);
    liveHoles_ = false;
}

// Keeps one list per listKind_, sorted by order_. The search finds both the place and an existing
// entry, so listing a component twice adds nothing.
void Runtime::List(Component& c, bool enabled) {
    std::vector<Component*>& list = enabledLists_[std::type_index(*c.listKind_)];
    auto at = std::lower_bound(list.begin(), list.end(), c.order_,
                               [](const Component* x, std::uint64_t order) { return x->order_ < order; });
    const bool listed = at != list.end() && *at == &c;
    if (enabled && !listed) list.insert(at, &c);
    if (!enabled && listed) list.erase(at);
}

// An exception derived from std::exception is reported and ends only this hook; the caller goes on
// with the next component.
void Runtime::CallHook(Component& c, void (Component::*hook)(), const char* what) {
    try {
        (c.*hook)();
    } catch (const std::exception& e) {
        ReportError(std::string(what) + " of " + c.gameObject().name + ": " + e.what());
    }
}

void Runtime::RunStarts() {
    // Index loop: OnStart may enable further components.
    for (std::size_t i = 0; i < startPending_.size(); ++i) {
        Component* c = startPending_[i];
        if (c && !c->started_ && !c->IsDestroying() && c->enabledCalled_) {
            // Set before the hook runs. A component disabled and enabled again before its start is
            // queued twice, and this flag lets only the first entry call OnStart.
            c->started_ = true;
            CallHook(*c, &Component::OnStart, "OnStart");
        }
    }
    startPending_.clear();  // one disabled before its start is queued again when enabled
}

void Runtime::RunPhysicsHooks() {
    ForEachLive(Component::kPhysicsStepHook, [this](Component& c) {
        // The hook bits were taken when the component went live, so skipUpdates_ is asked again in
        // case it has been set since.
        if (!c.skipUpdates_) CallHook(c, &Component::OnPhysicsStep, "OnPhysicsStep");
    });
}
void Runtime::RunFrameHooks() {
    ForEachLive(Component::kFrameHook, [this](Component& c) {
        if (!c.skipUpdates_) CallHook(c, &Component::OnFrame, "OnFrame");
    });
}
void Runtime::RunAfterFrameHooks() {
    ForEachLive(Component::kAfterFrameHook, [this](Component& c) {
        if (!c.skipUpdates_) CallHook(c, &Component::OnAfterFrame, "OnAfterFrame");
    });
}

void Runtime::NotifyPause(bool paused) {
    for (RuntimeService* s : serviceOrder_) s->ApplicationPaused(paused);
    ForEachLive(kAnyHook, [&](Component& c) {
        try {
            c.OnApplicationPause(paused);
        } catch (const std::exception& e) {
            ReportError(std::string("OnApplicationPause: ") + e.what());
        }
    });
}

void Runtime::NotifyQuit() {
    if (quitNotified_) return;
    quitNotified_ = true;
    quitRequested_ = true;
    ForEachLive(kAnyHook, [this](Component& c) { CallHook(c, &Component::OnApplicationQuit, "OnApplicationQuit"); });
}

// ---------------------------------------------------------------- components and objects

GameObject& Runtime::CreateObject(std::string name, Scene* scene) {
    // There is no active scene once the last one is unloaded, for instance while a Single load
    // clears the old ones. An object created then goes to the persistent scene.
    if (!scene) scene = activeScene_ ? activeScene_ : persistent_.get();
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& o = *objects_.back();
    o.scene_ = scene;
    return o;
}

GameObject& Runtime::Instantiate(const Template& tmpl, Scene* scene) {
    if (!scene) scene = activeScene_ ? activeScene_ : persistent_.get();
    GameObject* made = nullptr;
    Build([&] { made = &tmpl(*scene); });
    return *made;
}

GameObject& Runtime::Instantiate(const Template& tmpl, Vec3 position, Quat rotation, Scene* scene) {
    if (!scene) scene = activeScene_ ? activeScene_ : persistent_.get();
    GameObject* made = nullptr;
    Build([&] {
        made = &tmpl(*scene);
        // Placed inside the build, so that OnCreate already sees the final position.
        made->transform().SetPositionAndRotation(position, rotation);
    });
    return *made;
}

void Runtime::Build(const std::function<void()>& build) {
    // Entries before `mark` belong to an enclosing build, or to a flush that is running now (an
    // OnCreate that instantiates a template): those are created by their own loop, in order.
    const std::size_t mark = pendingCreate_.size();
    ++buildDepth_;
    try {
        build();
    } catch (...) {
        --buildDepth_;
        throw;
    }
    // A nested build leaves its components to the outermost one, whose mark lies before them.
    // During that one's loop the depth is 0 again, so an Instantiate from OnCreate runs its own
    // loop: with 5 entries pending and 3 added, it creates entries 5 to 7 and cuts the list back
    // to 5, and the outer loop carries on.
    if (--buildDepth_ > 0) return;
    // Index loop: OnCreate may create further objects.
    for (std::size_t i = mark; i < pendingCreate_.size(); ++i) {
        Component* c = pendingCreate_[i];
        // Components of an inactive object are passed over; Refresh creates them when the object
        // first becomes active.
        if (c && !c->IsDestroying() && c->gameObject().activeInHierarchy()) CreateComponent(*c);
    }
    pendingCreate_.resize(mark);
}

void Runtime::Register(Component& c) {
    // Registration order decides the order of hooks and of the enabled lists, and it never changes
    // afterwards.
    c.order_ = nextOrder_++;
    c.slot_ = components_.size();
    components_.push_back(&c);
    if (buildDepth_ > 0)
        pendingCreate_.push_back(&c);
    else if (c.gameObject().activeInHierarchy())
        CreateComponent(c);
}

void Runtime::CreateComponent(Component& c) {
    if (c.created_) return;
    // Set before the hook, so that an OnCreate which switches its object off and on does not get
    // here twice. The state is checked again after the hook for the same reason.
    c.created_ = true;
    CallHook(c, &Component::OnCreate, "OnCreate");
    if (c.enabled_ && !c.IsDestroying() && c.gameObject().activeInHierarchy()) EnableComponent(c);
}

void Runtime::EnableComponent(Component& c) {
    if (c.enabledCalled_) return;
    // The flag and the lists are settled before OnEnable runs, so a hook that disables its own
    // component at once finds something to undo.
    c.enabledCalled_ = true;
    AddLive(c);
    if (c.listKind_) List(c, true);
    if (!c.started_) startPending_.push_back(&c);
    CallHook(c, &Component::OnEnable, "OnEnable");
}

void Runtime::DisableComponent(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    RemoveLive(c);
    if (c.listKind_) List(c, false);
    CallHook(c, &Component::OnDisable, "OnDisable");
}

void Runtime::Refresh(Component& c) {
    if (c.IsDestroying()) return;
    bool active = c.gameObject().activeInHierarchy();
    if (!c.created_) {
        // Activating an object in the middle of a build must not create its components early; the
        // end of the build does that.
        bool awaitingBuild = buildDepth_ > 0 && std::find(pendingCreate_.begin(), pendingCreate_.end(), &c) != pendingCreate_.end();
        if (active && !awaitingBuild) CreateComponent(c);
        return;
    }
    if (active && c.enabled_)
        EnableComponent(c);
    else
        DisableComponent(c);
    // Disabling just the component leaves its sequences running; an inactive object stops them.
    if (!active) StopSequencesOf(c);
}

void Runtime::RefreshTree(GameObject& object) {
    // Goes by index because a hook may add components to this object.
    for (std::size_t i = 0; i < object.components_.size(); ++i) Refresh(*object.components_[i]);
    auto children = object.transform().children();  // copy: hooks may re-parent
    for (Transform* child : children) RefreshTree(child->gameObject());
}

void Runtime::OnActiveChanged(GameObject& object) { RefreshTree(object); }
void Runtime::OnEnabledChanged(Component& c) { Refresh(c); }

void Runtime::MoveToScene(GameObject& root, Scene* scene) {
    root.scene_ = scene;
    for (Transform* child : root.transform().children()) MoveToScene(child->gameObject(), scene);
}

void Runtime::DontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.transform().root()->gameObject();
    // The persistent scene is not in scenes_, so a Single load does not unload it. The whole tree
    // moves, since scenes are torn down from their roots.
    MoveToScene(root, persistent_.get());
}

void Runtime::Destroy(GameObject& object) {
    if (object.IsDestroying()) return;
    // The subtree is marked at once, so a later Destroy of a descendant returns early. Only the
    // top object is queued, because DestroyNow reaches the rest.
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroying_ = true;
        for (auto& c : o->components_) c->destroying_ = true;
        for (Transform* child : o->transform().children()) stack.push_back(&child->gameObject());
    }
    destroyQueue_.push_back(&object);
}

void Runtime::Destroy(Component& component) {
    if (component.IsDestroying()) return;
    component.destroying_ = true;
    componentDestroyQueue_.push_back(&component);
}

void Runtime::DestroyComponentNow(Component& c) {
    // Must come before the lifetime ends: tasks are matched through their Ref to the owner, which
    // gives null afterwards.
    StopSequencesOf(c);
    DisableComponent(c);
    // A component that was never created, such as one on an object that stayed inactive, gets no
    // OnDestroy.
    if (c.created_) CallHook(c, &Component::OnDestroy, "OnDestroy");
    c.lifetime_->alive = false;
    if (c.slot_ != Component::kNoSlot) components_[c.slot_] = nullptr;
    c.slot_ = Component::kNoSlot;
    componentHoles_ = true;
    RemoveLive(c);
    // Nulled in place, because Build and RunStarts may be walking these lists by index right now.
    std::replace(pendingCreate_.begin(), pendingCreate_.end(), &c, static_cast<Component*>(nullptr));
    std::replace(startPending_.begin(), startPending_.end(), &c, static_cast<Component*>(nullptr));
}

void Runtime::MarkDestroying(GameObject& object) {
    object.destroying_ = true;
    for (auto& c : object.components_) c->destroying_ = true;
    for (Transform* child : object.transform().children()) MarkDestroying(child->gameObject());
}

void Runtime::DestroyNow(GameObject& object) {
    // The whole tree is known to be going before any of it goes, so that nothing rebuilds itself
    // around parts that are about to vanish. Children first, so that nothing is torn down while a
    // descendant still refers to it.
    MarkDestroying(object);
    // A copy, because each child removes itself from this object's children_ as it goes.
    auto children = object.transform().children();
    for (Transform* child : children) DestroyNow(child->gameObject());
    object.destroying_ = true;
    for (auto& c : object.components_) {
        c->destroying_ = true;
        DestroyComponentNow(*c);
    }
    for (RuntimeService* s : serviceOrder_) s->ObjectDestroyed(object);
    object.lifetime_->alive = false;
    objectsDestroyed_ = true;
    if (Transform* p = object.transform().parent()) std::erase(p->children_, &object.transform());
    object.transform().parent_ = nullptr;
    object.transform().children_.clear();
    object.scene_ = nullptr;
}

void Runtime::FlushDestroyed() {
    // Destroying may queue more (OnDestroy hooks): loop until quiet.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        // Taken out of the member first, so that hooks can queue more while this batch is handled.
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : comps) {
            // A component can already be dead here when its object went with an unloaded scene.
            // The pointer still holds, because objects_ is pruned only after the queues are empty.
            if (!c->IsAlive()) continue;
            DestroyComponentNow(*c);
            auto& list = c->gameObject().components_;
            std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject* o : objs)
            if (o->IsAlive()) DestroyNow(*o);
    }
    if (objectsDestroyed_) {
        std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o->IsAlive(); });
        objectsDestroyed_ = false;
    }
    if (componentHoles_) {
        std::erase(components_, nullptr);
        for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->slot_ = i;
        componentHoles_ = false;
    }
    DropStoppedTasks();
    // Unloaded scenes are kept until now, so that a Scene pointer held by a hook during the frame
    // stays usable.
    unloadedScenes_.clear();
}

GameObject* Runtime::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (o->IsAlive() && !o->IsDestroying() && o->name == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Runtime::objectsIn(const Scene& scene) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->IsAlive() && o->scene_ == &scene) out.push_back(o.get());
    return out;
}

// ---------------------------------------------------------------- scenes

void Runtime::RegisterScene(std::string name, SceneBuilder builder) { sceneBuilders_[std::move(name)] = std::move(builder); }

// Only notes the request, which the next ProcessSceneLoads carries out; a second call before then
// replaces the first. An unknown name throws here, at the caller.
void Runtime::LoadScene(std::string_view name, LoadSceneMode mode) {
    if (!sceneBuilders_.contains(name)) throw std::invalid_argument("no scene named '" + std::string(name) + "' is registered");
    pendingSyncLoad_ = std::string(name);
    pendingSyncMode_ = mode;
    hasPendingSyncLoad_ = true;
}

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
    if (!sceneBuilders_.contains(name)) throw std::invalid_argument("no scene named '" + std::string(name) + "' is registered");
    auto op = std::make_shared<AsyncOperation>();
    pendingAsync_.push_back({std::string(name), mode, false, asyncLoadFrames, op});
    return op;
}

std::shared_ptr<AsyncOperation> Runtime::UnloadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    pendingAsync_.push_back({std::string(name), LoadSceneMode::Additive, true, 1, op});
    return op;
}

Scene& Runtime::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
    if (!sceneBuilders_.contains(name)) throw std::invalid_argument("no scene named '" + std::string(name) + "' is registered");
    return DoLoad(std::string(name), mode);
}

void Runtime::ProcessSceneLoads() {
    if (hasPendingSyncLoad_) {
        hasPendingSyncLoad_ = false;
        try {
            DoLoad(pendingSyncLoad_, pendingSyncMode_);
        } catch (const std::exception& e) {
            ReportError("loading scene " + pendingSyncLoad_ + ": " + e.what());
        }
    }
    for (auto& p : pendingAsync_) --p.framesLeft;
    // Asynchronous operations complete in the order they were asked for.
    while (!pendingAsync_.empty() && pendingAsync_.front().framesLeft <= 0) {
        // Taken out before the load runs, since hooks may ask for more operations and make the
        // vector reallocate.
        PendingLoad p = std::move(pendingAsync_.front());
        pendingAsync_.erase(pendingAsync_.begin());
        try {
            if (p.unload) {
                if (Scene* s = GetSceneByName(p.name)) DoUnload(*s);
            } else {
                DoLoad(p.name, p.mode);
            }
        } catch (const std::exception& e) {
            ReportError("loading scene " + p.name + ": " + e.what());
        }
        // Set after a failure too, so that whoever waits for the operation is not left waiting.
        p.op->progress = 1.0f;
        p.op->isDone = true;
    }
    // With asyncLoadFrames 3 a load shows 0.33, then 0.67, and is done in the third frame. One
    // that is due but queued behind a slower operation is held at 0.9.
    for (auto& p : pendingAsync_)
        p.op->progress = std::clamp(1.0f - static_cast<float>(p.framesLeft) / static_cast<float>(std::max(asyncLoadFrames, 1)), 0.0f, 0.9f);
}

Scene& Runtime::DoLoad(const std::string& name, LoadSceneMode mode) {
    if (mode == LoadSceneMode::Single) {
        while (!scenes_.empty()) DoUnload(*scenes_.front());
    }
    scenes_.push_back(std::make_unique<Scene>(*this, name, nextSceneHandle_++));
    Scene& scene = *scenes_.back();
    scene.loaded_ = true;
    if (mode == LoadSceneMode::Single || !activeScene_) activeScene_ = &scene;
    const SceneBuilder& builder = sceneBuilders_.find(name)->second;
    // Runs as a build, so that OnCreate hooks find the whole scene in place.
    Build([&] { builder(scene); });
    return scene;
}

void Runtime::DoUnload(Scene& scene) {
    for (GameObject* root : scene.GetRootGameObjects()) DestroyNow(*root);
    scene.loaded_ = false;
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
    if (it == scenes_.end()) return;
    // Moved, not freed, because `scene` is still compared below.
    unloadedScenes_.push_back(std::move(*it));
    scenes_.erase(it);
    if (activeScene_ == &scene) activeScene_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

Scene* Runtime::GetSceneByName(std::string_view name) const {
    for (auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

bool Runtime::SetActiveScene(Scene* scene) {
    if (!scene || !scene->isLoaded()) return false;
    activeScene_ = scene;
    return true;
}

std::vector<Scene*> Runtime::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) out.push_back(s.get());
    return out;
}

// ---------------------------------------------------------------- sequences

SequenceHandle Runtime::StartSequence(Component& owner, Sequence sequence) {
    if (!sequence.valid()) return {};
    if (owner.IsDestroying() || !owner.gameObject().activeInHierarchy()) {
        ReportError("a sequence cannot start on " + owner.gameObject().name + ": the object is inactive or destroyed");
        return {};
    }
    SequenceTask& task = tasks_.emplace_back();
    // The promise keeps the address of this task, so elements of tasks_ must stay where they are
    // while others are added or erased.
    task.id = nextTaskId_++;
    task.owner = Ref<Component>(&owner);
    task.runtime = this;
    task.root = std::move(sequence);
    task.leaf = task.root.handle_;
    task.root.handle_.promise().task = &task;
    SequenceHandle handle{task.id};
    // Runs the sequence up to its first wait before the caller gets the handle. The handle is made
    // beforehand because a sequence that ends without waiting is dropped on the next line.
    ResumeTask(task);
    DropStoppedTasks();
    return handle;
}

void Runtime::ResumeTask(SequenceTask& task) {
    task.running = true;
    task.wait = WaitKind::None;
    task.leaf.resume();
    // A nested sequence that ended after waiting hands control back to the one awaiting it.
    while (task.leaf.done() && task.leaf.promise().parent && !task.stopped) {
        // If A awaits B and B awaits C, the end of C resumes B at once, and if B then ends too, A
        // follows in the same call.
        Sequence::Handle parent = task.leaf.promise().parent;
        task.leaf = parent;
        task.wait = WaitKind::None;
        parent.resume();
    }
    task.running = false;
    if (task.root.done()) {
        task.stopped = true;
        if (auto& err = task.root.handle_.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                ReportError(std::string("sequence of ") + (task.owner ? task.owner->gameObject().name : "?") + ": " + e.what());
            } catch (...) {
                ReportError("sequence ended with an unknown error");
            }
        }
    }
}

void Runtime::ResumeSequences(WaitKind kind) {
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
        SequenceTask& task = *it;
        if (task.stopped || task.running) continue;
        Component* owner = task.owner.get();
        if (!owner || owner->IsDestroying() || !owner->gameObject().activeInHierarchy()) {
            task.stopped = true;
            continue;
        }
        bool due = false;
        // Step waits are resumed only by the physics pass; frame and seconds waits only by the one
        // after the frame hooks. The stamp must be exceeded, so a wait stamped with frame 10 is
        // due in frame 11 at the earliest, even for zero seconds.
        if (kind == WaitKind::PhysicsStep) {
            due = task.wait == WaitKind::PhysicsStep && time_.physicsStepCount > task.waitStamp;
        } else if (task.wait == WaitKind::Frame) {
            due = time_.frameCount > task.waitStamp;
        } else if (task.wait == WaitKind::Seconds) {
            due = time_.frameCount > task.waitStamp && time_.time + kTimeEpsilon >= task.wakeTime;
        }
        if (due) ResumeTask(task);
    }
    DropStoppedTasks();
}

void Runtime::StopSequence(SequenceHandle handle) {
    for (auto& t : tasks_)
        if (t.id == handle.id) t.stopped = true;
    DropStoppedTasks();
}

void Runtime::StopSequencesOf(const Component& owner) {
    for (auto& t : tasks_)
        if (t.owner.get() == &owner) t.stopped = true;
    DropStoppedTasks();
}

void Runtime::DropStoppedTasks() {
    // A sequence may stop itself or destroy its owner while it runs. Its frame cannot be freed
    // under it, so it stays until ResumeTask has returned and a later call drops it.
    std::erase_if(tasks_, [](const SequenceTask& t) { return t.stopped && !t.running; });
}

}  // namespace Kestrel::Engine
