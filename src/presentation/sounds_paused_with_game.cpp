/*
 * Compares the time scale with 0 every frame and pauses or resumes the listed sources when the
 * answer changes.
 */
#include "presentation/sounds_paused_with_game.h"

#include "platform/runtime/runtime.h"

namespace Kestrel {

void SoundsPausedWithGame::OnFrame() { Hold(runtime().time().timeScale == 0); }

void SoundsPausedWithGame::OnDisable() { Hold(false); }

void SoundsPausedWithGame::Hold(bool hold) {
    // Acts on a change only, so repeated frames in the same state leave the sources alone.
    if (hold == holding_) return;
    holding_ = hold;
    for (const auto& ref : sources) {
        Engine::AudioSource* source = ref.get();
        if (!source) continue;
        if (hold)
            source->Pause();
        else
            source->UnPause();
    }
}

}  // namespace Kestrel
