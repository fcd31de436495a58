// Frame time of a drawn drive: Run5km with full traffic under the built-in driver, every frame
// simulated (1/60 s) and drawn by the GL renderer, offscreen on EGL without any display and, when
// SDL can open a window (a display, or SDL_VIDEODRIVER=offscreen), once more in the window.
// Reports frames per second and the milliseconds per frame spent in the simulation
// (runtime.Frame) and in rendering (Render plus glFinish, so that a software rasteriser's
// deferred work is counted where it is caused), as medians and 90th percentiles over the frames
// of the drive (from the count-down on), and the CPU milliseconds the whole process (the
// rasteriser's threads too) spent per frame: the work, which a shared machine's load moves far
// less than the wall time, for comparing before and after.
//
//   frame_bench [--frames N] [--width W] [--height H] [--no-shadows] [--no-aa] [--no-window]
//               [--no-egl] [--no-hud] [--hud-ab] [--cockpit] [--shot FILE] [--seed S]
//               [--passes] [--fragments] [--aa-method auto|msaa|post]
//
// --cockpit drives in the driver's-eye view; --shot writes the last timed frame as a PNG.
// The HUD is drawn over every frame as the game draws it (the interface overlay); its CPU time
// (the geometry, then the GL calls) is reported apart. --no-hud leaves it out, for the
// difference it makes; --hud-ab draws it on every other frame of one drive and compares the two
// halves, which a shared machine's changing load cannot tell apart as it can two separate runs.
// --passes finishes the GL work after every pass of the renderer and prints each pass's median
// milliseconds (the frame rate is then lower than without); --fragments prints each pass's
// median fragment shader invocations and samples passed per frame, in thousands.
//
// --aa-method chooses how anti-aliasing is done (the quality setting's method; auto, the
// game's, smooths the finished frame on a software rasteriser and multisamples on a GPU).
//
// Defaults: 1800 frames of the drive (30 simulated seconds), 1280x720, shadows and
// anti-aliasing as the game's default options set them (2 samples asked for, method auto).
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/autopilot_driver.h"
#include "app/frame_pump.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/game_mode.h"
#include "platform/render/egl_context.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/renderer.h"
#include "controls/vehicle_camera.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui_layer.h"
#include "platform/window/window.h"

namespace {

using namespace Kestrel;
using Clock = std::chrono::steady_clock;

struct Options {
    int frames = 1800;
    int width = 1280, height = 720;
    bool shadows = true, aa = true, window = true, egl = true, cockpit = false, hud = true, hudAb = false;
    bool passes = false, fragments = false;
    Engine::AntiAliasingMethod aaMethod = Engine::AntiAliasingMethod::Automatic;
    std::string shot;
    unsigned seed = 1;
};

// CPU seconds of the whole process, every thread (the rasteriser's too): the work a frame takes,
// which the load of other work on a shared machine moves far less than the wall time.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

struct Figures {
    std::vector<double> sim, render, frame, ui, uiBuild;
    std::vector<double> frameWith, frameWithout, renderWith, renderWithout;  // --hud-ab
    double wall = 0, cpu = 0;
    int drawCalls = 0, casters = 0, samples = 0;
    Engine::AntiAliasingMethod aaUsed = Engine::AntiAliasingMethod::Automatic;
    std::vector<double> texel;
    long long triangles = 0;
    std::vector<double> passMs[Engine::kRenderPassCount], passFragments[Engine::kRenderPassCount],
        passSamples[Engine::kRenderPassCount];
};

// One drive; `draw` renders the frame (and presents it in a window), null to simulate only.
template <class Draw>
bool Drive(const Options& o, const std::string& where, Draw draw) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kestrel-frame-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Figures f;
    bool finished = false;
    {
        Engine::Runtime runtime;
        runtime.random().Seed(o.seed);
        runtime.persistentDataPath = dir.string();
        auto owned = std::make_unique<App::AutopilotDriver>(runtime, App::AutopilotSettings{GameMode::Run5km, false});
        App::AutopilotDriver& driver = *owned;
        runtime.SetInputSource(std::move(owned));
        Content::Boot(runtime);
        Engine::UiLayer::Of(runtime).SetScreen(o.width, o.height);
        auto renderer = draw.Make(runtime);
        renderer->SetProfiling({o.passes, o.fragments});
        App::InterfaceOverlay* hud = o.hud ? &App::AddInterfaceOverlay(*renderer, runtime) : nullptr;
        Clock::time_point driveStart{};
        double cpuStart = 0;
        // Start-up and the title are not timed: at most two simulated minutes to reach the drive.
        for (int frame = 0; frame < 7200 + o.frames; ++frame) {
            const auto t0 = Clock::now();
            runtime.Frame(1.0f / 60.0f);
            const auto t1 = Clock::now();
            // The options are applied from the profile during the frames; the bench's win.
            runtime.quality().antiAliasing = o.aa ? 2 : 0;
            runtime.quality().antiAliasingMethod = o.aaMethod;
            runtime.quality().shadows = o.shadows ? Engine::ShadowQuality::All : Engine::ShadowQuality::Disable;
            if (o.cockpit)
                for (auto* chase : runtime.FindObjectsOfType<Corvid::Vehicle::VehicleCamera>()) chase->subjective = true;
            const bool drawsHud = hud && (!o.hudAb || frame % 2 == 0);
            if (hud) hud->enabled = drawsHud;
            draw.Frame(*renderer);
            const auto t2 = Clock::now();
            GameManager* game = driver.gameManager();
            if (game && game->state() == GameState::Finished) {
                finished = true;
                break;
            }
            if (!game) continue;
            if (f.sim.empty()) {
                driveStart = t0;
                cpuStart = CpuSeconds();
            }
            f.sim.push_back(Ms(t0, t1));
            f.render.push_back(Ms(t1, t2));
            f.frame.push_back(Ms(t0, t2));
            if (drawsHud) {
                f.ui.push_back(hud->times().build + hud->times().draw);
                f.uiBuild.push_back(hud->times().build);
            }
            if (o.hudAb) {
                (drawsHud ? f.frameWith : f.frameWithout).push_back(Ms(t0, t2));
                (drawsHud ? f.renderWith : f.renderWithout).push_back(Ms(t1, t2));
            }
            f.drawCalls = std::max(f.drawCalls, renderer->stats().drawCalls);
            f.casters = std::max(f.casters, renderer->stats().shadowCasters);
            f.triangles = std::max<long long>(f.triangles, renderer->stats().triangles);
            f.texel.push_back(renderer->stats().shadowTexel);
            f.samples = renderer->samples();
            f.aaUsed = renderer->antiAliasingUsed();
            for (int k = 0; k < Engine::kRenderPassCount; ++k) {
                f.passMs[k].push_back(renderer->stats().passMilliseconds[k]);
                f.passFragments[k].push_back(static_cast<double>(renderer->stats().passFragments[k]) / 1000.0);
                f.passSamples[k].push_back(static_cast<double>(renderer->stats().passSamples[k]) / 1000.0);
            }
            if (static_cast<int>(f.sim.size()) >= o.frames) break;
        }
        if (!o.shot.empty()) {
            int w = 0, h = 0;
            std::string error;
            const std::vector<std::uint8_t> pixels = renderer->ReadPixels(w, h);
            if (!Engine::WritePng(o.shot, w, h, pixels, error))
                std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
        }
        f.wall = driveStart == Clock::time_point{} ? 0 : std::chrono::duration<double>(Clock::now() - driveStart).count();
        f.cpu = CpuSeconds() - cpuStart;
        runtime.NotifyQuit();
        renderer.reset();
    }
    std::filesystem::remove_all(dir);
    if (f.sim.empty()) {
        std::fprintf(stderr, "frame_bench: %s: the drive never started\n", where.c_str());
        return false;
    }
    const double fps = static_cast<double>(f.sim.size()) / f.wall;
    const char* aa = f.aaUsed == Engine::AntiAliasingMethod::PostProcess ? "post"
                     : f.aaUsed == Engine::AntiAliasingMethod::Multisample ? "msaa"
                                                                             : "off";
    std::printf("%-8s %dx%d shadows=%s aa=%d %s (granted %d) hud=%s frames=%zu%s  fps=%.1f  sim_ms median=%.2f p90=%.2f  "
                "render_ms median=%.2f p90=%.2f  frame_ms median=%.2f p90=%.2f  cpu_ms_per_frame=%.2f  hud_cpu_ms median=%.3f p90=%.3f "
                "(geometry %.3f)  max draws=%d casters=%d tris=%lld shadow_texel_m median=%.3f\n",
                where.c_str(), o.width, o.height, o.shadows ? "on" : "off", o.aa ? 2 : 0, aa, f.samples,
                !o.hud ? "off" : o.hudAb ? "ab" : "on", f.sim.size(), finished ? " (finished)" : "", fps,
                Percentile(f.sim, 0.5), Percentile(f.sim, 0.9), Percentile(f.render, 0.5), Percentile(f.render, 0.9),
                Percentile(f.frame, 0.5), Percentile(f.frame, 0.9), 1000.0 * f.cpu / static_cast<double>(f.sim.size()),
                Percentile(f.ui, 0.5), Percentile(f.ui, 0.9),
                Percentile(f.uiBuild, 0.5), f.drawCalls, f.casters, f.triangles, Percentile(f.texel, 0.5));
    if (o.passes || o.fragments) {
        std::printf("%-8s passes", where.c_str());
        for (int k = 0; k < Engine::kRenderPassCount; ++k) {
            std::printf("  %s", Engine::kRenderPassNames[k]);
            if (o.passes) std::printf(" %.2f ms (p90 %.2f)", Percentile(f.passMs[k], 0.5), Percentile(f.passMs[k], 0.9));
            if (o.fragments)
                std::printf(" %.0fk frag %.0fk samples", Percentile(f.passFragments[k], 0.5), Percentile(f.passSamples[k], 0.5));
        }
        std::printf("\n");
    }
    if (o.hudAb) {
        auto mean = [](const std::vector<double>& v) {
            double sum = 0;
            for (double x : v) sum += x;
            return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
        };
        const double fpsWith = 1000.0 / mean(f.frameWith), fpsWithout = 1000.0 / mean(f.frameWithout);
        std::printf("%-8s hud-ab frames=%zu/%zu  render_ms median with=%.2f without=%.2f  frame_ms median with=%.2f "
                    "without=%.2f  fps with=%.1f without=%.1f  drop=%.1f%%\n",
                    where.c_str(), f.frameWith.size(), f.frameWithout.size(), Percentile(f.renderWith, 0.5),
                    Percentile(f.renderWithout, 0.5), Percentile(f.frameWith, 0.5), Percentile(f.frameWithout, 0.5), fpsWith,
                    fpsWithout, 100.0 * (1.0 - fpsWith / fpsWithout));
    }
    std::fflush(stdout);
    return true;
}

// Offscreen on EGL: the renderer's own framebuffer, nothing presented.
struct EglDraw {
    const Options& o;
    std::unique_ptr<Engine::EglContext> context;
    std::unique_ptr<Engine::GLRenderer> Make(Engine::Runtime& runtime) {
        context = std::make_unique<Engine::EglContext>();
        return std::make_unique<Engine::GLRenderer>(runtime);
    }
    void Frame(Engine::GLRenderer& r) {
        r.Render(o.width, o.height);
        glFinish();
    }
};

// In a window without vsync: drawn, finished in (or blitted to) the window and swapped, as the game does.
struct WindowDraw {
    const Options& o;
    std::unique_ptr<Engine::Window> window;
    std::unique_ptr<Engine::GLRenderer> Make(Engine::Runtime& runtime) {
        Engine::WindowOptions w;
        w.width = o.width;
        w.height = o.height;
        w.vsync = false;
        window = std::make_unique<Engine::Window>(w);
        auto renderer = std::make_unique<Engine::GLRenderer>(runtime);
        // As the game: frames drawn at the window's size are finished in its back buffer.
        if (window->drawableWidth() == o.width && window->drawableHeight() == o.height) renderer->SetOutput(0);
        return renderer;
    }
    void Frame(Engine::GLRenderer& r) {
        const int w = window->drawableWidth() > 0 ? window->drawableWidth() : o.width;
        const int h = window->drawableHeight() > 0 ? window->drawableHeight() : o.height;
        r.Render(o.width, o.height);
        r.BlitTo(0, w, h);
        window->Swap();
        glFinish();
    }
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](int& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "frame_bench: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            out = std::atoi(argv[++i]);
            if (out <= 0) {
                std::fprintf(stderr, "frame_bench: %s needs a positive number\n", a.c_str());
                std::exit(2);
            }
        };
        if (a == "--frames") value(o.frames);
        else if (a == "--width") value(o.width);
        else if (a == "--height") value(o.height);
        else if (a == "--seed") {
            int s = 0;
            value(s);
            o.seed = static_cast<unsigned>(s);
        } else if (a == "--no-shadows") o.shadows = false;
        else if (a == "--no-aa") o.aa = false;
        else if (a == "--no-window") o.window = false;
        else if (a == "--no-egl") o.egl = false;
        else if (a == "--cockpit") o.cockpit = true;
        else if (a == "--no-hud") o.hud = false;
        else if (a == "--hud-ab") o.hudAb = true;
        else if (a == "--aa-method" && i + 1 < argc) {
            const std::string m = argv[++i];
            if (m == "auto") o.aaMethod = Engine::AntiAliasingMethod::Automatic;
            else if (m == "msaa") o.aaMethod = Engine::AntiAliasingMethod::Multisample;
            else if (m == "post") o.aaMethod = Engine::AntiAliasingMethod::PostProcess;
            else {
                std::fprintf(stderr, "frame_bench: --aa-method takes auto, msaa or post, not %s\n", m.c_str());
                return 2;
            }
        } else if (a == "--passes") o.passes = true;
        else if (a == "--fragments") o.fragments = true;
        else if (a == "--shot" && i + 1 < argc) o.shot = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: frame_bench [--frames N] [--width W] [--height H] [--no-shadows] [--no-aa] "
                         "[--no-window] [--no-egl] [--no-hud] [--hud-ab] [--cockpit] [--shot FILE] [--seed S] [--passes] "
                         "[--fragments] [--aa-method auto|msaa|post]\n");
            return 2;
        }
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
    std::printf("cores available=%d (machine %u)\n", cores, std::thread::hardware_concurrency());
    bool ok = true;
    if (o.egl) {
        try {
            ok = Drive(o, "egl", EglDraw{o, nullptr}) && ok;
        } catch (const std::exception& e) {
            std::printf("egl      skipped: %s\n", e.what());
        }
    }
    if (o.window) {
        try {
            ok = Drive(o, "window", WindowDraw{o, nullptr}) && ok;
        } catch (const std::exception& e) {
            std::printf("window   skipped: %s (no display; SDL_VIDEODRIVER=offscreen gives one)\n", e.what());
        }
    }
    return ok ? 0 : 1;
}
