#pragma once

#include "AppFixture.h"
#include "CtlRunner.h"
#include "DateTime.h"

#include <string>
#include <vector>

namespace kelvane::test {

// kelvanectl in this process on the test's application folder. The passwords a test gives through the
// environment are taken away afterwards.
class KelvanectlTest : public AppFolderTest {
protected:
    using Result = CtlResult;

    void TearDown() override;

    // Without a login; as `user` (`--user ID`); as the Administrator.
    CtlResult ctl(std::vector<std::string> args);
    CtlResult ctl(const std::string& user, std::vector<std::string> args);
    CtlResult admin(std::vector<std::string> args);
    // `kelvanectl add` of an item file with that text.
    CtlResult add(const std::string& user, const std::string& itemFile);

    // The clock the test runs on, put back after each command (`list` puts the system's clock back when it ends).
    const Clock* m_clockAfterCommands = nullptr;
};

} // namespace kelvane::test
