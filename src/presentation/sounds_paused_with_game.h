// Holds the given sources while the game's time stands still (the HUD's pause menu sets the time
// scale to 0) and lets them carry on where they were once it moves again. The car's loops, the
// engine and the skid, would otherwise drone on at their last level over the pause menu, since
// nothing that feeds them moves; the music and the interface play on.
#pragma once

#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel {

class SoundsPausedWithGame : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::AudioSource>> sources;  // scene data

    bool holding() const { return holding_; }

protected:
    void OnFrame() override;
    void OnDisable() override;

private:
    void Hold(bool hold);
    bool holding_ = false;
};

}  // namespace Kestrel
