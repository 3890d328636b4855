#pragma once

#include <string>
#include <vector>

namespace kelvane {

// Other programs the system hands work to (systemctl, the notification command), started without a shell:
// a name without "/" is looked up on PATH; standard input, output and error are /dev/null. Only
// async-signal-safe calls run between fork and exec, since callers may have threads (Qt has).

// Runs the program and waits for it. Its exit status; 127 when it could not be started, -1 when it was
// ended by a signal or could not be started or waited for at all.
int RunAndWait(const std::vector<std::string>& argv);

// Starts the program apart from this process (in a session of its own, nothing left to reap) and returns
// once it runs: true when it was started, false when it could not be (no such program, fork failed).
bool StartDetached(const std::vector<std::string>& argv);

} // namespace kelvane
