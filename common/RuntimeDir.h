#pragma once

#include <string>

namespace kelvane {

// The private runtime folder of one application folder: $XDG_RUNTIME_DIR/kelvane-<hash of AppDir> (without a
// private $XDG_RUNTIME_DIR, ~/.cache/kelvane/run/kelvane-<hash>, which no other user can make first), mode
// 0700 and owned by the user, or an error. It holds the single-instance lock, the message socket and the
// window title registry. Without `create` the folder is only named (and checked when it exists), so that a
// program that only asks leaves nothing behind.
std::string runtimeDirFor(const std::string& appDir, bool create = true);

// Window titles by which programs find each other ("Kelvane", "MOR CONTROLLER ID: 12"). A process owns a
// title by holding a lock on a file named after it; a title "exists" while its lock is held, and a process
// that dies frees it at once.
class TitleHold {
public:
    TitleHold() = default;
    TitleHold(const std::string& appDir, const std::string& title); // takes the title; held() tells if it did
    ~TitleHold();
    TitleHold(TitleHold&& other) noexcept;
    TitleHold& operator=(TitleHold&& other) noexcept;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
bool titleExists(const std::string& appDir, const std::string& title);

} // namespace kelvane
