/*
 * Describes the dbf tables delivered with an application. Each TableLayout pairs a file name with
 * its columns as FieldSpec values and the rows to seed it with. Small builders make one column
 * spec per type. C is character, N numeric without decimals, L logical of width 1, M memo of width
 * 10, and DT a date-time kept as a numeric column with widths::DateTime and DateTimeDecimals.
 * Widths come from the widths namespace, so a kind of column (record number, title, path) has one
 * width in every table. buildLayouts runs once, on the first call of deliveredTables, and
 * findDeliveredTable searches its result.
 */
#include "TableLayouts.h"

namespace kelvane {

namespace {

using dbf::FieldSpec;
using namespace widths;

FieldSpec C(const char* name, int width) { return {name, 'C', width, 0}; }
FieldSpec N(const char* name, int width) { return {name, 'N', width, 0}; }
FieldSpec L(const char* name) { return {name, 'L', 1, 0}; }
FieldSpec M(const char* name) { return {name, 'M', 10, 0}; }
// Date-times are stored as numbers, so every DT column is numeric with the same width and decimal
// places.
FieldSpec DT(const char* name) { return {name, 'N', DateTime, DateTimeDecimals}; }

// Numeric counters use widths::RecNo. Dates and times are DT. Paths, command, parameters and
// working folder use widths::Path.
std::vector<FieldSpec> scheduleTable() {
    return {
        N("REC_NO", RecNo),      N("REV_NO", RecNo),      N("REC_STAT", RecNo),    N("RUN_STAT", RecNo),
        C("TST_RUN", 1),         C("TST_STAT", 1),        C("TITLE", Title),       C("COMMAND", Path),
        C("PARMS", Path),        C("WRK_DIR", Path),      M("DESC"),               DT("FILE_CRDT"),
        DT("FILE_WRDT"),         N("FILE_SIZE", 20),      C("FILE_VER", 40),       N("TYP_SC", 4),
        N("TTL_EXECS", RecNo),   N("TTL_MISSED", RecNo),  N("TTL_GOOD", RecNo),    N("TTL_ERRS", RecNo),
        DT("SC_BG_DT"),          DT("SC_END_DT"),         DT("LST_RUN_DT"),        L("RUN_ONCE"),
        L("LOG_OK"),             L("LOG_BAD"),            L("LOG_MSF"),            L("LOG_MSW"),
        L("KVSYSPARMS"),         L("EXCLDTLIST"),         L("INCLDTLIST"),         L("PREC_EXIST"),
        L("FEXIST_AND"),         L("FEXIST_OR"),          L("FEXISTNAND"),         L("FEXISTNOR"),
        L("DEL_AND_F"),          L("DEL_OR_F"),           N("TTLPRERUN", RecNo),   N("MAX_PRUNS", RecNo),
        L("WINEXIST"),           N("MAX_LOG", RecNo),     C("AUTHOR", UserId),     C("ADMIN_UPDT", 1),
        DT("AUTH_DT"),           N("TYP_JOB", 4),         C("O_DAY_EXCL", 10),     DT("O_DT_DT"),
        N("O_WK_DAY", 2),        DT("O_WK_TM"),           N("O_MT_DAY", 2),        DT("O_MT_TM"),
        DT("O_DAY_TM"),          N("O_YR_MT", 2),         N("O_YR_DAY", 2),        DT("O_YR_TM"),
        N("TI_QTY", 4),          N("TI_UNIT", 2),         DT("TI_TIME"),           C("TR_EXCLUE1", 1),
        C("TR_EXCLUE2", 1),      C("TR_EXCLUE3", 1),      C("TR_EXCLUE4", 1),      DT("TR_EXCLU1F"),
        DT("TR_EXCLU2F"),        DT("TR_EXCLU3F"),        DT("TR_EXCLU4F"),        DT("TR_EXCLU1T"),
        DT("TR_EXCLU2T"),        DT("TR_EXCLU3T"),        DT("TR_EXCLU4T"),        L("CONFIRM"),
        C("WAV_FILE", Path),     C("WAV_PLAY", 1),        C("DOCUMENT", Path),     L("ACTIVE"),
        DT("LSTFRST_TM"),        DT("BUSDAY_DT"),         C("SHOWOPTS", 5),        N("MAXRUNTIME", 11),
        L("INFINIWAIT"),         L("INFINSTART"),         N("RESTARTS", RecNo),    N("DELAYSECS", RecNo),
        L("RUNSTOP_ON"),         DT("RUNSTOP_DT"),        L("TRACK_ITEM"),         L("MULT_INST"),
        L("GDS_USED"),           N("GDSMINUTES", 6),      C("MN_W_MEGS", 20),      C("DRIVE1", Path),
        C("MN_MG_DR1", 20),      L("RSTART_EX"),          L("SIMPLER_EX"),         L("STATUSFILE"),
    };
}

// One builder serves both PCOperation.dbf and SchedOperation.dbf. On and off times are kept both
// as text and as DT numbers.
std::vector<FieldSpec> operationRecords() {
    return {C("ON_DT_TXT", 30), C("OFF_DT_TXT", 30), C("ELAPSED_TM", 40), C("ACCT", Title),
            C("DOMAIN", Title), DT("ON_DT"),         DT("OFF_DT")};
}

// The free-space values found during a run are stored as text columns, not numbers.
std::vector<FieldSpec> runLogs1() {
    return {N("REC_NO", RecNo),    C("TITLE", Title),       C("COMMAND", Path),     C("PARMS", Path),
            C("WRK_DIR", Path),    DT("RN_DATETM"),         L("CMD_FOUND"),         L("WD_FOUND"),
            L("TEST"),             C("F_AND_ME", 4),        C("F_ANDMENT", Path),   C("F_OR_MEN", 4),
            DT("FILE_CRDT"),       DT("FILE_WRDT"),         N("FILE_SIZE", 20),     C("FILE_VER", 20),
            C("MN_W_MEGS", 20),    C("W_BYT_FND", 30),      C("W_MG_FND", 30),      C("W_KB_FND", 30),
            C("W_DSK_PF", 4),      C("DRIVE1", Path),       C("DR1_BYTFND", 30),    C("MN_MG_DR1", 20),
            C("DR1_MG_FND", 30),   C("DR1_KB_FND", 30),     C("DR1_DSK_PF", 4),     C("ACCOUNT", Title),
            C("COMPUTER", Title)};
}

// One builder serves both ReqFilesExistAnd.dbf and ReqFilesExistOR.dbf.
std::vector<FieldSpec> requiredFiles() { return {N("REC_NO", RecNo), C("FILE_PATH", Path)}; }

// The key and date column names are parameters. One builder thus serves per-item lists (keyed by
// REC_NO) and library lists (keyed by LIST_ID), for both excluded and included dates.
std::vector<FieldSpec> dateList(const char* dateColumn, const char* key) {
    return {N(key, RecNo), DT(dateColumn), C("DT_DESC", Title)};
}

// One builder serves both LibInfo tables of the date libraries.
std::vector<FieldSpec> libraryInfo() { return {N("LIST_ID", RecNo), C("TITLE", Title), M("DESC")}; }

std::vector<TableLayout::Value> administrator() {
    // This is the single seed row of UserIds.dbf. Its rights names repeat the L columns declared
    // for that table, so a new rights column must be added in both places to be set.
    std::vector<TableLayout::Value> row = {{"USER_NAME", "Administrator"}, {"PWD", ""}};
    for (const char* right : {"LVL_AI_A", "LVL_AI_D", "LVL_AI_T", "LVL_AI_VS", "LVL_AI_VD", "LVL_AI_VL", "LVL_AI_ED",
                              "LVL_OU_D", "LVL_OU_T", "LVL_OU_VS", "LVL_OU_VD", "LVL_OU_VL", "LVL_OU_ED"})
        row.push_back({right, "T"});
    return row;
}

std::vector<TableLayout> buildLayouts() {
    // Each entry gives the file, its columns and its seed rows. Empty braces mean the table starts
    // with no rows.
    std::vector<TableLayout> t;
    t.push_back({"ScheduleTable.dbf", scheduleTable(), {}});
    // Seed values are given as text. Each counter table starts with one row holding 0.
    t.push_back({"NextRecNum.dbf", {N("REC_NO", RecNo)}, {{{"REC_NO", "0"}}}});
    t.push_back({"UserIds.dbf",
                 {C("USER_NAME", UserId), C("PWD", PasswordHash), L("LVL_AI_A"), L("LVL_AI_D"), L("LVL_AI_T"),
                  L("LVL_AI_VS"), L("LVL_AI_VD"), L("LVL_AI_VL"), L("LVL_AI_ED"), L("LVL_OU_D"), L("LVL_OU_T"),
                  L("LVL_OU_VS"), L("LVL_OU_VD"), L("LVL_OU_VL"), L("LVL_OU_ED")},
                 {administrator()}});
    t.push_back({"PCOperation.dbf", operationRecords(), {}});
    t.push_back({"SchedOperation.dbf", operationRecords(), {}});
    t.push_back({"RunLogs1.dbf", runLogs1(), {}});
    t.push_back({"ReqFilesExistAnd.dbf", requiredFiles(), {}});
    t.push_back({"ReqFilesExistOR.dbf", requiredFiles(), {}});
    t.push_back({"FilesToMonitor.dbf",
                 {N("REC_NO", RecNo), C("FILE_PATH", Path), C("FILE_TYPE", 1), DT("MODIFY_DT"), DT("CREATE_DT"),
                  N("FILE_SIZE", 20)},
                 {}});
    t.push_back({"FilesToPrint.dbf", {N("REC_NO", RecNo), C("FILE_PATH", Path), C("FILE_TYPE", 1), N("COPIES", 5)}, {}});
    t.push_back({"AppsToClose.dbf",
                 {N("REC_NO", RecNo), N("APP_NO", 2), N("FORCE_LEVL", 2), C("TITLE", Path), C("CASE_TITLE", 3),
                  C("STR_TITLE", 7), C("TASK_NAME", Path), C("CASE_TASK", 3), C("STR_TASK", 7), C("APP_FILE", Path),
                  C("CASE_APP", 3), C("STR_APP", 7)},
                 {}});
    t.push_back({"DatesToExcludeForRecNo.dbf", dateList("EXCLUDE_DT", "REC_NO"), {}});
    t.push_back({"DatesToExcludeLib.dbf", dateList("EXCLUDE_DT", "LIST_ID"), {}});
    t.push_back({"DatesToExcludeLibInfo.dbf", libraryInfo(), {}});
    // The same one-row counter seed as NextRecNum.dbf, keyed by LIST_ID.
    t.push_back({"DatesToExcludeNextID.dbf", {N("LIST_ID", RecNo)}, {{{"LIST_ID", "0"}}}});
    t.push_back({"DatesToIncludeForRecNo.dbf", dateList("INCLUDE_DT", "REC_NO"), {}});
    t.push_back({"DatesToIncludeLib.dbf", dateList("INCLUDE_DT", "LIST_ID"), {}});
    t.push_back({"DatesToIncludeLibInfo.dbf", libraryInfo(), {}});
    t.push_back({"DatesToIncludeNextID.dbf", {N("LIST_ID", RecNo)}, {{{"LIST_ID", "0"}}}});
    t.push_back({"SimplePrgmRunList.dbf",
                 {N("REC_NO", RecNo), C("FILE_PATH", Path), C("TITLE", Title), C("WRK_DIR", Path), C("PARMS", Path)},
                 {}});
    t.push_back({"MORParmDT.dbf",
                 {N("REC_NO", RecNo), N("DTFMT_VAL", 4), N("TMFMT_VAL", 4), N("DIL_VAL", 4), L("CHKBX_DT"),
                  L("CHKBX_TM"), L("CHKBX_DIL"), C("DT_FORMAT", 60), C("MOR_PARM", 80)},
                 {}});
    // The e-mail libraries are only required to exist; no mail is ever sent, and no secret is stored.
    t.push_back({"EmailAddressesLib.dbf",
                 {N("ADDR_ID", RecNo), C("NAME", Title), C("EMAIL", Path), C("GROUP_NAME", Title)},
                 {}});
    t.push_back({"SenderOfEmailInfoLib.dbf",
                 {N("SENDER_ID", RecNo), C("NAME", Title), C("EMAIL", Path), C("REPLY_TO", Path)},
                 {}});
    t.push_back({"MailSrvrConnInfoLib.dbf",
                 {N("SRVR_ID", RecNo), C("TITLE", Title), C("HOST", Path), N("PORT", 6), C("USER_NAME", Title),
                  L("USE_TLS")},
                 {}});
    t.push_back({"FilesToMonitorAction.dbf",
                 {N("REC_NO", RecNo), C("FILE_PATH", Path), C("ACTION", 40), C("PARMS", Path)},
                 {}});
    // Settings rows are keyed by SECTION and ITEM, with the value in STRVAL.
    t.push_back({"AppSettings.dbf", {C("SECTION", 60), C("ITEM", 60), C("STRVAL", Path)}, {}});
    return t;
}

} // namespace

const std::vector<TableLayout>& deliveredTables() {
    // A function-local static is built once, on first use, with initialisation that is thread-safe
    // since C++11. The returned reference stays valid for the rest of the program.
    static const std::vector<TableLayout> layouts = buildLayouts();
    return layouts;
}

const TableLayout* findDeliveredTable(const std::string& file) {
    // The comparison is exact and case-sensitive. The returned pointer points into the static
    // vector, so it stays valid; nullptr means the file is not a delivered table.
    for (const auto& layout : deliveredTables())
        if (layout.file == file)
            return &layout;
    return nullptr;
}

} // namespace kelvane
