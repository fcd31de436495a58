// Where the keyboard's and pad's focus goes as the title's pages change. While the focus ring is
// showing (keys or a pad are in use), a page that opens focuses its first widget, and the main
// menu, when it comes back, the button that left it; while a pointer is in use the focus is let
// go, so that the first key press lands on the page's first widget and shows the ring there.
#pragma once

#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine {
class GameObject;
class Selectable;
}  // namespace Kestrel::Engine

namespace Kestrel {

class MenuFocus : public Engine::Component {
public:
    struct Page {
        Engine::Ref<Engine::GameObject> page;
        Engine::Ref<Engine::Selectable> first;
    };
    // The main menu first: its remembered button is the way back.
    std::vector<Page> pages;

protected:
    void OnFrame() override;

private:
    const Page* ActivePage() const;
    const Page* active_ = nullptr;
    Engine::Ref<Engine::Selectable> mainMenuFocus_;
};

}  // namespace Kestrel
