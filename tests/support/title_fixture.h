// The game booted to its title screen with the real scenes, in a data directory of its own, and
// the ways a player reaches the menus: clicks through the interface's hit test, the keys' and
// pad's navigation, and key presses through an input source.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "content/scenes.h"
#include "core/program.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_layer.h"
#include "profile/profile_file.h"
#include "temp_dir.h"
#include "ui/title_ui.h"

namespace Kestrel::Testing {

// Presses keys and pad buttons for one frame each, as the device would: down in one poll, up in
// the next.
class KeyPresses : public Engine::InputSource {
public:
    void Press(Engine::Key k) { keys_.push_back(k); }
    void Press(Engine::GamepadButton b) { buttons_.push_back(b); }
    void Poll(Engine::Input& input) override {
        for (Engine::Key k : down_) input.SetKey(k, false);
        for (Engine::GamepadButton b : downButtons_) input.SetButton(b, false);
        down_ = std::move(keys_);
        downButtons_ = std::move(buttons_);
        keys_.clear();
        buttons_.clear();
        for (Engine::Key k : down_) input.SetKey(k, true);
        for (Engine::GamepadButton b : downButtons_) input.SetButton(b, true);
    }

private:
    std::vector<Engine::Key> keys_, down_;
    std::vector<Engine::GamepadButton> buttons_, downButtons_;
};

class TitleFixture : public ::testing::Test {
protected:
    explicit TitleFixture(int width = 1280, int height = 720) : ui(Engine::UiLayer::Of(rt)) {
        rt.printErrors = false;
        rt.persistentDataPath = dir.str() + "/data";
        rt.version = "1.2.3";
        auto source = std::make_unique<KeyPresses>();
        keys = source.get();
        rt.SetInputSource(std::move(source));
        SetScreen(width, height);
        Content::Boot(rt);
        EXPECT_TRUE(RunUntilShown("mainMenuUI/mode.Arcade")) << "the title's main menu never showed";
    }

    void SetScreen(int width, int height) {
        ui.SetScreen(width, height);
        rt.input().SetScreenSize(width, height);
    }
    void Frames(int n = 1) { rt.RunFrames(n); }
    bool RunUntilShown(const std::string& path, int maxFrames = 600) {
        return rt.RunUntil([&] { return ui.FindWidget(path) != nullptr; }, maxFrames);
    }
    bool Shown(const std::string& path) { return ui.FindWidget(path) != nullptr; }
    // A real click: press and release at the widget's centre, through the hit test.
    bool Click(const std::string& path) {
        if (!ui.ClickWidget(path)) return false;
        Frames(2);
        return true;
    }
    void Nav(Engine::NavDirection d) {
        ui.Navigate(d);
        Frames();
    }
    void Submit() {
        ui.Submit();
        Frames();
    }
    void Back() {
        ui.Back();
        Frames();
    }
    std::string Focused() const {
        const Engine::Selectable* f = ui.focus();
        return f ? f->rectTransform()->Path() : "none";
    }
    nlohmann::json Widget(const std::string& path) {
        const nlohmann::json dump = ui.Dump();
        for (const auto& w : dump["widgets"])
            if (w["path"] == path) return w;
        return nullptr;
    }
    std::string TextOf(const std::string& path) {
        const nlohmann::json w = Widget(path);
        return w.is_null() ? "<not shown>" : w["text"].get<std::string>();
    }

    Json::JsonSaveData& profile() { return Program::global()->saveData(); }
    TitleUI& title() { return *rt.FindObjectOfType<TitleUI>(); }
    // What the profile file holds now; nothing when there is none.
    std::optional<Json::JsonSaveData> Stored() {
        auto p = LoadProfileFile(Program::global()->saveFilePath(), Program::global()->saveFileBackupPath());
        return p ? std::optional<Json::JsonSaveData>(p->data) : std::nullopt;
    }

    TempDir dir;
    Engine::Runtime rt;
    Engine::UiLayer& ui;
    KeyPresses* keys = nullptr;
};

}  // namespace Kestrel::Testing
