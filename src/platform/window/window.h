// The game's window on SDL2: resizable, HiDPI-aware, with a GL 3.3 core context (GLES 3.0 where
// core is not offered) made current on the calling thread, vsync, and F11 for desktop fullscreen.
// It pumps SDL's events: window focus and minimising become the runtime's pause notifications,
// closing the window its quit notification, and input events go to the window's DeviceInput.
//
// Headless runs never create one: constructing it initialises SDL video and a GL context.
//
//     Window window;                                   // throws std::runtime_error without video
//     runtime.SetInputSource(window.CreateInputSource());
//     while (window.PumpEvents(runtime)) {
//         runtime.Frame(dt);
//         renderer.Render(window.drawableWidth(), window.drawableHeight());
//         window.Swap();
//     }
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/input.h"
#include "platform/window/device_input.h"

struct SDL_Window;

namespace Kestrel::Engine {

class Runtime;

struct WindowOptions {
    std::string title = "Kestrel";
    int width = 1280;  // points (SDL's window units; pixels are more on HiDPI screens)
    int height = 720;
    bool fullscreen = false;  // desktop fullscreen from the start
    bool vsync = true;        // off for benchmarks that measure the frame rate
    bool preferGles = false;  // try GLES 3.0 before GL 3.3 core (phones; tests of the ES path)
};

class Window {
public:
    explicit Window(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending event. False once the window was closed or the application asked to
    // quit (the runtime has then been told: NotifyQuit, which saves a drive in progress).
    bool PumpEvents(Runtime& runtime);
    void Swap();

    int drawableWidth() const { return drawableWidth_; }  // pixels
    int drawableHeight() const { return drawableHeight_; }
    int width() const { return width_; }  // points
    int height() const { return height_; }
    bool isGles() const { return gles_; }
    int swapInterval() const { return swapInterval_; }  // -1 adaptive, 1 vsync, 0 none
    bool fullscreen() const;
    void SetFullscreen(bool on);
    // Sets the window's size in points (leaving fullscreen first); the drawable follows.
    void Resize(int width, int height);
    // Focus lost or minimised: the runtime was told it is paused.
    bool inBackground() const { return background_; }

    // The device input this window feeds. It is shared with the sources CreateInputSource makes,
    // so either may outlive the other.
    DeviceInput& input() { return *input_; }
    std::unique_ptr<InputSource> CreateInputSource();

    SDL_Window* handle() const { return window_; }

private:
    bool TryCreate(const WindowOptions& options, bool gles);
    void RefreshSize();
    void UpdateBackground(Runtime& runtime);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    std::shared_ptr<DeviceInput> input_;
    unsigned subsystems_ = 0;  // SDL subsystems this window initialised
    bool gles_ = false;
    int swapInterval_ = 0;
    int width_ = 0, height_ = 0, drawableWidth_ = 0, drawableHeight_ = 0;
    bool focused_ = true, minimised_ = false, appBackground_ = false, background_ = false;
};

}  // namespace Kestrel::Engine
