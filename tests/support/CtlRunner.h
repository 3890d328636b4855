#pragma once

#include <string>
#include <vector>

namespace kelvane::test {

// What kelvanectl printed on its standard output and error, and its exit status.
struct CtlResult {
    int status = -1;
    std::string out, err;
};

// kelvanectl run in this process with exactly these arguments (a command may change the process's
// application folder).
CtlResult runKelvanectl(const std::vector<std::string>& args);
// The same on the application folder `appDir` ("--appdir DIR" first), which is the process's again afterwards.
CtlResult runKelvanectl(const std::string& appDir, std::vector<std::string> args);

// The parts of a text between separators, as kelvanectl's listings are read: lines at '\n', columns at '\t'.
std::vector<std::string> splitOn(const std::string& text, char separator);

// What a program printed on both outputs, and its exit status (-1: it did not end within a minute).
struct ProgramRun {
    int status = -1;
    std::string output;
};
// The built kelvanectl program on `appDir` as the Administrator, with `environment` ("NAME=value") added to the
// test's own; its outputs go to `outputFile`, written anew.
ProgramRun runKelvanectlProgram(const std::string& appDir, std::vector<std::string> args,
                                const std::vector<std::string>& environment, const std::string& outputFile);

} // namespace kelvane::test
