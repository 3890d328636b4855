#pragma once

#include <string>
#include <vector>

namespace kelvane {

// The programs an application folder holds, as built; missing ones are skipped.
const std::vector<std::string>& applicationPrograms();

struct InstallReport {
    std::vector<std::string> created;  // folders and files made by this run, relative to the folder
    std::vector<std::string> programs; // programs copied or brought up to date
    std::vector<std::string> problems; // things that could not be set up
    std::size_t alreadyPresent = 0;
    bool madePrivate = false; // an existing folder others could read or enter was made private (0700)
};

// Prepares an application folder: the programs found in `programsFrom`, the folders of the data directory,
// every delivered table, the help page, config.ini and INITIAL.INI. Data that exists is never replaced:
// a second run only adds what is missing. Programs are replaced when the built ones differ.
InstallReport installAppFolder(const std::string& dir, const std::string& programsFrom);

// The folder of the running program.
std::string ownProgramDir();

} // namespace kelvane
