#include "platform/window/window.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <stdexcept>

#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {

namespace {

// Lets the runtime own its input source while the window keeps feeding the same device input.
class SharedDeviceInput : public InputSource {
public:
    explicit SharedDeviceInput(std::shared_ptr<DeviceInput> input) : input_(std::move(input)) {}
    void Poll(Input& input) override { input_->Poll(input); }

private:
    std::shared_ptr<DeviceInput> input_;
};

// Only phones and tablets turn the picture with the device; desktop displays report their own
// shape (a landscape monitor is "landscape"), which says nothing about a sensor's frame.
ScreenOrientation FromSdl([[maybe_unused]] SDL_DisplayOrientation o) {
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    switch (o) {
        case SDL_ORIENTATION_LANDSCAPE: return ScreenOrientation::Landscape;
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED: return ScreenOrientation::LandscapeFlipped;
        case SDL_ORIENTATION_PORTRAIT_FLIPPED: return ScreenOrientation::PortraitFlipped;
        default: return ScreenOrientation::Portrait;
    }
#else
    return ScreenOrientation::Portrait;
#endif
}

}  // namespace

Window::Window(const WindowOptions& options) : input_(std::make_shared<DeviceInput>()) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("no video device: ") + SDL_GetError());
    subsystems_ = SDL_INIT_VIDEO;
    // Controllers and sensors are optional: the keyboard still plays.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) subsystems_ |= SDL_INIT_GAMECONTROLLER;
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) subsystems_ |= SDL_INIT_SENSOR;

    const bool first = options.preferGles;
    if (!TryCreate(options, first)) {
        const std::string firstError = SDL_GetError();
        if (!TryCreate(options, !first)) {
            const std::string secondError = SDL_GetError();
            SDL_QuitSubSystem(subsystems_);
            throw std::runtime_error("no OpenGL 3.3 core or OpenGL ES 3.0 context: " + firstError +
                                     (secondError == firstError ? "" : "; " + secondError));
        }
    }
    // Adaptive vsync tears rather than halving the frame rate when a frame is late.
    if (options.vsync) {
        if (SDL_GL_SetSwapInterval(-1) == 0) swapInterval_ = -1;
        else if (SDL_GL_SetSwapInterval(1) == 0) swapInterval_ = 1;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    input_->OpenSensors();
    // Phones, tablets and touch laptops start with the on-screen buttons shown.
    input_->SetTouchScreen(SDL_GetNumTouchDevices() > 0);
    input_->SetOrientation(FromSdl(SDL_GetDisplayOrientation(SDL_GetWindowDisplayIndex(window_))));
    RefreshSize();
}

bool Window::TryCreate(const WindowOptions& options, bool gles) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer draws into framebuffers of its own and blits the colour here: no depth needed.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    // Anti-aliasing happens in the renderer's own framebuffer; the window's stays single-sampled.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options.width, options.height, flags);
    if (!window_) return false;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        // A new window for the next try: the pixel format may depend on the profile.
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    gles_ = gles;
    return true;
}

Window::~Window() {
    input_->CloseDevices();  // the input may outlive SDL; its handles must not
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(subsystems_);
}

std::unique_ptr<InputSource> Window::CreateInputSource() { return std::make_unique<SharedDeviceInput>(input_); }

void Window::RefreshSize() {
    SDL_GetWindowSize(window_, &width_, &height_);
    SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
    input_->SetScreen(width_, height_, drawableWidth_, drawableHeight_);
}

bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::SetFullscreen(bool on) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    RefreshSize();
}

void Window::Resize(int width, int height) {
    if (fullscreen()) SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, std::max(width, 1), std::max(height, 1));
    RefreshSize();
}

void Window::UpdateBackground(Runtime& runtime) {
    const bool background = !focused_ || minimised_ || appBackground_;
    if (background == background_) return;
    background_ = background;
    runtime.NotifyPause(background);
}

bool Window::PumpEvents(Runtime& runtime) {
    const Uint32 id = SDL_GetWindowID(window_);
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING: quit = true; break;
            case SDL_APP_WILLENTERBACKGROUND: appBackground_ = true; break;
            case SDL_APP_DIDENTERFOREGROUND: appBackground_ = false; break;
            case SDL_DISPLAYEVENT:
                if (e.display.event == SDL_DISPLAYEVENT_ORIENTATION)
                    input_->SetOrientation(FromSdl(static_cast<SDL_DisplayOrientation>(e.display.data1)));
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != id) break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: quit = true; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        focused_ = false;
                        input_->ReleaseAll();  // the releases go to another window
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: RefreshSize(); break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) SetFullscreen(!fullscreen());
                input_->HandleEvent(e);
                break;
            default: input_->HandleEvent(e); break;
        }
    }
    UpdateBackground(runtime);
    RefreshSize();
    if (quit) {
        runtime.NotifyQuit();
        return false;
    }
    return !runtime.quitRequested();
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace Kestrel::Engine
