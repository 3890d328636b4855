/*
 * Runs kelvanectl two ways: inside the process through runCtl, with its output and error streams
 * captured as strings, or as the built program spawned as a child, with both outputs collected
 * from a file. splitOn cuts its listings into lines and columns.
 */
#include "CtlRunner.h"

#include "AppPaths.h"
#include "CtlFrame.h"
#include "Processes.h"
#include "TestSupport.h"
#include "users/UserRights.h"

#include <filesystem>
#include <sstream>

namespace kelvane::test {

CtlResult runKelvanectl(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = ctl::runCtl(args, out, err);
    return {status, out.str(), err.str()};
}

CtlResult runKelvanectl(const std::string& appDir, std::vector<std::string> args) {
    args.insert(args.begin(), {"--appdir", appDir});
    CtlResult result = runKelvanectl(args);
    // Set again afterwards, because a command may change the process's application folder.
    setAppDir(appDir);
    return result;
}

std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    // getline drops each separator; a trailing separator adds no empty last part, an empty text
    // gives no parts, and "a\t\tb" gives "a", "" and "b".
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

ProgramRun runKelvanectlProgram(const std::string& appDir, std::vector<std::string> args,
                                const std::vector<std::string>& environment, const std::string& outputFile) {
    args.insert(args.begin(), {binDir() + "/kelvanectl", "--appdir", appDir, "--user", kAdministrator});
    // The old file is removed, so the output read back comes from this run only.
    std::filesystem::remove(outputFile);
    Child child = spawn(args, environment, outputFile);
    // Waits at most 60 seconds for the child to end.
    const int status = child.wait(60000);
    return {status, readTextIfAny(outputFile)};
}

} // namespace kelvane::test
