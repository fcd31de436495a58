// A small interface on the real runtime: a canvas at the reference resolution unless a test sets
// another screen, and helpers that run frames the way the game does.
#pragma once

#include <gtest/gtest.h>

#include "platform/runtime/runtime.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_layer.h"

namespace Kestrel::Engine {

class UiTest : public ::testing::Test {
protected:
    UiTest() : ui(UiLayer::Of(rt)), canvasObject(Ui::CreateCanvas(rt, "Canvas")), canvas(*canvasObject.GetComponent<Canvas>()) {
        rt.printErrors = false;
        ui.SetScreen(1280, 720);
    }
    void Frames(int n = 1) { rt.RunFrames(n); }
    // A click through the queue: the press in one frame, the release in the next.
    void Click(Vec2 p, int pointer = UiLayer::kMousePointer) {
        ui.PointerDown(pointer, p);
        ui.PointerUp(pointer, p);
        Frames(2);
    }
    Vec2 CenterOf(const std::string& path) {
        auto r = ui.WidgetRect(path);
        EXPECT_TRUE(r) << path << " is not shown";
        return r ? r->center() : Vec2{};
    }

    Runtime rt;
    UiLayer& ui;
    GameObject& canvasObject;
    Canvas& canvas;
};

}  // namespace Kestrel::Engine
