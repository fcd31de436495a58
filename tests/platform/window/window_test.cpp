/*
 * Opens real windows on SDL's offscreen driver and checks context creation, drawing, pausing,
 * input and fullscreen. Tests that need GL open their window through OpenOffscreen and skip when
 * that fails. Window and key events are pushed onto SDL's queue and take effect once PumpEvents
 * runs; keys then need a Runtime::Frame before the game can read them. PumpEvents returns false
 * when the window is asked to close. The driver choice is an environment variable shared by the
 * whole process, so each opening sets it again.
 */
#include "platform/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/gl_programs.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_ui_pass.h"
#include "platform/render/mesh_renderer.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {
namespace {

// Records application callbacks as words, so that a test can compare their order and number. The
// log is borrowed through a raw pointer and must outlive the component.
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
    // Must be set before the Window is built, since SDL reads it when video starts. The last
    // argument replaces a driver name left by an earlier test.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    try {
        window = std::make_unique<Window>(options);
    } catch (const std::runtime_error& e) {
        // Returning the reason instead of throwing lets each caller skip on machines that cannot
        // create such a window. Exceptions other than runtime_error still fail the test.
        return e.what();
    }
    return std::nullopt;
}

// Only queues the event, stamped with this window's id; the window reacts at the next PumpEvents.
// A failed ASSERT in a helper leaves just the helper, so the calling test carries on.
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
        // Searching with rfind from position 0 can match only at the start, so this tests for a
        // prefix and leaves the driver's own text after it free.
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

// Fetches the function through SDL instead of linking to GL. A missing function or a null version
// gives an empty string, which callers treat as having no current context.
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
    // On high-density displays the drawable can have more pixels than the window has points, so
    // equality would be too strict.
    EXPECT_GE(window->drawableWidth(), window->width());
    EXPECT_GE(window->drawableHeight(), window->height());
    EXPECT_GT(window->height(), 0);
    const std::string v = CurrentGlVersion();
    ASSERT_FALSE(v.empty()) << "no current context";
    // GLES versions start with the words "OpenGL ES", desktop versions with the number itself. For
    // desktop GL, comparing the first character therefore accepts "3.3" as well as "4.6".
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
    // preferGles is a wish, not a demand: the window may fall back to desktop GL, and then there
    // is nothing to check here.
    if (!window->isGles()) GTEST_SKIP() << "the driver offers no GLES context; fell back to " << CurrentGlVersion();
    EXPECT_NE(CurrentGlVersion().find("OpenGL ES 3"), std::string::npos) << CurrentGlVersion();
}

// The game finishes its frames in the window's back buffer, which has no depth (and maybe no
// alpha) of its own: a scene must still come out as drawn there, in GL and in GLES.
TEST(Window, AFrameFinishedInTheBackBufferReadsBackAsDrawn) {
#if defined(__SANITIZE_ADDRESS__)
    // This binary's leak check unwinds slowly (tests/CMakeLists.txt), and the slow unwinder
    // deadlocks in libgcc once LLVM's JIT has registered the frames of a compiled shader.
    GTEST_SKIP() << "draws with the JIT; run by the release suite";
#endif
    for (bool gles : {false, true}) {
        std::unique_ptr<Window> window;
        WindowOptions options;
        options.width = 160, options.height = 120, options.vsync = false, options.preferGles = gles;
        if (auto error = OpenOffscreen(window, options)) GTEST_SKIP() << "no offscreen GL window: " << *error;
        // Without this, a fallback would test the same kind of context twice under the wrong
        // label.
        if (window->isGles() != gles) continue;  // the driver offers no such context
        const int w = window->drawableWidth(), h = window->drawableHeight();
        Runtime rt;
        rt.printErrors = false;
        rt.quality().shadows = ShadowQuality::Disable;
        GameObject& eye = rt.CreateObject("Camera");
        eye.AddComponent<Camera>().clearColor = {0, 0, 1, 1};
        auto near = std::make_shared<Mesh>(), far = std::make_shared<Mesh>();
        // Each mesh is a flat square in the XZ plane, with half sides of 1 and 3, whose normals
        // point along +y. Turning it by -90 degrees about x later makes it face the camera.
        for (auto [mesh, half] : {std::pair{near.get(), 1.0f}, std::pair{far.get(), 3.0f}}) {
            mesh->positions = {{-half, 0, -half}, {half, 0, -half}, {-half, 0, half}, {half, 0, half}};
            mesh->indices = {0, 2, 1, 1, 2, 3};
            mesh->RecalculateNormals();
        }
        // The far square is drawn after the near one (near first): only depth keeps it behind.
        const struct {
            // Seen from the origin, the near square spans 1/5 = 0.2 to each side and the far one
            // 3/8 = 0.375. The green square therefore shows as a rim around the red one, with blue
            // background beyond.
            std::shared_ptr<Mesh> mesh;
            Color color;
            float z;
        } squares[] = {{near, {1, 0, 0, 1}, 5}, {far, {0, 1, 0, 1}, 8}};
        for (const auto& sq : squares) {
            GameObject& o = rt.CreateObject("Square");
            o.transform().SetPositionAndRotation({0, 0, sq.z}, Euler(-90, 0, 0));  // facing the camera
            o.AddComponent<MeshFilter>().mesh = sq.mesh;
            o.AddComponent<MeshRenderer>().material = std::make_shared<Material>("unlit", sq.color, ShaderKind::Unlit);
        }
        // Declared after the window, so it is destroyed first, while the GL context it uses still
        // exists.
        GLRenderer renderer(rt);
        // Framebuffer 0 is GL's default one, here the window's back buffer.
        renderer.SetOutput(0);
        for (int samples : {0, 2}) {  // plain, and smoothed as the game does on a software rasteriser
            rt.quality().antiAliasing = samples;
            renderer.Render(w, h);
            int rw = 0, rh = 0;
            const std::vector<std::uint8_t> pixels = renderer.ReadPixels(rw, rh);
            // Guards the lookup below, which indexes without a bounds check. A 160x120 drawable
            // gives 160 * 120 * 4 = 76800 bytes.
            ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
            auto at = [&](int x, int y) {
                // There are four bytes per pixel, so the centre (80, 60) of a 160x120 frame starts
                // at (60 * 160 + 80) * 4 = 38720. Alpha is left out of the comparison.
                const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
                return std::vector<int>{pixels[i], pixels[i + 1], pixels[i + 2]};
            };
            const std::string k = std::string(gles ? "GLES" : "GL") + ", samples " + std::to_string(samples);
            EXPECT_EQ(at(w / 2, h / 2), (std::vector<int>{255, 0, 0})) << k;
            // At 160x120 this samples (48, 60), 32 pixels left of the centre, where only the green
            // rim shows. The corner sample below must be background.
            EXPECT_EQ(at(w / 2 - w / 5, h / 2), (std::vector<int>{0, 255, 0})) << k;
            EXPECT_EQ(at(1, 1), (std::vector<int>{0, 0, 255})) << k;
            renderer.BlitTo(0, w, h);
            // Swapping comes after the pixels are read, because GL does not promise to keep the
            // back buffer's contents afterwards.
            window->Swap();
        }
    }
}

TEST(Window, EveryShaderCompilesOnGles) {
    std::unique_ptr<Window> window;
    WindowOptions options;
    options.preferGles = true;
    if (auto error = OpenOffscreen(window, options)) GTEST_SKIP() << "no offscreen GL window: " << *error;
    if (!window->isGles()) GTEST_SKIP() << "the driver offers no GLES context; fell back to " << CurrentGlVersion();
    GLPrograms programs;
    try {
        // The values 0 to 15 cover every combination of four feature bits, so a shader that breaks
        // only with certain features together is caught too.
        for (unsigned features = 0; features < 16; ++features) EXPECT_NE(programs.Surface(features).id, 0u) << features;
        for (bool textured : {false, true}) EXPECT_NE(programs.Particle(textured).id, 0u);
        EXPECT_NE(programs.Depth().id, 0u);
        EXPECT_NE(programs.Sky().id, 0u);
        EXPECT_NE(programs.EdgeSmoothing().id, 0u);
        // Building the pass is itself the check; an exception from it is reported as a failure
        // below.
        GLUiPass interface;
    } catch (const std::runtime_error& e) {
        ADD_FAILURE() << e.what();
    }
}

// Lost focus and minimising are two separate reasons to be in the background. The game pauses when
// the first one begins and resumes only when neither is left.
TEST(Window, FocusAndMinimisingPauseOnceAndClosingQuits) {
    std::unique_ptr<Window> window;
    if (auto error = OpenOffscreen(window)) GTEST_SKIP() << "no offscreen GL window: " << *error;
    std::vector<std::string> log;  // outlives the runtime
    Runtime rt;
    rt.CreateObject("probe").AddComponent<AppEvents>(&log);
    rt.Frame(1.0f / 60);
    // Drains events from window creation, so that the log cleared below starts from a known
    // foreground state.
    ASSERT_TRUE(window->PumpEvents(rt));  // whatever the driver sent at creation
    ASSERT_FALSE(window->inBackground());
    log.clear();

    // Each row holds the whole log so far, not just the new entry, so an event that should change
    // nothing repeats the row before it and a doubled pause would show.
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

// Keys travel in two steps: PumpEvents hands them from SDL's queue to the window's device input,
// and Frame polls the source to make them visible to the game.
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

    // No key-up events are pushed, so losing focus alone must release both keys. The game sees an
    // ordinary release, with GetKeyUp true in the next frame.
    PushWindowEvent(*window, SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(window->PumpEvents(rt));
    rt.Frame(1.0f / 60);
    EXPECT_FALSE(rt.input().GetKey(Key::Up));
    EXPECT_TRUE(rt.input().GetKeyUp(Key::D));

    // The source the runtime holds keeps working when the window is gone first.
    window.reset();
    rt.Frame(1.0f / 60);
    // There is no value to compare: getting through the frame without the window is the check.
    SUCCEED();
}

TEST(Window, F11TogglesDesktopFullscreen) {
    std::unique_ptr<Window> window;
    if (auto error = OpenOffscreen(window)) GTEST_SKIP() << "no offscreen GL window: " << *error;
    Runtime rt;
    ASSERT_FALSE(window->fullscreen());
    // The key-up in the same batch must not toggle as well, or the window would be back in
    // windowed mode after this pump. Only the next key-down switches it back.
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
