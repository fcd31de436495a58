/*
 * Turns two signals into one flag that the frame loop polls between frames.
 */
#include "app/quit_signals.h"

#include <csignal>
#include <initializer_list>

namespace Kestrel::App {
namespace {

volatile std::sig_atomic_t g_quit = 0;

extern "C" void OnQuitSignal(int) { g_quit = 1; }

}  // namespace

void InstallQuitSignals() {
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction old {};
        // With a null new action this call only reads the current one, so an ignored signal is
        // found before anything is replaced.
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

bool QuitSignalled() { return g_quit != 0; }

}  // namespace Kestrel::App
