// Power control: every export hands one request to the power command (KELVANE_POWER_COMMAND, default
// systemctl), which asks logind and polkit. Forcing means ignoring the inhibitors of other programs.
#include "Guard.h"
#include "MOR002.h"
#include "StartRoutine.h"

#include <cstdlib>

using namespace kelvane::mor002;
using kelvane::configuredCommand;

namespace {

int powerRequest(const char* verb, bool force) {
    return guarded(0, [&] {
        std::vector<std::string> argv = configuredCommand("KELVANE_POWER_COMMAND", "systemctl");
        if (argv.empty())
            return 0;
        argv.emplace_back(verb);
        if (force)
            argv.emplace_back("-i");
        // A refusal is not reported, as with the system's own shutdown request.
        runAndWait(argv, "/", nullptr);
        return 0;
    });
}

} // namespace

extern "C" {

int MORPCShutdownPowerOff() {
    return powerRequest("poweroff", false);
}
int MORPCShutdownPowerOffForce() {
    return powerRequest("poweroff", true);
}
int MORPCReboot() {
    return powerRequest("reboot", false);
}
int MORPCRebootForce() {
    return powerRequest("reboot", true);
}
int MORPCShutdown() {
    return powerRequest("halt", false);
}
int MORPCShutdownForce() {
    return powerRequest("halt", true);
}
int MORPCPowerOff() {
    return powerRequest("poweroff", false);
}
int MORPCPowerOffForce() {
    return powerRequest("poweroff", true);
}

// The privilege step of the other family has no counterpart: polkit decides when the request arrives.
int MORPCShutdownPowerOff_NT() {
    return powerRequest("poweroff", false);
}
int MORPCShutdownPowerOff_NTForce() {
    return powerRequest("poweroff", true);
}
int MORPCRestart_NT() {
    return powerRequest("reboot", false);
}
int MORPCRestart_NTForce() {
    return powerRequest("reboot", true);
}

} // extern "C"
