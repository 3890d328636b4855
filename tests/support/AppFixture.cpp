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
    CurrentUser() = TCurrentUser{};
}

void AppFolderTest::TearDown() {
    setClock(nullptr);
}

TSchedRecord AppFolderTest::makeItem(std::int32_t recNo, const std::string& title, const std::string& author) {
    TSchedRecord r;
    r.REC_NO = recNo;
    r.REV_NO = 1;
    r.TITLE = title;
    r.COMMAND = "/bin/true";
    r.WRK_DIR = "/tmp";
    r.TYP_SC = 1;
    r.SC_BG_DT = EncodeDateTime({2026, 1, 1, 9, 0, 0, 0});
    r.SC_END_DT = EncodeDate(9999, 12, 1);
    r.O_DAY_TM = EncodeTime(9, 0);
    r.MAX_LOG = 100;
    r.ACTIVE = true;
    r.AUTHOR = author;
    r.TST_RUN = r.TST_STAT = "Y";
    r.TR_EXCLUE1 = r.TR_EXCLUE2 = r.TR_EXCLUE3 = r.TR_EXCLUE4 = "N";
    r.SHOWOPTS = "0";
    r.WAV_PLAY = "b";
    r.TRACK_ITEM = r.MULT_INST = r.GDS_USED = true;
    r.GDSMINUTES = 5;
    return r;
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
