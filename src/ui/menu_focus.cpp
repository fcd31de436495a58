/*
 * Each frame this finds the open page, moves the focus when the page differs from the last
 * frame's, and then notes which widget holds it on the main menu.
 */
#include "ui/menu_focus.h"

#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_layer.h"

namespace Kestrel {

namespace {

bool Inside(const Engine::Component& c, const Engine::GameObject& page) {
    for (const Engine::Transform* t = &c.transform(); t; t = t->parent())
        if (&t->gameObject() == &page) return true;
    return false;
}

}  // namespace

// The first active page in the list wins. active_ keeps the returned pointer into pages, so the
// list must not be resized once frames run.
const MenuFocus::Page* MenuFocus::ActivePage() const {
    for (const Page& p : pages)
        if (p.page && p.page->activeInHierarchy()) return &p;
    return nullptr;
}

void MenuFocus::OnFrame() {
    Engine::UiLayer& ui = Engine::UiLayer::Of(runtime());
    const Page* now = ActivePage();
    if (now != active_) {
        const bool backToMain = now && !pages.empty() && now == &pages.front();
        Engine::Selectable* target = now ? now->first.get() : nullptr;
        // A remembered button that can't be used now gives way to the page's first widget.
        if (backToMain && mainMenuFocus_ && mainMenuFocus_->IsInteractable()) target = mainMenuFocus_.get();
        ui.SetFocus(ui.focusVisible() ? target : nullptr);
        active_ = now;
    }
    // Remember where the main menu was left from.
    if (now && now == &pages.front())
        if (Engine::Selectable* f = ui.focus(); f && f->gameObject().activeInHierarchy() && Inside(*f, *now->page))
            mainMenuFocus_ = f;
}

}  // namespace Kestrel
