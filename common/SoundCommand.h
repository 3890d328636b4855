#pragma once

#include <string>
#include <vector>

namespace kelvane {

// How sounds are played, by the controller during a run and by the editor's sound test.

// "Problem playing sound ( <file>) file.  PC is not setup to play sound files or file is missing."
std::string SoundProblemMessage(const std::string& file);
// The sound player's command (KELVANE_SOUND_COMMAND, default "aplay -q") with the file as its last word.
std::vector<std::string> SoundPlayerCommand(const std::string& file);
// A sound can only be opened when its file exists and can be read.
bool SoundFileOpens(const std::string& file);

} // namespace kelvane
