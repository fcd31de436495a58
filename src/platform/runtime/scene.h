// A scene: a named set of root objects with its own render settings. The runtime's scene manager
// (runtime.h) loads, activates and unloads them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"

namespace Kestrel::Engine {

class GameObject;
class Runtime;

// Lighting and fog belong to a scene; the active scene's settings are the ones in force.
struct RenderSettings {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;  // exponential fog, per metre
    Color ambientLight{0.4f, 0.4f, 0.4f, 1.0f};
};

class Scene {
public:
    Scene(Runtime& runtime, std::string name, int handle) : runtime_(runtime), name_(std::move(name)), handle_(handle) {}

    const std::string& name() const { return name_; }
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    Runtime& runtime() const { return runtime_; }
    RenderSettings renderSettings;

    // Creates an empty, active root object in this scene.
    GameObject& CreateObject(std::string name);
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class Runtime;
    Runtime& runtime_;
    std::string name_;
    int handle_;
    bool loaded_ = false;
};

// Fills a freshly created scene with its objects.
using SceneBuilder = std::function<void(Scene&)>;
// A template builds one object (with its children) in the given scene; "copying" it calls it.
using Template = std::function<GameObject&(Scene&)>;

enum class LoadSceneMode { Single, Additive };

// Progress of an asynchronous scene load or unload.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0.0f;
};

}  // namespace Kestrel::Engine
