/*
 * Plays the title music on start; both StartGame overloads store the game mode first, then begin
 * the main game's loading sequence, which returns at once.
 */
#include "core/title_manager.h"

#include "core/game_manager.h"
#include "core/scene_loader.h"
#include "presentation/background_music.h"

namespace Kestrel {

void TitleManager::OnStart() { BackgroundMusic::global()->PlayTitleBGM(); }

void TitleManager::StartGame(GameMode mode) {
    GameManager::set_gameMode(mode);
    SceneLoader::loader()->LoadMainGame();
}

void TitleManager::StartGame(std::int32_t mode) { StartGame(static_cast<GameMode>(mode)); }

}  // namespace Kestrel
