// Launch without waiting.
#include "Guard.h"
#include "MOR002.h"
#include "StartRoutine.h"

using namespace kelvane::mor002;

extern "C" {

int MORLaunchNoWait(const char* file, const char* parameters, const char* workingDirectory, int showCommand) {
    return guarded(0, [&] {
        startProcess(file ? file : "", parameters ? parameters : "", workingDirectory ? workingDirectory : "",
                     showCommand, true);
        return 0;
    });
}

} // extern "C"
