/*
 * Keeps a second instance from running per application folder and carries one-line messages to the
 * running one. acquire takes a non-blocking flock on instance.lock in the runtime folder. listen
 * refuses without that lock; it then removes any stale socket file and binds a non-blocking
 * listening socket. receive drains the waiting connections, drops peers of other users and splits
 * what the rest sent into lines. send is the client side, used from another process. The
 * destructor removes the socket file only when this object was listening.
 */
#include "InstanceChannel.h"

#include "RuntimeDir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelvane {

namespace {

bool fillAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    // sun_path needs room for the terminating zero, so a path as long as the array is refused
    // rather than cut short.
    if (path.size() >= sizeof(addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Reads what a client sent, waiting briefly: clients write one short line and hang up.
std::string readClient(int fd) {
    std::string data;
    char buf[512];
    // Reading is limited to 20 waits of 50 ms (about one second) and stops once 4096 bytes are in.
    // A slow or long-winded client therefore holds up the caller only briefly.
    for (int rounds = 0; rounds < 20 && data.size() < 4096; ++rounds) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            break;
        const ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n <= 0)
            break;
        data.append(buf, static_cast<std::size_t>(n));
        if (data.back() == '\n')
            break;
    }
    return data;
}

} // namespace

InstanceChannel::InstanceChannel(std::string appDir) : m_appDir(std::move(appDir)) {}

InstanceChannel::~InstanceChannel() {
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        ::unlink(socketPath(m_appDir).c_str());
    }
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

std::string InstanceChannel::socketPath(const std::string& appDir) {
    return runtimeDirFor(appDir) + "/socket";
}

bool InstanceChannel::acquire() {
    const std::string lock = runtimeDirFor(m_appDir) + "/instance.lock";
    m_lockFd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0)
        return false;
    // LOCK_NB makes a lock held elsewhere fail at once. The lock lasts while m_lockFd stays open.
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
        return false;
    }
    return true;
}

int InstanceChannel::listen() {
    const std::string path = socketPath(m_appDir);
    sockaddr_un addr{};
    if (m_lockFd < 0 || !fillAddress(path, addr))
        return -1;
    ::unlink(path.c_str()); // left by an instance that died; we hold the lock, so it is nobody's now
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listenFd < 0)
        return -1;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(m_listenFd, 16) != 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        return -1;
    }
    ::chmod(path.c_str(), 0600);
    return m_listenFd;
}

std::vector<std::string> InstanceChannel::receive() {
    std::vector<std::string> lines;
    if (m_listenFd < 0)
        return lines;
    for (;;) {
        // The listening socket is non-blocking, so accept4 fails as soon as no connection is
        // waiting, and that ends the loop.
        const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            break;
        ucred peer{};
        socklen_t length = sizeof(peer);
        // Only this user's own processes may steer the scheduler.
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
            ++m_refused;
            ::close(client);
            continue;
        }
        const std::string data = readClient(client);
        ::close(client);
        std::size_t start = 0;
        while (start < data.size()) {
            std::size_t end = data.find('\n', start);
            if (end == std::string::npos)
                end = data.size();
            // A trailing '\r' is removed and empty lines are dropped, so "refresh 1\r\n\n" gives
            // the single line "refresh 1".
            std::string line = data.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                lines.push_back(line);
            start = end + 1;
        }
    }
    return lines;
}

bool InstanceChannel::send(const std::string& appDir, const std::string& line, std::string* error) {
    sockaddr_un addr{};
    std::string path;
    try {
        // If the runtime folder cannot be found, the failure is reported through error rather than
        // thrown.
        path = runtimeDirFor(appDir, false) + "/socket"; // a sender creates no folder

    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
    if (!fillAddress(path, addr)) {
        if (error)
            *error = "socket path too long: " + path;
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A refused connect, with nobody listening, is reported as the program not running.
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        if (error)
            *error = "Kelvane is not running for " + appDir;
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    const std::string data = line + "\n";
    // A receiver that went away must not end the sender with SIGPIPE.
    const bool ok = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
    ::close(fd);
    if (!ok && error)
        *error = std::string("cannot send to Kelvane: ") + std::strerror(errno);
    return ok;
}

} // namespace kelvane
