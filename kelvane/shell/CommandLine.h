#pragma once

#include <string>
#include <vector>

namespace kelvane {

// The command line of kelvane: "/D:<folder>" "/S:N" ["PRIOR_SERVICE"], each switch a three-character
// prefix followed by its value.
struct CommandLine {
    std::string appDir;
    bool serviceMode = false;
    bool restartServiceOnExit = false;
};

// The operating-system family as the shell keeps it: 1000 NT (Linux counts as that), 2000 the 9x family.
int OSFamily();

// Reads the arguments (without the program name). The folder falls back to `currentDir` when it holds no
// kelvane program; false when that one holds none either (`line.appDir` then names the folder looked in).
bool ReadCommandLine(const std::vector<std::string>& args, const std::string& currentDir, CommandLine& line);
// "Unable to locate main program kelvane.exe. ..." for the folder looked in.
std::string MissingProgramMessage(const std::string& appDir);

} // namespace kelvane
