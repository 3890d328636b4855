#pragma once

#include "TestSupport.h"
#include "store/SchedRecord.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::test {

// A freshly installed application folder, made the process's AppDir for the test.
class AppFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // test::makeItem, and the row written straight into ScheduleTable.
    TSchedRecord makeItem(std::int32_t recNo, const std::string& title, const std::string& author = "Administrator");
    void insertItem(const TSchedRecord& record);
    // Appends one row to a table; values by column, as the engine's replaceString takes them.
    void appendRow(const std::string& tablePath, const std::vector<std::pair<std::string, std::string>>& values);
    // Visible rows of a table as CSV, as `kelvanectl dump` prints them.
    std::string dump(const std::string& tablePath);
    std::size_t countRows(const std::string& tablePath, std::int64_t recNo, const char* keyColumn = "REC_NO");

    TempDir m_dir;
    std::string m_app;
};

} // namespace kelvane::test
