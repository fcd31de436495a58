// One music track as the scene gives it: the clip, and whether it loops whole or plays its start
// once and then repeats the section between two play positions (an intro heard once, then the body
// of the track over and over).
#pragma once

#include <memory>

namespace Kestrel::Engine {
class AudioClip;
}

namespace Kestrel {

struct LoopedBGM {
    std::shared_ptr<Engine::AudioClip> clip;
    // True: the clip wraps from its end to 0 and the marks are not used.
    bool wholeLoop = false;
    // s of play position past which the track jumps back to returnToTime. A mark beyond the clip's
    // end is never passed: the clip then wraps to 0 as a whole loop would.
    float returnFromTime = 0;
    float returnToTime = 0;  // s
};

}  // namespace Kestrel
