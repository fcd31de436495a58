// SIGINT and SIGTERM end a run the way the application quits: the handler only raises a flag
// (all a signal handler may safely do), the frame loop sees it and stops, and the runtime's quit
// notification then saves a drive in progress. After the first signal the default action is back,
// so a second Ctrl-C ends a run that hangs while quitting.
#pragma once

namespace Kestrel::App {

// Installs the handlers; a signal the process was started ignoring (nohup, a background job)
// stays ignored.
void InstallQuitSignals();
// True once SIGINT or SIGTERM has arrived.
bool QuitSignalled();

}  // namespace Kestrel::App
