#pragma once

#include <string>

namespace kelvane {

// Stopping a run from outside its controller. Each controller, while it carries out a run of an item,
// holds a lock on a file named after the item and its process in the runtime folder's "runs" folder; a
// request to stop puts a stop file beside each held one. The controller and MOR002 (in the same process)
// look for their own stop file. A controller that dies frees its lock at once, so a request never reaches
// a process that merely reuses its number; a stop file left behind by such a process is removed by the
// next controller of that number before it announces its run.

// Held by the controller for the whole of its run.
class ActiveRunHold {
public:
    ActiveRunHold() = default;
    ActiveRunHold(const std::string& appDir, int recNo); // throws when the runtime folder is unusable
    ~ActiveRunHold();
    ActiveRunHold(ActiveRunHold&& other) noexcept;
    ActiveRunHold& operator=(ActiveRunHold&& other) noexcept;
    bool held() const { return m_fd >= 0; }

private:
    void release();
    int m_fd = -1;
    std::string m_path;
};

// Whether a stop was requested for this process's run of the item.
bool RunStopRequested(const std::string& appDir, int recNo);
// Asks every run of the item in progress to stop; returns how many were asked (0: none is running, or none
// could be asked). `problem` receives why a run could not be asked (its stop file could not be made). Both
// throw when the runtime folder exists but is not this user's folder.
int RequestRunStop(const std::string& appDir, int recNo, std::string* problem = nullptr);
// How many runs of the item are in progress.
int ActiveRunCount(const std::string& appDir, int recNo);

} // namespace kelvane
