// A camera on a game object: the view is its object's pose; these are its projection values.
// Data only; the renderer reads them.
#pragma once

#include "platform/base/math.h"
#include "platform/runtime/component.h"

namespace Kestrel::Engine {

class Camera : public Component {
public:
    Camera() { ListWhileEnabled<Camera>(); }
    float fieldOfView = 60.0f;     // degrees, vertical: a common default between tele and wide
    float nearClipPlane = 0.3f;    // m: close enough for a cockpit view, far enough for depth precision
    float farClipPlane = 1000.0f;  // m: fog has closed the view well before this on the highway
    float depth = 0;               // of the active cameras, the one with the highest depth is drawn
    Color clearColor{0.19f, 0.3f, 0.47f, 1};  // behind everything when the camera has no Skybox
};

}  // namespace Kestrel::Engine
