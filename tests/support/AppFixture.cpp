/*
 * Gives each test a freshly installed application folder inside its own temporary folder, made the
 * process's application folder, with its secrets loaded and the current user reset. The helpers
 * then build schedule items, write rows straight into tables, dump tables as CSV and count rows by
 * key. TearDown puts back the system's clock.
 */
#include "AppFixture.h"

#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "MORApolloHelpers.h"
#include "ScheduleRows.h"
#include "TableDump.h"
#include "users/UserRights.h"

#include <sstream>

namespace kelvane::test {

void AppFolderTest::SetUp() {
    m_app = m_dir.file("app");
    installAppFolder(m_app, m_dir.path());
    setAppDir(m_app);
    loadAppSecrets(m_app);
    // The current user is reset, so a login made by an earlier test does not carry over.
    CurrentUser() = TCurrentUser{};
}

void AppFolderTest::TearDown() {
    // A clock a test installed does not outlive it.
    setClock(nullptr);
}

TSchedRecord AppFolderTest::makeItem(std::int32_t recNo, const std::string& title, const std::string& author) {
    return test::makeItem(recNo, title, author);
}

void AppFolderTest::insertItem(const TSchedRecord& record) {
    insertScheduleRow(record);
}

void AppFolderTest::appendRow(const std::string& tablePath,
                              const std::vector<std::pair<std::string, std::string>>& values) {
    TMOR_Apollo handle(tablePath, 3);
    TableOpen(handle);
    for (const auto& [column, value] : values)
        handle.table().replaceString(column, value);
    TableClose(handle);
}

std::string AppFolderTest::dump(const std::string& tablePath) {
    std::ostringstream out;
    dumpTableCsv(tablePath, tablePassword(), out);
    return out.str();
}

std::size_t AppFolderTest::countRows(const std::string& tablePath, std::int64_t recNo, const char* keyColumn) {
    TMOR_Apollo handle(tablePath);
    TableOpen(handle);
    std::size_t n = 0;
    for (auto& t = handle.table(); !t.eof(); t.skip())
        n += t.getInteger(keyColumn) == recNo;
    TableClose(handle);
    return n;
}

} // namespace kelvane::test
