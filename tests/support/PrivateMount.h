#pragma once

#include <cstddef>
#include <string>

namespace kelvane::test {

// A tmpfs of a few kilobytes mounted over a folder in a mount namespace private to this test process (and
// the processes it starts), so that a test can fill a disk or own a shared path without touching the
// machine's. The folder keeps what it held (`keepContent`) or starts empty; the mount goes with the object.
// ok() is false where the test may not mount (no root, no namespaces): the test then skips with why().
class PrivateTmpfs {
public:
    PrivateTmpfs(std::string folder, std::size_t kilobytes, bool keepContent = true);
    ~PrivateTmpfs();
    PrivateTmpfs(const PrivateTmpfs&) = delete;
    PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;

    bool ok() const { return m_mounted; }
    const std::string& why() const { return m_problem; }
    // Takes every free byte with a filler file; release() removes it again.
    void fill();
    void release();

private:
    std::string m_folder, m_problem;
    bool m_mounted = false;
};

} // namespace kelvane::test
