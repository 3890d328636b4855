// KelvaneStart: the launcher the desktop's autostart entry runs. Starts kelvane of the application folder
// given (or of its own folder) as an interactive scheduler.
//   KelvaneStart "<appdir>" [/S:N]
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
    execl(program.c_str(), program.c_str(), folder.c_str(), service.c_str(), static_cast<char*>(nullptr));
    std::perror(program.c_str());
    return 1;
}
