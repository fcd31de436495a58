/*
 * Carries a run from frame to frame, in fixed steps when headless and by the clock in a window,
 * and draws the interface over the scene. Begin settles the length of the frame, RunDue performs
 * the script actions and the timed screenshot that have come due, and the window's End draws and
 * swaps. Screenshots in RunDue ask the pump's Renderer for something to draw with, which a
 * headless pump creates on first use. Both pumps keep the runtime's UiLayer at their current size,
 * since layout and input depend on it.
 */
#include "app/frame_pump.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/files/file_system.h"
#include "platform/files/small_file.h"
#include "platform/render/egl_context.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_ui_pass.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui_layer.h"
#include "platform/window/device_input.h"
#include "platform/window/window.h"

namespace Kestrel::App {

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;
constexpr int kShotWidth = 1280, kShotHeight = 720;  // a headless frame's size until a script resizes it

// Headless frames are 1/60 s whatever the wall clock says; the synthesised tilt follows them.
class FixedStepDeviceSource : public Engine::InputSource {
public:
    // The device is shared with the pump, so what is fed into the pump's device is what this
    // source polls.
    explicit FixedStepDeviceSource(std::shared_ptr<Engine::DeviceInput> device) : device_(std::move(device)) {}
    void Poll(Engine::Input& input) override { device_->Poll(input, kHeadlessFrame); }

private:
    std::shared_ptr<Engine::DeviceInput> device_;
};

void SetInterfaceScreen(Engine::Runtime& runtime, int width, int height, float pixelsPerPoint) {
    Engine::UiLayer& ui = Engine::UiLayer::Of(runtime);
    // The window pump comes here every frame, so the screen is set only when size or scale has
    // changed.
    if (ui.width() != width || ui.height() != height || ui.pixelsPerPoint() != pixelsPerPoint) ui.SetScreen(width, height, pixelsPerPoint);
}

}  // namespace

InterfaceOverlay::InterfaceOverlay(Engine::Runtime& runtime) : runtime_(runtime), pass_(std::make_unique<Engine::GLUiPass>()) {}
InterfaceOverlay::~InterfaceOverlay() = default;

void InterfaceOverlay::Draw(int width, int height) {
    using Clock = std::chrono::steady_clock;
    if (!enabled) {
        // Clears the timings, so that a disabled overlay does not go on showing those of its last
        // drawn frame.
        times_ = {};
        return;
    }
    const auto t0 = Clock::now();
    Engine::UiLayer& ui = Engine::UiLayer::Of(runtime_);
    // The layout is for the frame being drawn, whatever size it has.
    if (ui.width() != width || ui.height() != height) ui.SetScreen(width, height, ui.pixelsPerPoint());
    // Has to follow SetScreen, or the draw data would be laid out for the previous size.
    const Engine::UiDrawData& data = ui.BuildDrawData();
    const auto t1 = Clock::now();
    pass_->Draw(data);
    // Milliseconds for building and for issuing the draw, then the number of draw calls. GL may
    // finish the work later, so the second figure is CPU time.
    times_ = {std::chrono::duration<double, std::milli>(t1 - t0).count(),
              std::chrono::duration<double, std::milli>(Clock::now() - t1).count(), pass_->drawCalls()};
}

InterfaceOverlay& AddInterfaceOverlay(Engine::GLRenderer& renderer, Engine::Runtime& runtime) {
    // The cast relies on AddOverlayPass returning the pass it was given. The renderer owns it, so
    // the reference must not outlive the renderer.
    return static_cast<InterfaceOverlay&>(renderer.AddOverlayPass(std::make_unique<InterfaceOverlay>(runtime)));
}

FramePump::~FramePump() = default;

// Input can wait in two places, the device and the interface; it is settled when neither holds
// any.
bool FramePump::inputSettled() { return !device().changesPending() && !Engine::UiLayer::Of(runtime_).inputPending(); }

bool FramePump::RunDue(std::string& error) {
    const double now = runtime_.time().unscaledTime;
    try {
        // The script goes first, so that a resize due at the same moment can still change the size
        // of the shot.
        if (!script_.RunDue(now, *this, runtime_, error)) {
            error = "input script " + error;
            return false;
        }
        // The small allowance absorbs rounding in the summed frame times: a clock at 1.9999995
        // counts as having reached 2, instead of taking the shot a frame late.
        if (shot_ && !shotTaken_ && now + 1e-6 >= shot_->at) {
            // Set before the attempt, so a failed shot is not tried again.
            shotTaken_ = true;
            if (!Screenshot(shot_->path, error)) {
                error = "screenshot: " + error;
                return false;
            }
        }
    } catch (const std::exception& e) {  // an offscreen context that cannot be made
        error = std::string("screenshot: ") + e.what();
        return false;
    }
    return true;
}

// Draws a frame of its own instead of reading the last one. Renderer must come first, as it
// supplies the size and, headless, the GL context.
bool FramePump::Screenshot(const std::string& path, std::string& error) {
    int width = 0, height = 0;
    Engine::GLRenderer& renderer = Renderer(width, height);
    renderer.Render(width, height);
    std::vector<std::uint8_t> pixels = renderer.ReadPixels(width, height);
    return Engine::WritePng(path, width, height, pixels, error);
}

// ---------------------------------------------------------------- headless

HeadlessPump::HeadlessPump(Engine::Runtime& runtime, bool realTime)
    : FramePump(runtime),
      realTime_(realTime),
      width_(kShotWidth),
      height_(kShotHeight),
      next_(std::chrono::steady_clock::now()),
      device_(std::make_shared<Engine::DeviceInput>()) {
    device_->AttachInterface(&Engine::UiLayer::Of(runtime_));
    Resize(width_, height_);
}

HeadlessPump::~HeadlessPump() = default;

std::unique_ptr<Engine::InputSource> HeadlessPump::CreateDeviceSource() { return std::make_unique<FixedStepDeviceSource>(device_); }

void HeadlessPump::Resize(int width, int height) {
    // A size of 0 or less becomes 1, so the screen never has an empty side.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    device_->SetScreen(width_, height_, width_, height_);
    SetInterfaceScreen(runtime_, width_, height_, 1);
}

bool HeadlessPump::Begin(float& dt) {
    dt = kHeadlessFrame;
    if (realTime_) {
        // The target advances from the previous target, not from now, so delays do not add up: a
        // frame of 20 ms is followed by one of about 13.3 ms if the work allows. dt stays 1/60 s
        // either way.
        next_ += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next_);
    }
    return true;
}

Engine::GLRenderer& HeadlessPump::Renderer(int& width, int& height) {
    // Only a screenshot makes a headless run touch GL, and then without any display.
    if (!renderer_) {
        // The context has to exist before the renderer makes GL calls. Both are kept for later
        // shots; a failure to create it is thrown and caught in RunDue.
        context_ = std::make_unique<Engine::EglContext>();
        renderer_ = std::make_unique<Engine::GLRenderer>(runtime_);
        AddInterfaceOverlay(*renderer_, runtime_);
    }
    width = width_;
    height = height_;
    return *renderer_;
}

// ---------------------------------------------------------------- window

WindowPump::WindowPump(Engine::Runtime& runtime)
    : FramePump(runtime), window_(std::make_unique<Engine::Window>()), last_(std::chrono::steady_clock::now()) {
    // The window is already made in the initialiser list, which gives the renderer a GL context to
    // work in.
    renderer_ = std::make_unique<Engine::GLRenderer>(runtime_);
    // Frames are drawn at the window's size: finished in its back buffer, they need no copy of their own.
    renderer_->SetOutput(0);
    AddInterfaceOverlay(*renderer_, runtime_);
    window_->input().AttachInterface(&Engine::UiLayer::Of(runtime_));
    FollowWindowSize();
}

WindowPump::~WindowPump() = default;

Engine::DeviceInput& WindowPump::device() { return window_->input(); }
std::unique_ptr<Engine::InputSource> WindowPump::CreateDeviceSource() { return window_->CreateInputSource(); }
int WindowPump::drawableWidth() const { return window_->drawableWidth(); }
int WindowPump::drawableHeight() const { return window_->drawableHeight(); }

float WindowPump::pixelsPerPoint() const {
    // 2560 drawable pixels across a window 1280 wide give 2. A width of 0 falls back to 1 rather
    // than dividing by zero.
    return window_->width() > 0 ? static_cast<float>(window_->drawableWidth()) / static_cast<float>(window_->width()) : 1.0f;
}

void WindowPump::Resize(int width, int height) {
    window_->Resize(width, height);
    // Reads the size back from the window, as its drawable size need not equal the one asked for.
    FollowWindowSize();
}

void WindowPump::FollowWindowSize() {
    SetInterfaceScreen(runtime_, window_->drawableWidth(), window_->drawableHeight(), pixelsPerPoint());
}

bool WindowPump::Begin(float& dt) {
    if (!window_->PumpEvents(runtime_)) return false;
    // Follows the events, which may have resized the window, so the frame is laid out for its new
    // size.
    FollowWindowSize();
    const auto now = std::chrono::steady_clock::now();
    // Measured from one Begin to the next, so it covers the whole previous frame, drawing and swap
    // included.
    dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    return true;
}

void WindowPump::End() {
    const int width = window_->drawableWidth(), height = window_->drawableHeight();
    renderer_->Render(width, height);
    if (runtime_.input().GetKeyDown(Engine::Key::F12)) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> pixels = renderer_->ReadPixels(w, h);
        // The first free name, taken by creating it (never through a link), so that screenshots of
        // earlier runs stay and two windows never pick the same name; the PNG then replaces it.
        std::string path, error;
        try {
            Engine::CreateDirectories(runtime_.persistentDataPath);
            // The counter lives on between presses. With 001 and 002 on disk the first press takes
            // 003 and the next starts at 004; at 999 the search ends with an empty path.
            while (path.empty() && screenshots_ < 999) {
                char name[64];
                std::snprintf(name, sizeof name, "/screenshot-%03d.png", ++screenshots_);
                path = runtime_.persistentDataPath + name;
                if (!Engine::CreateNewFile(path)) path.clear();
            }
        } catch (const std::exception& e) {
            error = e.what();
            path.clear();
        }
        if (path.empty()) {
            // An empty `error` here means that the names ran out; otherwise it holds the text of
            // the exception.
            runtime_.ReportError("screenshot: " + (error.empty() ? "screenshot-001.png to -999.png are all taken in " +
                                                                       runtime_.persistentDataPath
                                                                 : error));
        } else if (!Engine::WritePng(path, w, h, pixels, error)) {
            runtime_.ReportError("screenshot: " + error);
            // The write failure is already reported, so a failing removal is ignored and the frame
            // still gets shown.
            try {
                Engine::RemoveFile(path);  // the empty file that held the name
            } catch (const std::exception&) {
            }
        }
    }
    renderer_->BlitTo(0, width, height);
    // Comes after any read-back, because swapping leaves the contents of the back buffer
    // undefined.
    window_->Swap();
}

Engine::GLRenderer& WindowPump::Renderer(int& width, int& height) {
    width = window_->drawableWidth();
    height = window_->drawableHeight();
    return *renderer_;
}

}  // namespace Kestrel::App
