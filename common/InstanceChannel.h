#pragma once

#include <string>
#include <vector>

namespace kelvane {

// The single-instance guard and the private messages of a running kelvane, per application folder: a lock
// file and a Unix socket in the folder's runtime folder. A message is one line: a decimal message number
// (2024 to 2029), "mor-kelvane", or a command such as "refresh 108 12".
class InstanceChannel {
public:
    explicit InstanceChannel(std::string appDir);
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // Takes the single-instance lock; false when another kelvane of this application folder holds it.
    bool acquire();
    // Starts listening; returns the socket's descriptor for the event loop to watch, -1 on failure.
    int listen();
    // Accepts the waiting connections and returns the lines sent by processes of this user; a process of
    // another user is hung up on unread.
    std::vector<std::string> receive();
    int refusedPeers() const { return m_refused; }

    // Sends one line to the running kelvane of `appDir`; false with `error` set when none listens.
    static bool send(const std::string& appDir, const std::string& line, std::string* error = nullptr);
    static std::string socketPath(const std::string& appDir);

private:
    std::string m_appDir;
    int m_lockFd = -1;
    int m_listenFd = -1;
    int m_refused = 0;
};

} // namespace kelvane
