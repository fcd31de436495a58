// `kestrel --headless --autopilot MODE`: the built-in driver plays MODE from start-up to the result
// and the run is summed up in one JSON line.
#include <charconv>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>

#include "app/audio_session.h"
#include "app/autopilot_driver.h"
#include "app/command_line.h"
#include "app/data_directory_claim.h"
#include "app/frame_pump.h"
#include "app/input_script.h"
#include "app/quit_signals.h"
#include "app/run_probe.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/program.h"
#include "platform/runtime/runtime.h"
#include "routing/player.h"
#include "traffic/traffic_move.h"
#include "traffic/traffic_pooling.h"

namespace Kestrel::App {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFreeRoamSeconds = 120.0f;  // simulated seconds of an open-ended drive
constexpr float kSafetySeconds = 3600.0f;   // no mode takes the driver this long
// Simulated seconds a recorded drive runs on past the finish: the result music starts 0.5 s after
// it, and a recording of a drive ends on that music.
constexpr float kRecordedResultSeconds = 6.0f;

// The driver on top of the pump's device: what a script or a person at the window does reaches
// the game and the interface, and the driver's own tilt and swipes have the last word.
class DriverOverDevice : public Engine::InputSource {
public:
    DriverOverDevice(std::unique_ptr<Engine::InputSource> device, std::unique_ptr<AutopilotDriver> driver)
        : device_(std::move(device)), driver_(std::move(driver)) {}
    void Poll(Engine::Input& input) override {
        device_->Poll(input);
        driver_->Poll(input);
    }

private:
    std::unique_ptr<Engine::InputSource> device_;
    std::unique_ptr<AutopilotDriver> driver_;
};

template <class T>
std::string Number(T value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : "0";
}

// The result line with whether the profile was stored: `"saved":true` before the closing brace.
std::string WithSaved(std::string json, bool saved) {
    json.insert(json.size() - 1, std::string(",\"saved\":") + (saved ? "true" : "false"));
    return json;
}

}  // namespace

std::string ProgressJson(double simSeconds, const GameManager* game) {
    int32_t relocations = 0, inService = 0, wrecks = 0;
    if (game && game->player) {
        relocations = game->player->relocationCount();
        if (const TrafficPooling* pool = game->player->trafficPooling.get()) {
            for (const auto& car : pool->spawnList) {
                if (!car) continue;
                ++inService;
                const TrafficMove* move = car->GetComponent<TrafficMove>();
                if (move && move->isDead()) ++wrecks;
            }
        }
    }
    const double mileage = Program::global() ? Program::global()->saveData().mileage : 0.0;
    return std::string("{\"simSeconds\":") + Number(simSeconds) + ",\"mileage\":" + Number(mileage) +
           ",\"relocations\":" + Number(relocations) + ",\"traffic\":" + Number(inService) + ",\"wrecks\":" +
           Number(wrecks) + "}";
}

AutopilotResult RunAutopilot(Engine::Runtime& runtime, GameMode mode, bool manual, float maxSeconds, FramePump* pump,
                             float afterFinish, float reportEvery) {
    auto owned = std::make_unique<AutopilotDriver>(runtime, AutopilotSettings{mode, manual});
    AutopilotDriver& driver = *owned;
    if (pump) runtime.SetInputSource(std::make_unique<DriverOverDevice>(pump->CreateDeviceSource(), std::move(owned)));
    else runtime.SetInputSource(std::move(owned));
    Content::Boot(runtime);

    AutopilotResult result;
    result.mode = mode;
    const auto wallStart = std::chrono::steady_clock::now();
    double finishedAt = 0;
    GameManager* game = nullptr;
    const bool failedAtOnce = pump && !pump->RunDue(result.screenshotError);
    double nextReport = reportEvery;
    while (!failedAtOnce && result.simSeconds < maxSeconds && !QuitSignalled()) {
        float dt = kFrame;
        if (pump && !pump->Begin(dt)) break;
        runtime.Frame(dt);
        result.simSeconds += runtime.time().deltaTime;
        if (pump) {
            pump->End();
            if (!pump->RunDue(result.screenshotError) || pump->scriptQuit()) break;
        }
        game = driver.gameManager();
        if (reportEvery > 0 && result.simSeconds >= nextReport - kFrame / 2) {
            std::cerr << ProgressJson(result.simSeconds, game) << std::endl;
            nextReport += reportEvery;
        }
        if (game && game->state() == GameState::Finished) {
            if (!result.finished) finishedAt = result.simSeconds;
            result.finished = true;
            // A recording runs on into the result music, and a script past the finish (the result
            // screen is what it looks at) to its end.
            const bool recorded = result.simSeconds >= finishedAt + afterFinish - kFrame / 2;
            if (recorded && !(pump && pump->scriptPending())) break;
        }
    }
    if (game) {
        result.totalTrip = game->totalTrip();
        result.totalTime = game->totalTime();
        if (result.finished) {
            bool byDistance = mode == GameMode::Arcade || mode == GameMode::RunFor1Minutes ||
                              mode == GameMode::RunFor3Minutes || mode == GameMode::RunFor5Minutes;
            result.record = byDistance ? game->totalTrip() : game->totalTime();
        }
        if (game->player) result.relocations = game->player->relocationCount();
    }
    // Quitting is one of the game's save moments: an unfinished drive keeps its mileage.
    runtime.NotifyQuit();
    if (Program::global()) result.mileage = Program::global()->saveData().mileage;
    result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    result.swipes = driver.swipes();
    result.laneChanges = driver.laneChanges();
    return result;
}

std::string AutopilotResult::ToJson() const {
    return std::string("{\"mode\":\"") + std::string(GameModeName(mode)) + "\",\"finished\":" +
           (finished ? "true" : "false") + ",\"totalTrip\":" + Number(totalTrip) + ",\"totalTime\":" +
           Number(totalTime) + ",\"record\":" + (record ? Number(*record) : std::string("null")) +
           ",\"mileage\":" + Number(mileage) + ",\"relocations\":" + Number(relocations) +
           ",\"simSeconds\":" + Number(simSeconds) + ",\"wallSeconds\":" + Number(wallSeconds) + "}";
}

int RunAutopilotCommand(const CommandLine& cl) {
    const RunProbe probe;
    const GameMode mode = *ParseGameMode(cl.autopilotMode);  // checked by the parser
    InputScript script;
    if (!InputScript::LoadOption(cl.inputScript, script)) return 2;
    const auto claim = ClaimDataDirectory(cl.dataDir, cl.headless ? ClaimNotice::Stderr : ClaimNotice::MessageBox);
    if (!claim) return 1;
    Engine::Runtime runtime;
    runtime.random().Seed(cl.seed);
    runtime.persistentDataPath = cl.dataDir;
    runtime.version = KESTREL_VERSION;
    const std::unique_ptr<AudioSession> audio = AudioSession::Open(cl.audioOut);
    if (!audio) return 2;
    std::unique_ptr<FramePump> pump;
    try {
        if (!cl.headless)
            pump = std::make_unique<WindowPump>(runtime);
        else if (!cl.screenshotPath.empty() || !script.empty())
            pump = std::make_unique<HeadlessPump>(runtime, false);
    } catch (const std::exception& e) {
        std::cerr << "kestrel: " << e.what() << " (try --headless)\n";
        return 1;
    }
    if (!audio->Start(runtime, !cl.headless)) return 1;
    if (pump && !cl.screenshotPath.empty()) pump->RequestScreenshot({cl.screenshotPath, *cl.screenshotAt});
    if (pump) pump->SetInputScript(std::move(script));
    InstallQuitSignals();
    const float bound = cl.maxSeconds.value_or(mode == GameMode::FreeRoam ? kFreeRoamSeconds : kSafetySeconds);
    AutopilotResult result;
    try {
        result = RunAutopilot(runtime, mode, cl.manual, bound, pump.get(),
                              cl.audioOut.empty() ? 0.0f : kRecordedResultSeconds, cl.reportEvery.value_or(0.0f));
    } catch (const std::exception& e) {  // a screenshot's offscreen context that cannot be made
        std::cerr << "kestrel: " << e.what() << "\n";
        return 1;
    }
    // The drive's result reached the disk only if the last save (the one at quitting) stored it.
    const bool saved = Program::global() && Program::global()->lastSaveStored().value_or(false);
    std::cout << WithSaved(result.ToJson(), saved) << std::endl;
    if (!result.screenshotError.empty()) std::cerr << "kestrel: " << result.screenshotError << "\n";
    const bool audioDone = audio->Finish();
    probe.Finish();
    if (!audioDone) return 1;
    const bool done = result.finished || (mode == GameMode::FreeRoam && result.simSeconds >= bound - kFrame / 2);
    return done && saved && result.screenshotError.empty() ? 0 : 1;
}

}  // namespace Kestrel::App
