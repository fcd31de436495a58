// The runtime: one explicit context that owns the game objects, the scenes, time, input, the
// timed sequences and the engine services (physics, rendering, audio) of one running game.
//
// One frame (Runtime::Frame):
//   1. the input source fills `input()`, the bound actions follow it, then each service's
//      BeginFrame (the interface handles its input here, so that its handlers run before any
//      frame hook);
//   2. scene loads that are due complete (a synchronous load asked for in the previous frame,
//      asynchronous loads a few frames after they were asked for);
//   3. components created since the last frame get OnStart;
//   4. fixed steps while the accumulator of scaled time holds a step (fixedDeltaTime, 0.02 s):
//      OnPhysicsStep of every component, then each service's physics step (the physics world
//      steps and reports contacts and triggers), then sequences waiting for a physics step;
//   5. OnFrame of every component, sequences waiting for a frame or for game seconds, then
//      OnAfterFrame of every component;
//   6. each service's end-of-frame work (render, mix);
//   7. objects destroyed during the frame are torn down.
// Frame time is capped (maximumDeltaTime) and then scaled by timeScale, so a stall never floods
// the physics step and a time scale of 0 stands game time, physics and waits still.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/base/random.h"
#include "platform/runtime/component.h"
#include "platform/runtime/enabled_list.h"
#include "platform/runtime/engine_settings.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/input.h"
#include "platform/runtime/layers.h"
#include "platform/runtime/scene.h"
#include "platform/runtime/sequence.h"

namespace Kestrel::Engine {

// The per-user data directory of `application`, where SDL_GetPrefPath puts it on Linux:
// $XDG_DATA_HOME/<application>, else ~/.local/share/<application>, else ./<application>-data.
std::string DefaultPersistentDataPath(std::string_view application);

struct Time {
    double time = 0;                 // game seconds since start (scaled)
    double unscaledTime = 0;
    float deltaTime = 0;             // this frame's game time
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;    // the physics step
    float timeScale = 1;             // 0 pauses game time
    float maximumDeltaTime = 1.0f / 3.0f;
    std::uint64_t frameCount = 0;
    std::uint64_t physicsStepCount = 0;
    double physicsTime = 0;          // game time simulated by physics steps
};

// An engine service with its own part of the frame (physics world, renderer, mixer).
class RuntimeService {
public:
    virtual ~RuntimeService() = default;
    virtual void BeginFrame() {}
    virtual void PhysicsStep(float /*dt*/) {}
    virtual void EndFrame() {}
    // A game object is about to be torn down: drop anything that refers to it.
    virtual void ObjectDestroyed(GameObject&) {}
    // The application went to the background (true) or came back (NotifyPause).
    virtual void ApplicationPaused(bool /*paused*/) {}
};

struct SequenceTask {
    std::uint64_t id = 0;
    Ref<Component> owner;
    Sequence root;
    Sequence::Handle leaf;  // the innermost running sequence
    WaitKind wait = WaitKind::None;
    double wakeTime = 0;          // for Seconds
    std::uint64_t waitStamp = 0;  // frame or physics step count when the wait began
    bool running = false;         // being resumed right now (its frame cannot be destroyed yet)
    bool stopped = false;         // to be dropped at the next safe point
    Runtime* runtime = nullptr;
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // ---- time and the frame loop
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void Frame(float unscaledDeltaTime);
    // Runs `frames` frames of `dt` seconds each (headless runs use 1/60).
    void RunFrames(int frames, float dt = 1.0f / 60.0f);
    // Runs frames until `done` answers true or `maxFrames` have run; true if done.
    bool RunUntil(const std::function<bool()>& done, int maxFrames, float dt = 1.0f / 60.0f);

    // ---- application
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Application moved to the background (paused true) or back; quitting (OnApplicationQuit, once).
    void NotifyPause(bool paused);
    void NotifyQuit();
    // Where the application keeps its files (no trailing separator); the application sets it,
    // usually to DefaultPersistentDataPath(its name). Empty: there is none, nothing is stored.
    std::string persistentDataPath;
    std::string version = "0.0.0";

    // ---- the game's random stream: seeded from the command line, so a seed repeats a run
    Random& random() { return random_; }

    // ---- input
    Input& input() { return input_; }
    void SetInputSource(std::unique_ptr<InputSource> source) { inputSource_ = std::move(source); }

    // ---- settings and shared assets
    QualitySettings& quality() { return quality_; }
    AudioMixer& audioMixer() { return audioMixer_; }
    Layers& layers() { return layers_; }

    // ---- objects
    GameObject& CreateObject(std::string name, Scene* scene = nullptr);  // into the active scene by default
    GameObject& Instantiate(const Template& tmpl, Scene* scene = nullptr);
    GameObject& Instantiate(const Template& tmpl, Vec3 position, Quat rotation, Scene* scene = nullptr);
    // Deferred to the end of the frame; children go with their parent.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    void DontDestroyOnLoad(GameObject& object);
    // Builds objects with hooks held back until `build` returns, so that references set by the
    // builder are in place when OnCreate runs (the way a scene or template load behaves).
    void Build(const std::function<void()>& build);

    template <class T> std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && !c->IsDestroying() && c->gameObject().activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    template <class T> T* FindObjectOfType() const {
        for (Component* c : components_)
            if (c && !c->IsDestroying() && c->gameObject().activeInHierarchy())
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    // The enabled components of a kind that lists itself (Component::ListWhileEnabled), in
    // creation order: what a renderer draws, without a scan of every component.
    template <class T> EnabledList<T> Enabled() const {
        auto it = enabledLists_.find(std::type_index(typeid(T)));
        return EnabledList<T>(it == enabledLists_.end() ? kNoComponents : it->second);
    }
    GameObject* Find(std::string_view name) const;
    std::vector<GameObject*> objectsIn(const Scene& scene) const;

    // ---- scenes
    void RegisterScene(std::string name, SceneBuilder builder);
    // Completes at the start of the next frame.
    void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Completes `asyncLoadFrames` frames later, in the order asked.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);
    // Loads a scene at once, replacing or adding to the loaded ones (start-up and tests).
    Scene& LoadSceneNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    Scene* GetSceneByName(std::string_view name) const;  // loaded scenes only
    Scene* activeScene() const { return activeScene_; }
    bool SetActiveScene(Scene* scene);
    std::vector<Scene*> loadedScenes() const;
    Scene& persistentScene() { return *persistent_; }
    int asyncLoadFrames = 2;

    // ---- sequences
    SequenceHandle StartSequence(Component& owner, Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopSequencesOf(const Component& owner);
    std::size_t runningSequenceCount() const { return tasks_.size(); }

    // ---- services
    template <class T> T* FindService() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <class T> T& AddService(std::unique_ptr<T> service) {
        T& s = *service;
        services_[std::type_index(typeid(T))] = std::move(service);
        serviceOrder_.push_back(&s);
        return s;
    }

    // ---- errors the engine reports instead of throwing into the frame (missing message
    // receivers, exceptions escaping hooks and sequences). Printed to stderr unless silenced.
    void ReportError(std::string message);
    const std::vector<std::string>& errors() const { return errors_; }
    void ClearErrors() { errors_.clear(); }
    bool printErrors = true;

private:
    // The bookkeeping behind GameObject, Component and Transform.
    friend class GameObject;
    friend class Component;
    friend class Transform;
    void OnActiveChanged(GameObject& object);
    void OnEnabledChanged(Component& component);
    void Register(Component& component);
    void MoveToScene(GameObject& root, Scene* scene);

    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        bool unload = false;
        int framesLeft = 0;
        std::shared_ptr<AsyncOperation> op;
    };

    void CreateComponent(Component& c);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void RunStarts();
    void RunPhysicsHooks();
    void RunFrameHooks();
    void RunAfterFrameHooks();
    void ResumeSequences(WaitKind kind);
    void ResumeTask(SequenceTask& task);
    void DropStoppedTasks();
    void Refresh(Component& c);
    void RefreshTree(GameObject& object);
    void ProcessSceneLoads();
    Scene& DoLoad(const std::string& name, LoadSceneMode mode);
    void DoUnload(Scene& scene);
    void DestroyNow(GameObject& object);
    void MarkDestroying(GameObject& object);
    void DestroyComponentNow(Component& component);
    void FlushDestroyed();
    void CallHook(Component& c, void (Component::*hook)(), const char* what);
    template <class F> void ForEachLive(std::uint8_t hook, F&& f);
    void AddLive(Component& c);
    void RemoveLive(Component& c);
    void InsertLive(Component& c);
    void CompactLive();
    void List(Component& c, bool enabled);

    Time time_;
    double accumulator_ = 0;
    Random random_;
    Input input_;
    std::unique_ptr<InputSource> inputSource_;
    QualitySettings quality_;
    AudioMixer audioMixer_;
    Layers layers_;
    bool quitRequested_ = false;
    bool quitNotified_ = false;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // creation order; null where torn down until compacted
    bool componentHoles_ = false;
    std::uint64_t nextOrder_ = 0;
    // Components whose OnEnable ran (created, enabled, active): the ones the hooks visit, in
    // creation order. Changes during a pass are held back until it ends.
    std::vector<Component*> live_;
    // Beside live_: the per-frame hooks each may have (Component::lacksHooks_ inverted), so that a
    // pass skips the others without touching them, and a bit every live component has.
    std::vector<std::uint8_t> liveHooks_;
    static constexpr std::uint8_t kAnyHook = 0x80;
    std::vector<Component*> liveAdded_;
    int livePasses_ = 0;
    bool liveHoles_ = false;
    std::vector<Component*> startPending_;  // enabled, not yet started
    // Enabled components of the kinds that list themselves, each list in creation order.
    std::map<std::type_index, std::vector<Component*>> enabledLists_;
    static inline const std::vector<Component*> kNoComponents;
    bool objectsDestroyed_ = false;
    std::vector<Component*> pendingCreate_;
    int buildDepth_ = 0;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;

    std::map<std::string, SceneBuilder, std::less<>> sceneBuilders_;
    std::vector<std::unique_ptr<Scene>> scenes_;  // loaded scenes, in load order
    std::vector<std::unique_ptr<Scene>> unloadedScenes_;  // kept until the end of the frame
    std::unique_ptr<Scene> persistent_;
    Scene* activeScene_ = nullptr;
    int nextSceneHandle_ = 1;
    std::string pendingSyncLoad_;
    LoadSceneMode pendingSyncMode_ = LoadSceneMode::Single;
    bool hasPendingSyncLoad_ = false;
    std::vector<PendingLoad> pendingAsync_;

    std::list<SequenceTask> tasks_;
    std::uint64_t nextTaskId_ = 1;

    std::map<std::type_index, std::unique_ptr<RuntimeService>> services_;
    std::vector<RuntimeService*> serviceOrder_;
    std::vector<std::string> errors_;
};

}  // namespace Kestrel::Engine
