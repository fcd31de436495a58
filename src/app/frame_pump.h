// How a run's frames are paced and shown: headless (fixed 1/60 s frames, as fast as the CPU allows,
// or kept to real time) or in the window (events pumped, real frame times, drawn and presented).
// A screenshot request is honoured by either: the first frame at or past its simulated second is
// drawn (offscreen when headless) and written as a PNG.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace Kestrel::Engine {
class Runtime;
class Window;
class GLRenderer;
class EglContext;
}  // namespace Kestrel::Engine

namespace Kestrel::App {

struct ScreenshotRequest {
    std::string path;
    double at = 0;  // simulated seconds
};

class FramePump {
public:
    virtual ~FramePump();
    // Before a frame: false to end the run; `dt` is the frame time to simulate.
    virtual bool Begin(float& dt) = 0;
    // After the runtime's frame.
    virtual void End() = 0;

    // Draws and writes the screenshot once its time has come. False with `error` when that failed.
    bool TakeScreenshotIfDue(std::string& error);
    bool screenshotTaken() const { return shotTaken_; }
    void RequestScreenshot(ScreenshotRequest request) { shot_ = std::move(request); }

protected:
    explicit FramePump(Engine::Runtime& runtime) : runtime_(runtime) {}
    // The renderer of this pump, made on first use (offscreen for headless runs).
    virtual Engine::GLRenderer& Renderer(int& width, int& height) = 0;
    Engine::Runtime& runtime_;

private:
    std::optional<ScreenshotRequest> shot_;
    bool shotTaken_ = false;
};

// Fixed frames of 1/60 s; with `realTime` each frame waits for its moment on the wall clock.
class HeadlessPump : public FramePump {
public:
    HeadlessPump(Engine::Runtime& runtime, bool realTime);
    ~HeadlessPump() override;
    bool Begin(float& dt) override;
    void End() override {}

protected:
    Engine::GLRenderer& Renderer(int& width, int& height) override;

private:
    bool realTime_;
    std::chrono::steady_clock::time_point next_;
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

protected:
    Engine::GLRenderer& Renderer(int& width, int& height) override;

private:
    std::unique_ptr<Engine::Window> window_;
    std::unique_ptr<Engine::GLRenderer> renderer_;
    std::chrono::steady_clock::time_point last_;
    int screenshots_ = 0;
};

}  // namespace Kestrel::App
