// How a run's frames are paced and shown: headless (fixed 1/60 s frames, as fast as the CPU allows,
// or kept to real time) or in the window (events pumped, real frame times, drawn and presented).
// Either pump draws the interface over the 3D frame (the GL pass as the renderer's overlay) and
// keeps the interface's screen at the drawn size; headless, nothing touches GL until a screenshot
// asks for a frame.
//
// The actions that fall due on the unscaled clock (the clock a pause does not stop) run between
// frames in RunDue: a screenshot requested with --at and the actions of an input script, whose
// events go into the pump's device input as a real device's would.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/input_script.h"
#include "platform/render/overlay_pass.h"

namespace Kestrel::Engine {
class Runtime;
class Window;
class GLRenderer;
class EglContext;
class GLUiPass;
class DeviceInput;
class InputSource;
}  // namespace Kestrel::Engine

namespace Kestrel::App {

struct ScreenshotRequest {
    std::string path;
    double at = 0;  // seconds of unscaled time since start-up
};

// CPU milliseconds of an interface overlay's last frame: the geometry, then the GL calls (a
// software rasteriser's own work comes later, when the frame is flushed).
struct InterfaceOverlayTimes {
    double build = 0, draw = 0;
    int drawCalls = 0;
};

// The runtime's interface over every frame the renderer makes: the layer's geometry for the
// frame's size, drawn by GLUiPass in one batched pass, alpha-blended, no depth.
class InterfaceOverlay : public Engine::OverlayPass {
public:
    explicit InterfaceOverlay(Engine::Runtime& runtime);  // with the renderer's context current
    ~InterfaceOverlay() override;
    void Draw(int width, int height) override;
    const InterfaceOverlayTimes& times() const { return times_; }
    bool enabled = true;  // off: nothing drawn (the frame benchmark's comparison)

private:
    Engine::Runtime& runtime_;
    std::unique_ptr<Engine::GLUiPass> pass_;
    InterfaceOverlayTimes times_;
};

InterfaceOverlay& AddInterfaceOverlay(Engine::GLRenderer& renderer, Engine::Runtime& runtime);

class FramePump : public ScriptHost {
public:
    ~FramePump() override;
    // Before a frame: false to end the run; `dt` is the frame time to simulate.
    virtual bool Begin(float& dt) = 0;
    // After the runtime's frame.
    virtual void End() = 0;

    // What falls due now on the unscaled clock: the requested screenshot, the script's actions.
    // Call before the first frame and after each. False with `error` when one failed.
    bool RunDue(std::string& error);
    void RequestScreenshot(ScreenshotRequest request) { shot_ = std::move(request); }
    bool screenshotTaken() const { return shotTaken_; }
    void SetInputScript(InputScript script) { script_ = std::move(script); }
    bool hasScript() const { return !script_.empty(); }
    // Actions are left to run (none: no script, or all of it has run, or it quit).
    bool scriptPending() const { return !script_.done(); }
    bool scriptQuit() const { return script_.quitRequested(); }
    // Every input handed in so far has reached the game and the interface: a click takes a frame
    // for its press and one for its release, so a run waits for this after its script's last line.
    bool inputSettled();

    // The device input that the window's events (or the script's) go into, feeding the game's
    // input state and the interface layer alike; a source for the runtime that polls it.
    Engine::DeviceInput& device() override = 0;
    virtual std::unique_ptr<Engine::InputSource> CreateDeviceSource() = 0;
    bool Screenshot(const std::string& path, std::string& error) override;

protected:
    explicit FramePump(Engine::Runtime& runtime) : runtime_(runtime) {}
    // The renderer of this pump, made on first use (offscreen for headless runs).
    virtual Engine::GLRenderer& Renderer(int& width, int& height) = 0;
    Engine::Runtime& runtime_;

private:
    std::optional<ScreenshotRequest> shot_;
    bool shotTaken_ = false;
    InputScript script_;
};

// Fixed frames of 1/60 s; with `realTime` each frame waits for its moment on the wall clock.
class HeadlessPump : public FramePump {
public:
    HeadlessPump(Engine::Runtime& runtime, bool realTime);
    ~HeadlessPump() override;
    bool Begin(float& dt) override;
    void End() override {}

    Engine::DeviceInput& device() override { return *device_; }
    std::unique_ptr<Engine::InputSource> CreateDeviceSource() override;
    float pixelsPerPoint() const override { return 1; }
    int drawableWidth() const override { return width_; }
    int drawableHeight() const override { return height_; }
    void Resize(int width, int height) override;

protected:
    Engine::GLRenderer& Renderer(int& width, int& height) override;

private:
    bool realTime_;
    int width_, height_;  // the frame a screenshot draws, and the interface's screen
    std::chrono::steady_clock::time_point next_;
    std::shared_ptr<Engine::DeviceInput> device_;
    std::unique_ptr<Engine::EglContext> context_;
    std::unique_ptr<Engine::GLRenderer> renderer_;
};

// The window: events, the real frame time (capped by the runtime), drawing, F12 screenshots into
// the data directory, presenting.
class WindowPump : public FramePump {
public:
    explicit WindowPump(Engine::Runtime& runtime);
    ~WindowPump() override;
    bool Begin(float& dt) override;
    void End() override;
    Engine::Window& window() { return *window_; }

    Engine::DeviceInput& device() override;
    std::unique_ptr<Engine::InputSource> CreateDeviceSource() override;
    float pixelsPerPoint() const override;
    int drawableWidth() const override;
    int drawableHeight() const override;
    void Resize(int width, int height) override;

protected:
    Engine::GLRenderer& Renderer(int& width, int& height) override;

private:
    void FollowWindowSize();
    std::unique_ptr<Engine::Window> window_;
    std::unique_ptr<Engine::GLRenderer> renderer_;
    std::chrono::steady_clock::time_point last_;
    int screenshots_ = 0;
};

}  // namespace Kestrel::App
