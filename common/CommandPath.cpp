/*
 * Decides where an item's command is and whether it runs as a program. A relative command is
 * joined to its working folder. A file counts as a program only by its execute permission and its
 * first bytes. A simple-list program with no working folder gets an absolute path and its own
 * folder.
 */
#include "CommandPath.h"

#include "IniFile.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvane {

std::string ResolveCommandPath(const std::string& command, const std::string& workingDirectory) {
    const std::string file = trimmed(command);
    const std::string folder = trimmed(workingDirectory);
    // An empty, absolute or folder-less command comes back trimmed only; "a/run" in folder "w" or
    // "w/" both give "w/a/run".
    if (file.empty() || file.front() == '/' || folder.empty())
        return file;
    return folder.back() == '/' ? folder + file : folder + "/" + file;
}

bool IsProgramFile(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0)
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char head[4] = {};
    const ssize_t n = ::read(fd, head, sizeof(head));
    ::close(fd);
    if (n >= 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F')
        return true;
    // Two bytes are enough for a script, so a file shorter than four bytes can still pass as "#!".
    return n >= 2 && head[0] == '#' && head[1] == '!';
}

ProgramStart SimpleListProgramStart(const std::string& program, const std::string& workingDirectory) {
    const std::string file = trimmed(program);
    // A given working folder leaves the command exactly as passed, untrimmed.
    if (!trimmed(workingDirectory).empty() || file.empty())
        return {program, workingDirectory};
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(file, ec);
    if (ec)
        return {program, workingDirectory};
    return {whole.string(), whole.parent_path().string()};
}

} // namespace kelvane
