#include "app/frame_pump.h"

#include <cstdio>
#include <exception>
#include <thread>

#include "platform/files/file_system.h"
#include "platform/files/small_file.h"
#include "platform/render/egl_context.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/window/window.h"

namespace Kestrel::App {

namespace {
constexpr float kHeadlessFrame = 1.0f / 60.0f;
constexpr int kShotWidth = 1280, kShotHeight = 720;  // a headless screenshot's size
}  // namespace

FramePump::~FramePump() = default;

bool FramePump::TakeScreenshotIfDue(std::string& error) {
    if (!shot_ || shotTaken_ || runtime_.time().time + 1e-6 < shot_->at) return true;
    shotTaken_ = true;
    int width = 0, height = 0;
    Engine::GLRenderer& renderer = Renderer(width, height);
    renderer.Render(width, height);
    std::vector<std::uint8_t> pixels = renderer.ReadPixels(width, height);
    return Engine::WritePng(shot_->path, width, height, pixels, error);
}

// ---------------------------------------------------------------- headless

HeadlessPump::HeadlessPump(Engine::Runtime& runtime, bool realTime)
    : FramePump(runtime), realTime_(realTime), next_(std::chrono::steady_clock::now()) {}

HeadlessPump::~HeadlessPump() = default;

bool HeadlessPump::Begin(float& dt) {
    dt = kHeadlessFrame;
    if (realTime_) {
        next_ += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next_);
    }
    return true;
}

Engine::GLRenderer& HeadlessPump::Renderer(int& width, int& height) {
    // Only a screenshot makes a headless run touch GL, and then without any display.
    if (!renderer_) {
        context_ = std::make_unique<Engine::EglContext>();
        renderer_ = std::make_unique<Engine::GLRenderer>(runtime_);
    }
    width = kShotWidth;
    height = kShotHeight;
    return *renderer_;
}

// ---------------------------------------------------------------- window

WindowPump::WindowPump(Engine::Runtime& runtime)
    : FramePump(runtime), window_(std::make_unique<Engine::Window>()), last_(std::chrono::steady_clock::now()) {
    renderer_ = std::make_unique<Engine::GLRenderer>(runtime_);
}

WindowPump::~WindowPump() = default;

bool WindowPump::Begin(float& dt) {
    if (!window_->PumpEvents(runtime_)) return false;
    const auto now = std::chrono::steady_clock::now();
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
            runtime_.ReportError("screenshot: " + (error.empty() ? "screenshot-001.png to -999.png are all taken in " +
                                                                       runtime_.persistentDataPath
                                                                 : error));
        } else if (!Engine::WritePng(path, w, h, pixels, error)) {
            runtime_.ReportError("screenshot: " + error);
            try {
                Engine::RemoveFile(path);  // the empty file that held the name
            } catch (const std::exception&) {
            }
        }
    }
    renderer_->BlitTo(0, width, height);
    window_->Swap();
}

Engine::GLRenderer& WindowPump::Renderer(int& width, int& height) {
    width = window_->drawableWidth();
    height = window_->drawableHeight();
    return *renderer_;
}

}  // namespace Kestrel::App
