// The title menus: how soon they take input after launch, and what every page looks like.
//
//   title_bench [--launch] [--runs N] [--shots DIR]
//
// Without options: the frames and milliseconds from Boot to the first frame in which the main menu
// takes input, in this process, headless (no GL).
// --launch: the same from exec, in a window as `kestrel` opens it (SDL's offscreen video driver, so
// no display is needed), as the median of N runs (5): this program re-executes itself, which
// loads the same libraries the game does, starts the game exactly as the play command does, and
// stops once the main menu is drawn and presented, when the next frame hands it the input.
// --shots DIR: every page of the menus over the title scene, drawn offscreen at 1280x720,
// 1920x1080, 800x600 and portrait 720x1280, as DIR/<page>-WxH.png (a profile with some records is
// made in a temporary data directory).
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_pump.h"
#include "content/scenes.h"
#include "content/title_menus.h"
#include "core/program.h"
#include "platform/render/egl_context.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_ui_pass.h"
#include "platform/render/overlay_pass.h"
#include "platform/render/renderer.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/ui_layer.h"
#include "platform/window/window.h"

namespace {

using namespace Kestrel;
using Clock = std::chrono::steady_clock;

constexpr const char* kFirstButton = "mainMenuUI/mode.Arcade";
constexpr int kMaxFrames = 600;

// Runs frames until the main menu's first button is shown; the frame count, or -1.
int FramesToMenu(Engine::Runtime& rt) {
    Engine::UiLayer& ui = Engine::UiLayer::Of(rt);
    for (int f = 1; f <= kMaxFrames; ++f) {
        rt.Frame(1.0f / 60.0f);
        if (ui.FindWidget(kFirstButton)) return f;
    }
    return -1;
}

std::string TempDir(const char* tag) {
    std::string dir = (std::filesystem::temp_directory_path() / (std::string("kestrel-title-bench-") + tag + "-" +
                                                                  std::to_string(getpid())))
                          .string();
    std::filesystem::create_directories(dir);
    return dir;
}

int InProcess() {
    const std::string dir = TempDir("inproc");
    const auto t0 = Clock::now();
    Engine::Runtime rt;
    rt.persistentDataPath = dir;
    Content::Boot(rt);
    const int frames = FramesToMenu(rt);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::filesystem::remove_all(dir);
    if (frames < 0) {
        std::fprintf(stderr, "title_bench: the main menu never showed\n");
        return 1;
    }
    // The menu takes input at the start of the frame after the one that laid it out.
    std::printf("headless, in process: main menu laid out in frame %d, %.1f ms after Boot; takes input in frame %d\n",
                frames, ms, frames + 1);
    return 0;
}

// The child of --launch: the game's start as `kestrel` runs it in its window, up to the moment the
// main menu takes input: the end of the frame that laid it out and put it on the screen, since the
// next frame hands it the input first thing. Prints the milliseconds since the parent's clock
// reading `startNs` (CLOCK_MONOTONIC, taken just before exec) and that next frame's number.
int LaunchChild(long long startNs) {
    const std::string dir = TempDir("launch");
    double ms = 0;
    int frame = 0;
    {
        Engine::Runtime rt;
        rt.persistentDataPath = dir;
        auto phase = [&](const char* what) {
            if (!std::getenv("TITLE_BENCH_PHASES")) return;
            timespec t{};
            clock_gettime(CLOCK_MONOTONIC, &t);
            std::fprintf(stderr, "%8.1f ms  %s\n",
                         (static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec) - static_cast<double>(startNs)) / 1e6, what);
        };
        phase("main");
        auto pump = std::make_unique<App::WindowPump>(rt);
        phase("window and renderer");
        rt.SetInputSource(pump->window().CreateInputSource());
        Content::Boot(rt);
        phase("boot");
        Engine::UiLayer& ui = Engine::UiLayer::Of(rt);
        while (frame < kMaxFrames) {
            float dt = 0;
            if (!pump->Begin(dt)) break;
            rt.Frame(dt);
            ++frame;
            phase(("frame " + std::to_string(frame) + " simulated").c_str());
            pump->End();
            phase(("frame " + std::to_string(frame) + " drawn").c_str());
            // Laid out and on the screen: the next frame's first step hands it the input.
            if (ui.FindWidget(kFirstButton)) break;
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        ms = (static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec) - static_cast<double>(startNs)) / 1e6;
    }
    std::filesystem::remove_all(dir);
    if (frame >= kMaxFrames) return 1;
    std::printf("%.1f %d\n", ms, frame + 1);
    return 0;
}

int Launch(const std::string& self, int runs) {
    std::vector<double> times;
    int frames = 0;
    for (int r = 0; r < runs; ++r) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return 1;
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        const std::string ns = std::to_string(static_cast<long long>(start.tv_sec) * 1000000000LL + start.tv_nsec);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(pipeFds[1], STDOUT_FILENO);
            close(pipeFds[0]);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            execl(self.c_str(), self.c_str(), "--launch-child", ns.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        char buf[128] = {};
        const ssize_t n = read(pipeFds[0], buf, sizeof buf - 1);
        close(pipeFds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        double ms = 0;
        if (n <= 0 || std::sscanf(buf, "%lf %d", &ms, &frames) != 2 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "title_bench: the launch run failed (status %d)\n", status);
            return 1;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("window (SDL offscreen), exec to the main menu on screen, taking input from frame %d: "
                "median %.0f ms, best %.0f ms, worst %.0f ms over %d runs\n",
                frames, times[times.size() / 2], times.front(), times.back(), runs);
    return 0;
}

// ---------------------------------------------------------------- screenshots

class UiOverlay : public Engine::OverlayPass {
public:
    explicit UiOverlay(Engine::Runtime& rt) : rt_(rt) {}
    void Draw(int, int) override { pass_.Draw(Engine::UiLayer::Of(rt_).BuildDrawData()); }

private:
    Engine::Runtime& rt_;
    Engine::GLUiPass pass_;
};

struct Shooter {
    Engine::Runtime& rt;
    std::string dir;
    Engine::EglContext context;
    Engine::GLRenderer renderer{rt};
    int failures = 0;

    explicit Shooter(Engine::Runtime& r, std::string d) : rt(r), dir(std::move(d)) {
        renderer.AddOverlayPass(std::make_unique<UiOverlay>(rt));
    }
    void Frames(int n) { rt.RunFrames(n); }
    bool Click(const std::string& path) {
        const bool ok = Engine::UiLayer::Of(rt).ClickWidget(path);
        if (!ok) {
            std::fprintf(stderr, "title_bench: %s is not shown\n", path.c_str());
            ++failures;
        }
        Frames(40);  // the click, the page's fade and most of the camera's swing
        return ok;
    }
    void Shoot(const std::string& page) {
        const struct {
            int w, h;
        } sizes[] = {{1280, 720}, {1920, 1080}, {800, 600}, {720, 1280}};
        for (const auto& s : sizes) {
            Engine::UiLayer::Of(rt).SetScreen(s.w, s.h);
            rt.input().SetScreenSize(s.w, s.h);
            Frames(3);
            renderer.Render(s.w, s.h);
            int w = 0, h = 0;
            const std::vector<std::uint8_t> pixels = renderer.ReadPixels(w, h);
            const std::string path = dir + "/" + page + "-" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
            std::string error;
            if (!Engine::WritePng(path, w, h, pixels, error)) {
                std::fprintf(stderr, "title_bench: %s\n", error.c_str());
                ++failures;
            } else {
                std::printf("%s\n", path.c_str());
            }
        }
        Engine::UiLayer::Of(rt).SetScreen(1280, 720);
        rt.input().SetScreenSize(1280, 720);
        Frames(2);
    }
};

void FillProfile(Json::JsonSaveData& p) {
    p.mileage = 123456.0;
    for (float d : {8123.5f, 10432.0f, 6021.25f, 9050.0f, 7400.0f}) p.AddRecord(GameMode::Arcade, d);
    for (float d : {3012.4f, 2890.0f}) p.AddRecord(GameMode::RunFor1Minutes, d);
    p.AddRecord(GameMode::RunFor3Minutes, 8604.0f);
    for (float t : {125.5f, 131.25f, 118.0f, 140.0f}) p.AddRecord(GameMode::Run5km, t);
    p.AddRecord(GameMode::Run10km, 262.75f);
}

int Shots(const std::string& dir) {
    std::filesystem::create_directories(dir);
    const std::string data = TempDir("shots");
    Engine::Runtime rt;
    rt.random().Seed(7u);
    rt.persistentDataPath = data;
    rt.version = "0.1.0";
    Engine::UiLayer::Of(rt).SetScreen(1280, 720);
    rt.input().SetScreenSize(1280, 720);
    Content::Boot(rt);
    if (FramesToMenu(rt) < 0) return 1;
    Shooter s(rt, dir);
    s.Frames(60);
    s.Shoot("main-first-run");
    FillProfile(Program::global()->saveData());
    s.Click("mainMenuUI/recordsButton");
    s.Shoot("records");
    s.Click("recordUI/backButton");
    s.Shoot("main");
    s.Click("mainMenuUI/optionsButton");
    s.Shoot("options");
    s.Click("optionsUI/backButton");
    s.Click("mainMenuUI/readmeButton");
    s.Shoot("readme");
    if (auto* sv = Engine::UiLayer::Of(rt).FindWidget("tutorialUI/scroll")) sv->GetComponent<Engine::ScrollView>()->ScrollBy(1e6f);
    s.Frames(2);
    s.Shoot("readme-credits");
    s.Click("tutorialUI/backButton");
    s.Click("mainMenuUI/settingButton");
    s.Frames(30);
    s.Shoot("setting");
    s.Click("settingUI/backButton");
    s.Click("mainMenuUI/paintShopButton");
    s.Click("paintUI/presetButton6");
    s.Frames(30);
    s.Shoot("paint");
    s.Click("paintUI/backButton");
    s.Click("mainMenuUI/controlsButton");
    s.Shoot("controls");
    s.Click("controlsUI/scroll/content/Gas/key1");
    s.Shoot("controls-capture");
    Engine::UiLayer::Of(rt).Back();
    s.Frames(2);
    s.Click("controlsUI/backButton");
    s.Click("mainMenuUI/leaderboardsButton");
    s.Shoot("sign-in");
    s.Click("signInUI/playerNameField");
    Engine::UiLayer::Of(rt).TextInput("Robin");
    s.Frames(2);
    s.Click("signInUI/signInButton");
    s.Click("mainMenuUI/leaderboardsButton");
    s.Shoot("leaderboards");
    s.Click("leaderboardUI/backButton");
    s.Click("mainMenuUI/achievementsButton");
    s.Shoot("achievements");
    s.Click("achievementUI/backButton");
    Engine::UiLayer::Of(rt).Back();
    s.Frames(20);
    s.Shoot("quit-dialog");
    std::filesystem::remove_all(data);
    return s.failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string shots;
    bool launch = false;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--launch-child" && i + 1 < argc) return LaunchChild(std::atoll(argv[i + 1]));
        if (a == "--launch") launch = true;
        else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--shots" && i + 1 < argc) shots = argv[++i];
        else {
            std::fprintf(stderr, "usage: title_bench [--launch] [--runs N] [--shots DIR]\n");
            return 2;
        }
    }
    try {
        if (!shots.empty()) return Shots(shots);
        if (launch) return Launch("/proc/self/exe", runs);
        return InProcess();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "title_bench: %s\n", e.what());
        return 1;
    }
}
