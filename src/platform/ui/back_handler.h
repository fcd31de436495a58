// Where the back action (Esc, pad B) goes while the object it sits on is shown: put one on each
// page or dialog panel. The innermost one around the focused widget takes it, else the last one
// shown in drawing order (the page on top), else the canvas's onBack.
#pragma once

#include <functional>

#include "platform/runtime/component.h"

namespace Kestrel::Engine {

class BackHandler : public Component {
public:
    std::function<void()> onBack;

protected:
    void OnCreate() override { SkipUpdateHooks(); }
};

}  // namespace Kestrel::Engine
