// The title scene's entry point: title music, and a chosen game mode turned into a game load.
#pragma once

#include <cstdint>

#include "core/game_mode.h"
#include "platform/runtime/component.h"

namespace Kestrel {

class TitleManager : public Engine::Component {
public:
    void StartGame(GameMode mode);
    // The integer values of GameMode, as the title menu's buttons pass them.
    void StartGame(std::int32_t mode);

protected:
    void OnStart() override;
};

}  // namespace Kestrel
