#pragma once

#include "Words.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace kelvane::mor002 {

struct Started {
    pid_t pid = -1; // -1: nothing was started
};

// The one place where a command becomes a process. A program (an executable ELF file or script with "#!")
// is started directly, in a process group of its own, with the parameters as its words; anything else is
// opened with `xdg-open`. A relative command counts from the working directory, never from PATH.
// The working directory (trimmed) applies to the child only; its standard input is /dev/null, its standard
// output and error go to `output` when that is an open descriptor, else to /dev/null. With `detached` the
// process is not a child of the caller (nothing is left to reap) and no pid is returned.
// Nothing is started (pid -1) for a command that names no file; without `detached`, nor when the working
// directory cannot be entered or the program cannot be started: `output` then gets a line saying why.
Started startProcess(const std::string& file, const std::string& parameters, const std::string& workingDirectory,
                     int showCommand, bool detached, int output = -1);

// Runs a program and waits for it, in `workingDirectory`; returns its exit status (127 when it could not be
// started, -1 on other failures) and what it wrote to standard output.
int runAndWait(const std::vector<std::string>& argv, const std::string& workingDirectory, std::string* output);

// The program that opens documents; KELVANE_OPEN_COMMAND replaces it (tests point it at a recorder).
std::string documentOpener();

} // namespace kelvane::mor002
