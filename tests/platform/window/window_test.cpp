#include "platform/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/render/gl_programs.h"
#include "platform/render/gl_ui_pass.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {
namespace {

class AppEvents : public Component {
public:
    explicit AppEvents(std::vector<std::string>* log) : log_(log) {}

protected:
    void OnApplicationPause(bool paused) override { log_->push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { log_->push_back("quit"); }

private:
    std::vector<std::string>* log_;
};

// A window on SDL's offscreen driver: a real GL context without a display.
std::optional<std::string> OpenOffscreen(std::unique_ptr<Window>& window, WindowOptions options = {}) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    try {
        window = std::make_unique<Window>(options);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return std::nullopt;
}

void PushWindowEvent(const Window& window, SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window.handle());
    e.window.event = static_cast<Uint8>(id);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void PushKey(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(Window, WithoutAVideoDeviceOrGLItFailsWithAOneLineReason) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    try {
        Window w;
        FAIL() << "a window without a video driver";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("no video device: ", 0), 0u) << e.what();
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);  // video without GL
    try {
        Window w;
        FAIL() << "a window without GL";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("no OpenGL 3.3 core or OpenGL ES 3.0 context", 0), 0u) << e.what();
        EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
}

std::string CurrentGlVersion() {
    using GetString = const unsigned char* (*)(unsigned);
    auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!glGetString) return "";
    const unsigned char* version = glGetString(0x1F02);  // GL_VERSION
    return version ? reinterpret_cast<const char*>(version) : "";
}

TEST(Window, OpensAGLContextAndReportsItsDrawableSize) {
    std::unique_ptr<Window> window;
    if (auto error = OpenOffscreen(window)) GTEST_SKIP() << "no offscreen GL window: " << *error;
    EXPECT_EQ(std::string(SDL_GetWindowTitle(window->handle())), "Kestrel");
    EXPECT_GE(window->drawableWidth(), window->width());
    EXPECT_GE(window->drawableHeight(), window->height());
    EXPECT_GT(window->height(), 0);
    const std::string v = CurrentGlVersion();
    ASSERT_FALSE(v.empty()) << "no current context";
    if (window->isGles()) EXPECT_NE(v.find("OpenGL ES 3"), std::string::npos) << v;
    else EXPECT_GE(v[0], '3') << v;
    window->Swap();

    Runtime rt;
    EXPECT_TRUE(window->PumpEvents(rt));
    EXPECT_EQ(window->input().synthesisedTilt(), 0.0f);
}

TEST(Window, AsksForGlesFirstWhenTold) {
    std::unique_ptr<Window> window;
    WindowOptions options;
    options.preferGles = true;
    if (auto error = OpenOffscreen(window, options)) GTEST_SKIP() << "no offscreen GL window: " << *error;
    if (!window->isGles()) GTEST_SKIP() << "the driver offers no GLES context; fell back to " << CurrentGlVersion();
    EXPECT_NE(CurrentGlVersion().find("OpenGL ES 3"), std::string::npos) << CurrentGlVersion();
}

TEST(Window, EveryShaderCompilesOnGles) {
    std::unique_ptr<Window> window;
    WindowOptions options;
    options.preferGles = true;
    if (auto error = OpenOffscreen(window, options)) GTEST_SKIP() << "no offscreen GL window: " << *error;
    if (!window->isGles()) GTEST_SKIP() << "the driver offers no GLES context; fell back to " << CurrentGlVersion();
    GLPrograms programs;
    try {
        for (unsigned features = 0; features < 16; ++features) EXPECT_NE(programs.Surface(features).id, 0u) << features;
        for (bool textured : {false, true}) EXPECT_NE(programs.Particle(textured).id, 0u);
        EXPECT_NE(programs.Depth().id, 0u);
        EXPECT_NE(programs.Sky().id, 0u);
        EXPECT_NE(programs.EdgeSmoothing().id, 0u);
        GLUiPass interface;
    } catch (const std::runtime_error& e) {
        ADD_FAILURE() << e.what();
    }
}

TEST(Window, FocusAndMinimisingPauseOnceAndClosingQuits) {
    std::unique_ptr<Window> window;
    if (auto error = OpenOffscreen(window)) GTEST_SKIP() << "no offscreen GL window: " << *error;
    std::vector<std::string> log;  // outlives the runtime
    Runtime rt;
    rt.CreateObject("probe").AddComponent<AppEvents>(&log);
    rt.Frame(1.0f / 60);
    ASSERT_TRUE(window->PumpEvents(rt));  // whatever the driver sent at creation
    ASSERT_FALSE(window->inBackground());
    log.clear();

    const struct {
        SDL_WindowEventID event;
        std::vector<std::string> log;
    } steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, {"pause"}},
        {SDL_WINDOWEVENT_MINIMIZED, {"pause"}},           // already paused
        {SDL_WINDOWEVENT_FOCUS_GAINED, {"pause"}},        // still minimised
        {SDL_WINDOWEVENT_RESTORED, {"pause", "resume"}},
        {SDL_WINDOWEVENT_MINIMIZED, {"pause", "resume", "pause"}},
        {SDL_WINDOWEVENT_RESTORED, {"pause", "resume", "pause", "resume"}},
    };
    for (const auto& s : steps) {
        PushWindowEvent(*window, s.event);
        EXPECT_TRUE(window->PumpEvents(rt));
        EXPECT_EQ(log, s.log) << "after window event " << static_cast<int>(s.event);
    }
    PushWindowEvent(*window, SDL_WINDOWEVENT_CLOSE);
    EXPECT_FALSE(window->PumpEvents(rt));
    EXPECT_EQ(log.back(), "quit");
    EXPECT_TRUE(rt.quitRequested());
}

TEST(Window, InputEventsReachTheRuntimeThroughItsSourceAndFocusLossLetsKeysGo) {
    std::unique_ptr<Window> window;
    if (auto error = OpenOffscreen(window)) GTEST_SKIP() << "no offscreen GL window: " << *error;
    Runtime rt;
    rt.SetInputSource(window->CreateInputSource());
    ASSERT_TRUE(window->PumpEvents(rt));
    PushKey(SDL_SCANCODE_UP, true);
    PushKey(SDL_SCANCODE_D, true);
    ASSERT_TRUE(window->PumpEvents(rt));
    rt.Frame(1.0f / 60);
    EXPECT_TRUE(rt.input().GetKey(Key::Up));
    EXPECT_TRUE(rt.input().GetKey(Key::D));
    EXPECT_EQ(rt.input().screenWidth(), window->drawableWidth());
    EXPECT_EQ(rt.input().screenHeight(), window->drawableHeight());

    PushWindowEvent(*window, SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(window->PumpEvents(rt));
    rt.Frame(1.0f / 60);
    EXPECT_FALSE(rt.input().GetKey(Key::Up));
    EXPECT_TRUE(rt.input().GetKeyUp(Key::D));

    // The source the runtime holds keeps working when the window is gone first.
    window.reset();
    rt.Frame(1.0f / 60);
    SUCCEED();
}

TEST(Window, F11TogglesDesktopFullscreen) {
    std::unique_ptr<Window> window;
    if (auto error = OpenOffscreen(window)) GTEST_SKIP() << "no offscreen GL window: " << *error;
    Runtime rt;
    ASSERT_FALSE(window->fullscreen());
    PushKey(SDL_SCANCODE_F11, true);
    PushKey(SDL_SCANCODE_F11, false);
    ASSERT_TRUE(window->PumpEvents(rt));
    EXPECT_TRUE(window->fullscreen());
    PushKey(SDL_SCANCODE_F11, true);
    ASSERT_TRUE(window->PumpEvents(rt));
    EXPECT_FALSE(window->fullscreen());
}

}  // namespace
}  // namespace Kestrel::Engine
