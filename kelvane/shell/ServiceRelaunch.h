#pragma once

#include "ChildProcess.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvane {

// The Kelvane service: kelvane of one application folder in service mode, run by the user's systemd as the
// user unit kelvane.service. Every call of systemctl goes through KELVANE_SYSTEMCTL_COMMAND (default
// "systemctl"), split into words, so that tests record the calls instead of making them. Nothing here
// throws: a failed call is its exit status, a refused folder a message.

constexpr const char* kServiceUnitName = "kelvane.service";
constexpr const char* kServiceRelaunchTitle = "Kelvane Service Relaunch";
constexpr const char* kServiceRestartQuestion = "Kelvane was running as a Service\nbefore you brought up the "
                                                "graphical interface.\n\nDo you want to restart it as a service "
                                                "again?\n\n";

// The systemctl command with these arguments after it.
std::vector<std::string> SystemctlWords(const std::vector<std::string>& arguments);
std::vector<std::string> ServiceStartWords();    // --user start kelvane.service
std::vector<std::string> ServiceIsActiveWords(); // --user is-active --quiet kelvane.service
std::vector<std::string> ServiceStopWords();     // --user stop kelvane.service
std::vector<std::string> ServiceEnableWords();   // --user enable kelvane.service
std::vector<std::string> ServiceDisableWords();  // --user disable kelvane.service
std::vector<std::string> DaemonReloadWords();    // --user daemon-reload

int StartService(); // exit status of the start request
int StopService();  // exit status; returns when the service has stopped
bool ServiceIsActive();

// Why the unit cannot run kelvane of this folder, or nullopt. systemd refuses a program path holding a
// quote or a backslash, and a line break would end the directive (and could add another): such folders
// are refused rather than written into a unit that never starts or says more than it should.
std::optional<std::string> ServiceFolderProblem(const std::string& appDir);
// One word of a unit's command line: bare when it holds only plain characters, else in double quotes with
// backslash and double quote escaped. "%" is doubled (specifiers), and "$" too in arguments (variables);
// a program's path is not expanded for variables, so there a "$" stays single.
std::string UnitCommandWord(const std::string& word, bool program = false);
// The unit file that runs `<appdir>/kelvane /D:<appdir> /S:Y` (the folder made absolute) and stops it with
// message 2026 through kelvanectl; nullopt when ServiceFolderProblem refuses the folder.
std::optional<std::string> ServiceUnitText(const std::string& appDir);

// $XDG_CONFIG_HOME/systemd/user/kelvane.service (~/.config when XDG_CONFIG_HOME is not set).
std::string ServiceUnitPath();
bool ServiceUnitInstalled();
// Whether the installed unit starts kelvane of this folder (another folder's unit is left alone).
bool ServiceUnitRunsFolder(const std::string& appDir);

struct ServiceUnitChange {
    std::string unitPath;
    std::optional<std::string> error; // set: the unit file could not be written or removed
    bool replacedOther = false;       // install: the unit ran another application folder until now
    bool wasInstalled = false;        // remove: there was a unit file
    int reloadStatus = 0;             // exit status of `systemctl --user daemon-reload`
};
// Writes the unit file for the folder (replacing any other), then reloads the user's systemd.
ServiceUnitChange InstallServiceUnit(const std::string& appDir);
// Stops and disables the service, removes the unit file, then reloads the user's systemd.
ServiceUnitChange RemoveServiceUnit();

} // namespace kelvane
