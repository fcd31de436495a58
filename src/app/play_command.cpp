// `kestrel` (the game in its window) and `kestrel --headless`: the run from start-up, with an
// optional mode started from the title and an optional screenshot.
#include <iostream>
#include <memory>
#include <stdexcept>

#include "app/audio_session.h"
#include "app/command_line.h"
#include "app/data_directory_claim.h"
#include "app/frame_pump.h"
#include "app/input_script.h"
#include "app/quit_signals.h"
#include "app/run_probe.h"
#include "app/title_starter.h"
#include "content/scenes.h"
#include "core/game_mode.h"
#include "core/program.h"
#include "platform/render/shader_warmer.h"
#include "platform/runtime/runtime.h"
#include "platform/window/window.h"

namespace Kestrel::App {

int RunPlayCommand(const CommandLine& cl) {
    RunProbe probe;
    InputScript script;
    if (!InputScript::LoadOption(cl.inputScript, script)) return 2;
    const auto claim = ClaimDataDirectory(cl.dataDir, cl.headless ? ClaimNotice::Stderr : ClaimNotice::MessageBox);
    if (!claim) return 1;
    // While the window opens, a worker compiles what the first frames draw (see shader_warmer.h).
    std::unique_ptr<Engine::ShaderWarmer> warmer;
    if (!cl.headless) warmer = std::make_unique<Engine::ShaderWarmer>();
    Engine::Runtime runtime;
    runtime.random().Seed(cl.seed);
    runtime.persistentDataPath = cl.dataDir;
    runtime.version = KESTREL_VERSION;
    probe.Phase("main");
    const std::unique_ptr<AudioSession> audio = AudioSession::Open(cl.audioOut);
    if (!audio) return 2;

    std::unique_ptr<FramePump> pump;
    // The worker is done before the window goes: its EGL display may be the worker's too.
    struct JoinWarmerFirst {
        std::unique_ptr<Engine::ShaderWarmer>& warmer;
        ~JoinWarmerFirst() { warmer.reset(); }
    } joinWarmerFirst{warmer};
    try {
        if (cl.headless) {
            // An open-ended headless run is somebody watching: keep to real time instead of spinning.
            const bool openEnded = !cl.frames && cl.screenshotPath.empty() && script.empty();
            pump = std::make_unique<HeadlessPump>(runtime, openEnded);
        } else {
            pump = std::make_unique<WindowPump>(runtime);
        }
    } catch (const std::exception& e) {
        std::cerr << "kestrel: " << e.what() << " (try --headless)\n";
        return 1;
    }
    probe.Phase("window and renderer");
    if (!audio->Start(runtime, !cl.headless)) return 1;
    probe.Phase("sound");
    runtime.SetInputSource(pump->CreateDeviceSource());
    if (!cl.screenshotPath.empty()) pump->RequestScreenshot({cl.screenshotPath, *cl.screenshotAt});
    pump->SetInputScript(std::move(script));
    std::unique_ptr<TitleStarter> starter;
    if (!cl.mode.empty()) starter = std::make_unique<TitleStarter>(*ParseGameMode(cl.mode), 0.0f);

    InstallQuitSignals();
    Content::Boot(runtime);
    probe.Phase("boot");
    int frames = 0, code = 0;
    std::string error;
    if (!pump->RunDue(error)) {
        std::cerr << "kestrel: " << error << "\n";
        return 1;
    }
    while (!QuitSignalled() && !runtime.quitRequested() && !(cl.frames && frames >= *cl.frames)) {
        float dt = 0;
        if (!pump->Begin(dt)) break;
        runtime.Frame(dt);
        ++frames;
        probe.Phase("frame simulated");
        if (starter) starter->Update(runtime);
        pump->End();
        probe.Phase("frame drawn");
        if (probe.TitleShown(runtime)) break;
        if (!pump->RunDue(error)) {
            std::cerr << "kestrel: " << error << "\n";
            code = 1;
            break;
        }
        if (pump->scriptQuit()) break;
        // A headless screenshot or script is the run's purpose: done once both are through.
        const bool purpose = !cl.screenshotPath.empty() || pump->hasScript();
        // The script's last input has reached the game too (a click on a back button still saves).
        const bool through =
            (cl.screenshotPath.empty() || pump->screenshotTaken()) && !pump->scriptPending() && pump->inputSettled();
        if (cl.headless && !cl.frames && purpose && through) break;
    }
    if (!audio->Finish()) code = 1;
    runtime.NotifyQuit();
    // A save that failed has said why; the run then did not keep what it was asked to.
    if (Program::global() && Program::global()->lastSaveStored() == false) code = 1;
    probe.Finish();
    return code;
}

}  // namespace Kestrel::App
