/*
 * Parses kelvane's switches into a CommandLine: each switch drops its three-character prefix, the
 * folder loses trailing slashes and falls back to the current folder when no kelvane program is
 * found in it, and the message for a folder without one is built here.
 */
#include "CommandLine.h"

#include "IniFile.h"
#include "MOR002.h"

#include <filesystem>

namespace kelvane {

int OSFamily() {
    const int version = MORGetOperatingSystemVer();
    return version == 2 ? 2000 : 1000;
}

bool ReadCommandLine(const std::vector<std::string>& args, const std::string& currentDir, CommandLine& line) {
    line = CommandLine{};
    // "/D:/opt/k/" gives "/opt/k/" and then "/opt/k"; a lone "/" is kept.
    line.appDir = args.size() >= 1 && args[0].size() > 3 ? args[0].substr(3) : std::string();
    while (line.appDir.size() > 1 && line.appDir.back() == '/')
        line.appDir.pop_back();
    // With fewer than two arguments the whole default "/S:N" is kept, which is not "Y", so service
    // mode stays off.
    const std::string service = args.size() >= 2 ? (args[1].size() > 3 ? args[1].substr(3) : std::string()) : "/S:N";
    if (args.size() > 2 && OSFamily() == 1000 && trimmed(args[2]) == "PRIOR_SERVICE")
        line.restartServiceOnExit = true;
    line.serviceMode = service == "Y";
    if (!std::filesystem::exists(line.appDir + "/kelvane")) {
        line.appDir = currentDir;
        if (!std::filesystem::exists(line.appDir + "/kelvane"))
            return false;
    }
    return true;
}

std::string MissingProgramMessage(const std::string& appDir) {
    return "Unable to locate main program kelvane.exe.\nKelvane is looking in following directory:\n\n" + appDir;
}

} // namespace kelvane
