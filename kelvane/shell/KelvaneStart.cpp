// KelvaneStart: the launcher the desktop's autostart entry runs. Starts kelvane of the application folder
// given (or of its own folder) as an interactive scheduler.
//   KelvaneStart "<appdir>" [/S:N]
// When the Kelvane service of that folder is running, it is stopped first and kelvane gets "PRIOR_SERVICE":
// the graphical scheduler then offers to start the service again when it ends.
#include "shell/ServiceRelaunch.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    std::error_code ec;
    std::string appDir =
        argc > 1 ? argv[1] : std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    while (appDir.size() > 1 && appDir.back() == '/')
        appDir.pop_back();
    const std::string program = appDir + "/kelvane";
    const std::string folder = "/D:" + appDir;
    const std::string service = argc > 2 ? argv[2] : "/S:N";
    const bool interactive = service.size() <= 3 || service.substr(3) != "Y";
    // The service holds the folder's single-instance lock: it must end before the interactive one starts.
    const bool replacesService = interactive && kelvane::ServiceUnitRunsFolder(appDir) && kelvane::ServiceIsActive();
    if (replacesService) {
        kelvane::StopService();
        execl(program.c_str(), program.c_str(), folder.c_str(), service.c_str(), "PRIOR_SERVICE",
              static_cast<char*>(nullptr));
    } else {
        execl(program.c_str(), program.c_str(), folder.c_str(), service.c_str(), static_cast<char*>(nullptr));
    }
    std::perror(program.c_str());
    return 1;
}
