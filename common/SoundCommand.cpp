/*
 * Builds the sound player's command line and the message shown when a sound cannot be played. It
 * also tells whether a sound file is a regular file this process may read.
 */
#include "SoundCommand.h"

#include "Words.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace kelvane {

std::string SoundProblemMessage(const std::string& file) {
    return "Problem playing sound ( " + file + ") file.  PC is not setup to play sound files or file is missing.";
}

std::vector<std::string> SoundPlayerCommand(const std::string& file) {
    std::vector<std::string> argv = configuredCommand("KELVANE_SOUND_COMMAND", "aplay -q");
    argv.push_back(file);
    return argv;
}

bool SoundFileOpens(const std::string& file) {
    std::error_code ec;
    // The error_code form gives false for a missing or unreachable file instead of throwing.
    return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), R_OK) == 0;
}

} // namespace kelvane
