#pragma once

#include <string>

namespace kelvane {

// How an item's command is told apart and found, the same way for the launch-time checks and the start.

// The command as a path: trimmed; a relative name counts from the working folder (never from PATH).
std::string ResolveCommandPath(const std::string& command, const std::string& workingDirectory);

// A program is a regular file with execute permission that is an ELF binary or begins with "#!". Anything
// else (a document, a text file marked executable) is opened as a document, never handed to a shell.
bool IsProgramFile(const std::string& path);

// How a program of an item's simple list is started: in its working folder, or, when it has none (a path
// typed into the list's grid leaves it empty), in the folder that holds the program. A relative program is
// then made whole from the current folder, so that it is not counted from its own folder a second time.
struct ProgramStart {
    std::string command, workingDirectory;
};
ProgramStart SimpleListProgramStart(const std::string& program, const std::string& workingDirectory);

} // namespace kelvane
