// Figures for scripts/bench.sh, asked for through the environment so that a player never sees them:
//
//   KESTREL_PROBE=launch   when the first frame whose main menu takes input is on the screen, one line
//                          "probe: launch-ms MS vmhwm-kib KIB" on stderr, and the run ends there
//                          (a run from the title: the built-in driver's runs take only the memory probe)
//   KESTREL_PROBE=phases   as launch, with a line "probe: phase MS WHAT" for each step of the way
//   KESTREL_PROBE=memory   at the end of the run, one line "probe: vmhwm-kib KIB" on stderr
//   KESTREL_EXEC_TIME=S    the wall clock (seconds since the epoch, as bash's $EPOCHREALTIME) just
//                          before the exec, from which launch-ms counts; without it, from main
//
// vmhwm-kib is the process's peak resident memory (VmHWM of /proc/self/status).
#pragma once

namespace Kestrel::Engine { class Runtime; }

namespace Kestrel::App {

class RunProbe {
public:
    RunProbe();  // first thing in a run: the fallback start of the launch clock
    // After a frame was presented: true once the launch figure is printed and the run is to end.
    bool TitleShown(Engine::Runtime& runtime);
    // A step of the launch done (printed with KESTREL_PROBE=phases until the title is shown).
    void Phase(const char* what) const;
    // At the end of the run.
    void Finish() const;

private:
    enum class Mode { Off, Launch, Phases, Memory } mode_ = Mode::Off;
    double startSeconds_ = 0;  // on the wall clock
    bool reported_ = false;
};

// The process's peak resident memory in KiB, 0 when it cannot be read.
long PeakResidentKib();

}  // namespace Kestrel::App
