/*
 * Runs kelvanectl inside the process on the fixture's application folder, with or without a
 * "--user" login, and puts the test's clock back after each command. TearDown removes the password
 * variables a test may set, then runs the base TearDown.
 */
#include "CtlFixture.h"

#include "users/UserRights.h"

#include <cstdlib>

namespace kelvane::test {

void KelvanectlTest::TearDown() {
    ::unsetenv("KELVANE_PASSWORD");
    ::unsetenv("KELVANE_NEW_PASSWORD");
    AppFolderTest::TearDown();
}

CtlResult KelvanectlTest::ctl(std::vector<std::string> args) {
    CtlResult result = runKelvanectl(m_app, std::move(args));
    // Set again after every command, because a command can replace the clock.
    if (m_clockAfterCommands)
        setClock(m_clockAfterCommands);
    return result;
}

CtlResult KelvanectlTest::ctl(const std::string& user, std::vector<std::string> args) {
    // "--user ID" comes before the command's own arguments.
    args.insert(args.begin(), {"--user", user});
    return ctl(std::move(args));
}

CtlResult KelvanectlTest::admin(std::vector<std::string> args) {
    return ctl(kAdministrator, std::move(args));
}

CtlResult KelvanectlTest::add(const std::string& user, const std::string& itemFile) {
    // The item text is written to item.ini in the test's folder, overwriting the one of any
    // earlier add.
    writeText(m_dir.file("item.ini"), itemFile);
    return ctl(user, {"add", m_dir.file("item.ini")});
}

} // namespace kelvane::test
