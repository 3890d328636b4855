#pragma once

#include <string>

namespace kelvane {

// How an item's command is told apart and found, the same way for the launch-time checks and the start.

// The command as a path: trimmed; a relative name counts from the working folder (never from PATH).
std::string ResolveCommandPath(const std::string& command, const std::string& workingDirectory);

// A program is a regular file with execute permission that is an ELF binary or begins with "#!". Anything
// else (a document, a text file marked executable) is opened as a document, never handed to a shell.
bool IsProgramFile(const std::string& path);

} // namespace kelvane
