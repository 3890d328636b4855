// Installing an application folder: every delivered table, folder and file, readable by an outside
// FoxPro reader, and a second installation that replaces nothing.
#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "IniFile.h"
#include "MORApolloHelpers.h"
#include "TableDump.h"
#include "TableLayouts.h"
#include "TestSupport.h"
#include "dbf/TableCipher.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

using namespace kelvane;
namespace fs = std::filesystem;

namespace {

// Dumps a table as CSV with the password the application currently uses, so tests can compare
// whole texts: the first line names the columns and each visible row follows on its own line.
std::string dump(const std::string& path) {
    std::ostringstream out;
    dumpTableCsv(path, tablePassword(), out);
    return out.str();
}

} // namespace

// setAppDir has to follow the installation, because databaseFile, AppSettingsPath and the other
// path helpers used below resolve against the folder it sets.
TEST(AppFolder, InstallsEveryTableFolderAndFile) {
    test::TempDir dir;
    const std::string app = dir.file("app");
    InstallReport report = installAppFolder(app, dir.path());
    // The streamed message is evaluated only when the assertion fails, so front() is reached only
    // when problems holds at least one entry.
    ASSERT_TRUE(report.problems.empty()) << report.problems.front();
    setAppDir(app);

    for (const auto& file : startupDatabaseFiles())
        EXPECT_TRUE(fs::is_regular_file(databaseFile(file))) << file;
    EXPECT_TRUE(fs::is_regular_file(AppSettingsPath()));
    for (const auto& folder : installedFolders())
        EXPECT_TRUE(fs::is_directory(appPath(folder))) << folder;
    // Masking with perms::all drops the set-id and sticky bits, so the folder must be exactly mode
    // 0700 and config.ini exactly 0600.
    EXPECT_EQ(fs::status(app).permissions() & fs::perms::all, fs::perms::owner_all) << "private to the user";
    EXPECT_EQ(fs::status(ConfigIniPath()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write) << "it holds the table password";

    const std::string config = test::readText(ConfigIniPath());
    // The search includes CR LF after the section header, so a file written with bare LF endings
    // fails here.
    EXPECT_NE(config.find("[MAIN SCREEN SORT]\r\n"), std::string::npos) << "text files end lines with CR LF";
    EXPECT_TRUE(fs::is_regular_file(InitialIniPath()));
    const std::string help = test::readText(HelpFilePath());
    // Each help topic must be present as an id attribute, matched as the literal text id="topic".
    for (const char* topic :
         {"Basic_Information_Tab", "Scheduled_Times_Tab", "Pre_Existing_Conditions", "Logs_Tab", "Sound_File_Tab",
          "Misc_Options_Tab", "Before_Startup_Tab", "After_Completion_Tab", "Process_Control_Tab",
          "Scheduled_Command_Properties", "The_Time_Range_Exclusions_Window", "Restart_Settings",
          "Files_That_Must_Exist", "Minimum_Hard_Disk_Space", "Dates_To_Exclude_List_Builder",
          "Custom_List_Of_Dates_And_Times_Builder", "Saving_Dates_To_Exclude_Into_The_Library",
          "Saving_Dates_To_Include_Into_The_Library", "User_Id_Maintenance_Window", "Logging_Into_Kelvane",
          "How_To_Lock_The_Application", "Exporting_The_Log_Report", "Kelvane_Operation_Information",
          "Log_Records_Of_Scheduled_Runs", "Optional_Settings_For_Kelvane", "Sorting_The_Main_Window",
          "System_Parameters_For_Scheduled_Item"})
        EXPECT_NE(help.find(std::string("id=\"") + topic + "\""), std::string::npos) << topic;

    // Tables are encrypted at rest and hold their shipped rows.
    EXPECT_TRUE(dbf::isEncrypted(test::readText(ScheduleTablePath())));
    // The user table ships with one row: Administrator, an empty PWD and T in every one of the
    // thirteen level columns.
    EXPECT_EQ(dump(UserIdsPath()),
              "USER_NAME,PWD,LVL_AI_A,LVL_AI_D,LVL_AI_T,LVL_AI_VS,LVL_AI_VD,LVL_AI_VL,LVL_AI_ED,LVL_OU_D,LVL_OU_T,"
              "LVL_OU_VS,LVL_OU_VD,LVL_OU_VL,LVL_OU_ED\nAdministrator,,T,T,T,T,T,T,T,T,T,T,T,T,T\n");
    EXPECT_EQ(dump(NextRecNumPath()), "REC_NO\n0\n");
    EXPECT_EQ(dump(DatesToExcludeNextIDPath()), "LIST_ID\n0\n");
    EXPECT_EQ(dump(DatesToIncludeNextIDPath()), "LIST_ID\n0\n");
    // An empty table dumps only its header line, so the first newline is also the last character:
    // its index plus one equals the length of the text.
    EXPECT_EQ(dump(ScheduleTablePath()).find('\n') + 1, dump(ScheduleTablePath()).size()) << "no items yet";
}

TEST(AppFolder, ScheduleTableHoldsEveryColumnOfTheScheduleRecord) {
    const char* columns[] = {
        "REC_NO", "REV_NO", "REC_STAT", "RUN_STAT", "TST_RUN", "TST_STAT", "TITLE", "COMMAND", "PARMS", "WRK_DIR",
        "DESC", "FILE_CRDT", "FILE_WRDT", "FILE_SIZE", "FILE_VER", "TYP_SC", "TTL_EXECS", "TTL_MISSED", "TTL_GOOD",
        "TTL_ERRS", "SC_BG_DT", "SC_END_DT", "LST_RUN_DT", "RUN_ONCE", "LOG_OK", "LOG_BAD", "LOG_MSF", "LOG_MSW",
        "KVSYSPARMS", "EXCLDTLIST", "INCLDTLIST", "PREC_EXIST", "FEXIST_AND", "FEXIST_OR", "FEXISTNAND", "FEXISTNOR",
        "DEL_AND_F", "DEL_OR_F", "TTLPRERUN", "MAX_PRUNS", "WINEXIST", "MAX_LOG", "AUTHOR", "ADMIN_UPDT", "AUTH_DT",
        "TYP_JOB", "O_DAY_EXCL", "O_DT_DT", "O_WK_DAY", "O_WK_TM", "O_MT_DAY", "O_MT_TM", "O_DAY_TM", "O_YR_MT",
        "O_YR_DAY", "O_YR_TM", "TI_QTY", "TI_UNIT", "TI_TIME", "TR_EXCLUE1", "TR_EXCLUE2", "TR_EXCLUE3",
        "TR_EXCLUE4", "TR_EXCLU1F", "TR_EXCLU2F", "TR_EXCLU3F", "TR_EXCLU4F", "TR_EXCLU1T", "TR_EXCLU2T",
        "TR_EXCLU3T", "TR_EXCLU4T", "CONFIRM", "WAV_FILE", "WAV_PLAY", "DOCUMENT", "ACTIVE", "LSTFRST_TM",
        "BUSDAY_DT", "SHOWOPTS", "MAXRUNTIME", "INFINIWAIT", "INFINSTART", "RESTARTS", "DELAYSECS", "RUNSTOP_ON",
        "RUNSTOP_DT", "TRACK_ITEM", "MULT_INST", "GDS_USED", "GDSMINUTES", "MN_W_MEGS", "DRIVE1", "MN_MG_DR1",
        "RSTART_EX", "SIMPLER_EX", "STATUSFILE"};
    // findDeliveredTable looks the layout up by file name; the ASSERT stops the test before a null
    // layout is used.
    const TableLayout* layout = findDeliveredTable("ScheduleTable.dbf");
    ASSERT_TRUE(layout);
    // The count is asserted before the loop, so indexing fields by the positions of columns cannot
    // run past either array; the loop then checks the order as well as the names.
    ASSERT_EQ(layout->fields.size(), std::size(columns));
    for (std::size_t i = 0; i < std::size(columns); ++i)
        EXPECT_EQ(layout->fields[i].name, columns[i]);
}

TEST(AppFolder, ASecondInstallationReplacesNoData) {
    test::TempDir dir;
    const std::string app = dir.file("app");
    installAppFolder(app, dir.path());
    setAppDir(app);
    {
        // Sets REC_NO to 41 through the handle, so the reinstall below can be seen to keep the
        // counter rather than reset it to 0.
        TMOR_Apollo h(NextRecNumPath());
        TableOpen(h);
        h.table().replaceInteger("REC_NO", 41);
        TableClose(h);
    }
    // The config gets a comment line the installer would not write, which shows below whether the
    // file is replaced or merged.
    test::writeText(ConfigIniPath(), "[DATABASE]\r\nTABLE PASSWORD=Qm4#vLe\r\n; mine\r\n");
    // One table and one folder are removed, so the second installation has exactly two things to
    // restore.
    fs::remove(FilesToPrintPath());
    fs::remove_all(ReportsDir());
    const std::string scheduleBefore = test::readText(ScheduleTablePath());

    InstallReport again = installAppFolder(app, dir.path());
    EXPECT_TRUE(again.problems.empty());
    // created lists only what was missing, in this order, with folders marked by a trailing slash;
    // files that were still present are left as they are.
    EXPECT_EQ(again.created, (std::vector<std::string>{"Reports/", "Database/FilesToPrint.dbf"}));
    EXPECT_EQ(dump(NextRecNumPath()), "REC_NO\n41\n");
    // The config must come back byte for byte, comment line included.
    EXPECT_EQ(test::readText(ConfigIniPath()), "[DATABASE]\r\nTABLE PASSWORD=Qm4#vLe\r\n; mine\r\n");
    EXPECT_EQ(test::readText(ScheduleTablePath()), scheduleBefore);
}

TEST(AppFolder, NewTablesUseTheFoldersOwnTablePassword) {
    test::TempDir dir;
    const std::string app = dir.file("app");
    fs::create_directories(app);
    // A config.ini written before the installation supplies the table password; the installer uses
    // it instead of the default for every table it creates.
    test::writeText(app + "/config.ini", "[DATABASE]\r\nTABLE PASSWORD=another one\r\n");
    installAppFolder(app, dir.path());
    std::ostringstream out;
    // The default password no longer opens the new table; only the folder's own password gives the
    // expected dump.
    EXPECT_THROW(dumpTableCsv(app + "/Database/NextRecNum.dbf", "Qm4#vLe", out), dbf::EngineError);
    dumpTableCsv(app + "/Database/NextRecNum.dbf", "another one", out);
    EXPECT_EQ(out.str(), "REC_NO\n0\n");
    loadAppSecrets(dir.path()); // back to the default for the other tests
}

TEST(AppFolder, PlainTablesOpenInAnOutsideFoxProReader) {
    test::TempDir dir;
    const std::string app = dir.file("app");
    installAppFolder(app, dir.path());
    setAppDir(app);
    // Every delivered table, made plain.
    for (const auto& layout : deliveredTables()) {
        TMOR_Apollo h(databaseFile(layout.file));
        // With KeepDecrypted set, the open and close below leave the table on disk unencrypted, so
        // the outside reader can parse it; the script must exit with status 0.
        h.KeepDecrypted = true;
        TableOpen(h);
        TableClose(h);
        EXPECT_EQ(test::runToolScript("dbfread_check.py " + databaseFile(layout.file) + " > /dev/null"), 0)
            << layout.file;
    }

    // Every kind of value, checked against the values written, not against what we read back.
    const std::string path = dir.file("values.dbf");
    // WHEN has 10 decimals, like the date-time columns, and DESC is a memo, so the outside reader
    // also has to follow memo pointers.
    dbf::Table::create(path, {{"REC_NO", 'N', 10, 0}, {"TITLE", 'C', 40, 0}, {"WHEN", 'N', 20, 10},
                              {"ACTIVE", 'L', 1, 0}, {"DESC", 'M', 10, 0}});
    struct Row {
        int recNo;
        std::string title;
        double when;
        bool active;
        std::string desc;
    };
    // The rows cover non-ASCII text, embedded quotes, a memo with CR LF, a negative number, the
    // largest date value, an empty memo and a 300-character memo.
    const std::vector<Row> rows = {{1, "Backup", 36703.75, true, "line one\r\nline two"},
                                   {123456789, "Grüße, \"quoted\"", 46368.0000115741, false, ""},
                                   {-7, "", 2958465.0, true, std::string(300, 'x')}};
    dbf::Table t(path);
    t.open();
    for (const auto& r : rows) {
        t.appendBlank();
        t.replaceInteger("REC_NO", r.recNo);
        t.replaceString("TITLE", r.title);
        t.replaceDouble("WHEN", r.when);
        t.replaceLogical("ACTIVE", r.active);
        t.replaceString("DESC", r.desc);
    }
    // A fourth row is added and marked deleted; it is left out of the JSON, so the reader passes
    // only if it skips deleted rows.
    t.appendBlank();
    t.replaceInteger("REC_NO", 99);
    t.markDeleted(); // an outside reader must not see it either
    t.close();
    std::string json = "[";
    for (const auto& r : rows) {
        char when[64];
        // %.10f matches the ten decimals of WHEN, so 36703.75 is written to the JSON as
        // 36703.7500000000.
        std::snprintf(when, sizeof(when), "%.10f", r.when);
        // json.size() is 1 while only the opening bracket is present, so a comma goes before every
        // object except the first.
        json += std::string(json.size() > 1 ? "," : "") + "{\"REC_NO\":" + std::to_string(r.recNo) +
                ",\"TITLE\":" + test::jsonString(r.title) + ",\"WHEN\":" + when +
                ",\"ACTIVE\":" + (r.active ? "true" : "false") + ",\"DESC\":" + test::jsonString(r.desc) + "}";
    }
    test::writeText(dir.file("values.json"), json + "]");
    EXPECT_EQ(test::runToolScript("dbfread_check.py " + path + " " + dir.file("values.json")), 0);
}
