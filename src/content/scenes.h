// The game's scenes by name, and the start of a run.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/runtime.h"

namespace Kestrel::Content {

inline constexpr const char* kStartupScene = "Startup";
inline constexpr const char* kLoadingScene = "Loading";
inline constexpr const char* kTitleScene = "Title";
inline constexpr const char* kGameScene = "Game";
// Loaded under both the title and the game scene, in this order.
std::vector<std::string> HighwaySceneNames();

void RegisterScenes(Engine::Runtime& runtime);
// Hands the game's bindings to the input (the player's own from the data directory's input
// settings, if any), registers the scenes and loads the start-up scene, which takes the run to
// the title screen.
void Boot(Engine::Runtime& runtime);

// One builder per scene (a file each).
void BuildStartupScene(Engine::Scene& scene);
void BuildLoadingScene(Engine::Scene& scene);
void BuildTitleScene(Engine::Scene& scene);
void BuildGameScene(Engine::Scene& scene);

}  // namespace Kestrel::Content
