// Cost of the interface layer with a full HUD: about 30 widgets, a dozen texts changing every
// frame, a drop shadow, an animation, a scroll view with a long rich text. Reports, as medians and
// 90th percentiles over the frames, the CPU microseconds per frame of the layer's own work (input,
// layout, geometry: ProcessInput, UpdateLayout, BuildDrawData) and the milliseconds of the GL pass
// (upload, draw and glFinish) over a 1280x720 frame on an offscreen EGL context.
//
//   ui_bench [--frames N] [--no-gl] [--hud-only] [--shot DIR]
//
// --hud-only leaves out the menu-like page (what a drive shows).
// --shot DIR writes the demo canvas at 1280x720, 1920x1080, 800x600, 2560x1440 (HiDPI, two
// pixels per point) and portrait 720x1280 as DIR/ui-WxH.png, and exits.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/egl_context.h"
#include "platform/render/gl_render_target.h"
#include "platform/render/gl_ui_pass.h"
#include "platform/render/renderer.h"
#include "platform/runtime/drop_shadow.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/back_handler.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_layer.h"
#include "platform/ui/widget_animation.h"

namespace {

using namespace Kestrel::Engine;
using Clock = std::chrono::steady_clock;

const char* kReadme =
    "<b><size=88><color=#FF0077FF>Controls</color></size></b>\r\n"
    "<color=#007CFF>Steering</color>: Tilting the device\r\n"
    "<color=#007CFF>Gas</color>: Right-bottom screen button\r\n"
    "<color=#007CFF>Brake</color>: Right-bottom screen button\r\n"
    "<color=#007CFF>Shift up</color>: Swipe up\r\n"
    "<color=#007CFF>Shift down</color>: Swipe down\r\n"
    "<color=#007CFF>Switch the camera</color>: Swipe left\r\n"
    "\r\n"
    "<b><size=88><color=#FF0077FF>Game Modes</color></size></b>\r\n"
    "<color=#007CFF>Arcade</color>: Move forward farther away with the arcade-style rule\r\n"
    "The time limit is extended every time you reach the checkpoint\r\n"
    "<color=#007CFF>Run X km</color>: Run the constant distance as fast as possible\r\n"
    "An unknown <i>tag</i> stays as text, as does a lone </b>.\r\n";

struct Demo {
    std::vector<Text*> live;  // texts that change every frame
};

// A sky-to-road backdrop, so that legibility is judged over something like the game.
std::shared_ptr<UiTexture> Backdrop() {
    const int w = 64, h = 64;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float t = y / (h - 1.0f);
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            if (t < 0.6f) {
                p[0] = static_cast<std::uint8_t>(120 + 110 * t);
                p[1] = static_cast<std::uint8_t>(170 + 60 * t);
                p[2] = 235;
            } else {
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(70 + 20 * ((x / 8 + y / 8) % 2));
            }
            p[3] = 255;
        }
    return UiTexture::FromRgba(w, h, std::move(px));
}

// `backdrop`: a picture under everything for the screenshots (the game draws its 3D frame there).
// `withPage`: the menu-like page on the right as well (a drive shows only the HUD).
Demo BuildDemo(Runtime& rt, bool backdrop, bool withPage = true) {
    Demo d;
    GameObject& root = Ui::CreateCanvas(rt, "Canvas");
    if (backdrop) Ui::AddImage(root, "backdrop", ImageShape::Rect, {1, 1, 1, 1}, Anchor::Stretch, {}, {}).texture = Backdrop();

    GameObject& whileGame = Ui::CreateWidget(root, "whileGame", Anchor::Stretch, {}, {});
    // The mode panel, top left.
    Panel& mode = Ui::AddPanel(whileGame, "runDistanceUI", Anchor::TopLeft, {24, 24}, {380, 150});
    mode.cornerRadius = 18;
    Ui::AddText(mode.gameObject(), "remainLabel", "REMAIN", 22, Anchor::TopLeft, {20, 14}, {160, 30}).color = {1, 1, 1, 0.7f};
    d.live.push_back(&Ui::AddText(mode.gameObject(), "runDistanceRemain", "", 52, Anchor::TopLeft, {20, 40}, {340, 60}));
    d.live.back()->bold = true;
    d.live.push_back(&Ui::AddText(mode.gameObject(), "runDistanceTime", "", 30, Anchor::TopLeft, {20, 100}, {340, 40}));
    // Speed and gear, bottom centre-right.
    Panel& meter = Ui::AddPanel(whileGame, "meter", Anchor::Bottom, {0, -24}, {480, 130});
    meter.cornerRadius = 24;
    d.live.push_back(&Ui::AddText(meter.gameObject(), "speed", "", 72, Anchor::Left, {24, 0}, {320, 100}));
    d.live.back()->bold = true;
    d.live.back()->wrap = false;
    d.live.push_back(&Ui::AddText(meter.gameObject(), "gear", "", 72, Anchor::Right, {-24, 0}, {70, 100}));
    d.live.back()->bold = true;
    d.live.back()->alignment = HorizontalAlign::Center;
    d.live.back()->color = {1, 0.8f, 0.2f, 1};
    // Pedals bottom right, pause and reset bottom left.
    Button& gas = Ui::AddButton(whileGame, "gas", "GAS", Anchor::BottomRight, {-24, -24}, {150, 210});
    gas.cornerRadius = 28;
    DropShadow& held = gas.gameObject().AddComponent<DropShadow>();
    held.effectColor = {0.2f, 0.9f, 0.4f, 0.9f};
    held.effectDistance = {6, -6, 0};
    Button& brake = Ui::AddButton(whileGame, "brake", "BRAKE", Anchor::BottomRight, {-194, -24}, {150, 150});
    brake.cornerRadius = 28;
    Button& pause = Ui::AddButton(whileGame, "pauseButton", "", Anchor::BottomLeft, {24, -24}, {110, 110});
    pause.cornerRadius = 55;
    Ui::AddImage(pause.gameObject(), "barL", ImageShape::RoundedRect, {1, 1, 1, 1}, Anchor::Center, {-13, 0}, {14, 44}).cornerRadius = 4;
    Ui::AddImage(pause.gameObject(), "barR", ImageShape::RoundedRect, {1, 1, 1, 1}, Anchor::Center, {13, 0}, {14, 44}).cornerRadius = 4;
    Button& reset = Ui::AddButton(whileGame, "resetButton", "", Anchor::BottomLeft, {154, -24}, {110, 110});
    reset.cornerRadius = 55;
    Ui::AddImage(reset.gameObject(), "arrow", ImageShape::Arrow, {1, 1, 1, 1}, Anchor::Center, {}, {44, 54});
    // The count-down figure with its pop.
    Text& count = Ui::AddText(root, "count", "3", 200, Anchor::Center, {-260, -60}, {300, 260});
    count.bold = true;
    count.alignment = HorizontalAlign::Center;
    count.gameObject().AddComponent<WidgetAnimation>();
    d.live.push_back(&count);

    for (int i = 0; i < 6; ++i) d.live.push_back(&Ui::AddText(root, "stat" + std::to_string(i), "", 18, Anchor::Top, {-70, 24.0f + i * 24}, {260, 24}));
    if (!withPage) return d;
    // A menu-like panel on the right: toggle, slider, buttons and a long rich text.
    Panel& page = Ui::AddPanel(root, "optionsUI", Anchor::TopRight, {-24, 24}, {600, 440});
    page.cornerRadius = 22;
    page.outlineColor = {1, 1, 1, 0.15f};
    page.outlineWidth = 1.5f;
    page.gameObject().AddComponent<BackHandler>();
    Ui::AddText(page.gameObject(), "HeaderText", "<b>Options</b>", 44, Anchor::Top, {0, 14}, {560, 56}).alignment = HorizontalAlign::Center;
    Ui::AddToggle(page.gameObject(), "MphToggle", "Miles per hour", Anchor::Top, {0, 80}, {560, 70}).set_isOn(true);
    Slider& red = Ui::AddSlider(page.gameObject(), "redSlider", Anchor::Top, {0, 160}, {560, 50});
    red.set_value(0.6f);
    ScrollView& sv = Ui::AddScrollView(page.gameObject(), "readme", Anchor::Top, {0, 220}, {560, 130});
    Text& body = Ui::AddText(sv.content->gameObject(), "tutorialText", kReadme, 24, Anchor::Center, {}, {0, 0});
    body.autoHeight = true;
    Ui::AddButton(page.gameObject(), "backButton", "Back", Anchor::Bottom, {-140, -16}, {260, 64});
    Ui::AddButton(page.gameObject(), "retryButton", "Retry", Anchor::Bottom, {140, -16}, {260, 64}).interactable = false;
    return d;
}

void Tick(Demo& d, int frame) {
    char buf[64];
    const float v = 80 + 40 * std::sin(frame * 0.05f);
    std::snprintf(buf, sizeof buf, "%.1f km", 4.2f - frame * 0.001f);
    d.live[0]->set_text(buf);
    std::snprintf(buf, sizeof buf, "%d' %02d\" %03d", frame / 3600, frame / 60 % 60, frame * 16 % 1000);
    d.live[1]->set_text(buf);
    std::snprintf(buf, sizeof buf, "%d km/h", static_cast<int>(v));
    d.live[2]->set_text(buf);
    d.live[3]->set_text(std::to_string(1 + frame / 90 % 6));
    d.live[4]->set_text(std::to_string(3 - frame / 60 % 3));
    for (int i = 0; i < 6; ++i) {
        std::snprintf(buf, sizeof buf, "<color=#FFDD55>stat %d</color> %.2f", i, frame * 0.37f * (i + 1));
        d.live[5 + i]->set_text(buf);
    }
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

int Shots(const std::string& dir) {
    EglContext context;
    Runtime rt;
    UiLayer& ui = UiLayer::Of(rt);
    Demo d = BuildDemo(rt, true);
    Tick(d, 2000);
    ui.SetFocus(ui.FindWidget("optionsUI/backButton")->GetComponent<Button>());
    ui.Navigate(NavDirection::Down);  // nothing below: the focus stays and its ring shows
    rt.RunFrames(30);
    ui.FindWidget("optionsUI/readme")->GetComponent<ScrollView>()->ScrollBy(100);  // into the body text
    GLUiPass pass;
    GLRenderTarget target;
    const struct { int w, h; float ppp; } sizes[] = {{1280, 720, 1}, {1920, 1080, 1}, {800, 600, 1}, {2560, 1440, 2}, {720, 1280, 1}};
    for (const auto& s : sizes) {
        ui.SetScreen(s.w, s.h, s.ppp);
        ui.UpdateLayout();
        target.Begin(s.w, s.h, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        pass.Draw(ui.BuildDrawData());
        const std::string path = dir + "/ui-" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
        std::string error;
        if (!WritePng(path, s.w, s.h, target.ReadPixels(), error)) {
            std::fprintf(stderr, "ui_bench: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 3000;
    bool gl = true, page = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
        else if (a == "--no-gl") gl = false;
        else if (a == "--hud-only") page = false;
        else if (a == "--shot" && i + 1 < argc) return Shots(argv[++i]);
        else {
            std::fprintf(stderr, "usage: ui_bench [--frames N] [--no-gl] [--hud-only] [--shot DIR]\n");
            return 2;
        }
    }
    Runtime rt;
    UiLayer& ui = UiLayer::Of(rt);
    ui.SetScreen(1280, 720);
    Demo d = BuildDemo(rt, false, page);
    rt.RunFrames(2);
    std::unique_ptr<EglContext> context;
    std::unique_ptr<GLUiPass> pass;
    GLRenderTarget target;
    if (gl) {
        try {
            context = std::make_unique<EglContext>();
            pass = std::make_unique<GLUiPass>();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "ui_bench: no GL (%s); CPU figures only\n", e.what());
            gl = false;
        }
    }
    std::vector<double> cpu, draw;
    std::size_t vertices = 0;
    int calls = 0;
    for (int f = 0; f < frames; ++f) {
        Tick(d, f);
        if (f % 30 == 0) ui.PointerMove(UiLayer::kMousePointer, {640.0f + f % 200, 400});  // hover moves now and then
        const auto t0 = Clock::now();
        ui.ProcessInput();
        ui.UpdateLayout();
        const UiDrawData& data = ui.BuildDrawData();
        const auto t1 = Clock::now();
        cpu.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        vertices = data.vertices.size();
        if (gl) {
            target.Begin(1280, 720, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            glFinish();  // the frame under the interface is not the pass's cost
            const auto g0 = Clock::now();
            pass->Draw(data);
            glFinish();
            draw.push_back(std::chrono::duration<double, std::milli>(Clock::now() - g0).count());
            calls = pass->drawCalls();
        }
        rt.time().unscaledDeltaTime = rt.time().deltaTime = 1.0f / 60;
    }
    std::printf("widgets %zu, vertices %zu, draw calls %d, frames %d\n", ui.widgetCount(), vertices, calls, frames);
    std::printf("layer CPU per frame: median %.1f us, p90 %.1f us\n", Percentile(cpu, 0.5), Percentile(cpu, 0.9));
    if (gl) std::printf("GL pass per frame (with glFinish): median %.3f ms, p90 %.3f ms\n", Percentile(draw, 0.5), Percentile(draw, 0.9));
    return 0;
}
