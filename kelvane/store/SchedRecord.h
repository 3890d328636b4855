#pragma once

#include "DateTime.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kelvane {

namespace dbf {
class Table;
}

// The in-memory copy of one ScheduleTable row. A value: copying it copies everything.
struct TSchedRecord {
    std::uint8_t Changed = 0; // used by the editor
    std::int32_t REC_NO = 0, REV_NO = 0, REC_STAT = 0, RUN_STAT = 0;
    std::string TST_RUN, TST_STAT, TITLE, COMMAND, PARMS, WRK_DIR, DESC;
    double FILE_CRDT = 0, FILE_WRDT = 0, FILE_SIZE = 0;
    std::string FILE_VER;
    std::int32_t TYP_SC = 0, TTL_EXECS = 0, TTL_MISSED = 0, TTL_GOOD = 0, TTL_ERRS = 0;
    double SC_BG_DT = 0, SC_END_DT = 0, LST_RUN_DT = 0;
    bool RUN_ONCE = false, LOG_OK = false, LOG_BAD = false, LOG_MSF = false, LOG_MSW = false, PREC_EXIST = false,
         FEXIST_AND = false, FEXIST_OR = false, KVSYSPARMS = false, EXCLDTLIST = false, INCLDTLIST = false,
         FEXISTNAND = false, FEXISTNOR = false, DEL_AND_F = false, DEL_OR_F = false;
    std::string MN_W_MEGS, DRIVE1, MN_MG_DR1;
    std::int32_t TTLPRERUN = 0, MAX_PRUNS = 0;
    bool WINEXIST = false;
    std::int32_t MAX_LOG = 0;
    double O_DT_DT = 0;
    std::int32_t O_WK_DAY = 0;
    double O_WK_TM = 0;
    std::int32_t O_MT_DAY = 0;
    double O_MT_TM = 0, O_DAY_TM = 0;
    std::string O_DAY_EXCL;
    std::int32_t O_YR_MT = 0, O_YR_DAY = 0;
    double O_YR_TM = 0;
    std::int32_t TI_QTY = 0, TI_UNIT = 0;
    double TI_TIME = 0;
    std::string TR_EXCLUE1;
    double TR_EXCLU1F = 0, TR_EXCLU1T = 0;
    std::string TR_EXCLUE2;
    double TR_EXCLU2F = 0, TR_EXCLU2T = 0;
    std::string TR_EXCLUE3;
    double TR_EXCLU3F = 0, TR_EXCLU3T = 0;
    std::string TR_EXCLUE4;
    double TR_EXCLU4F = 0, TR_EXCLU4T = 0;
    bool CONFIRM = false;
    std::string WAV_FILE, WAV_PLAY;
    bool ACTIVE = false;
    std::string DOCUMENT;
    double LSTFRST_TM = 0, BUSDAY_DT = 0;
    std::string AUTHOR;
    double AUTH_DT = 0;
    std::string ADMIN_UPDT;
    std::int32_t TYP_JOB = 0;
    std::string SHOWOPTS;
    std::int32_t MAXRUNTIME = 0;
    bool INFINIWAIT = false, INFINSTART = false;
    std::int32_t RESTARTS = 0, DELAYSECS = 0;
    bool RUNSTOP_ON = false;
    double RUNSTOP_DT = 0;
    bool TRACK_ITEM = false, MULT_INST = false, GDS_USED = false;
    std::int16_t GDSMINUTES = 0;
    bool RSTART_EX = false, SIMPLER_EX = false;

    bool operator==(const TSchedRecord&) const = default;
};

// How a column is stored and shown.
enum class ColumnKind {
    Integer,   // N with no decimals
    Number,    // N, a plain number (file size)
    DateTime,  // N with 10 decimals, a date and time
    TimeOfDay, // N with 10 decimals, of which only the hour and minute count
    Logical,
    Text,
    Memo,
};

using ColumnMember = std::variant<std::int32_t TSchedRecord::*, std::int16_t TSchedRecord::*, double TSchedRecord::*,
                                  bool TSchedRecord::*, std::string TSchedRecord::*>;

struct ColumnBinding {
    const char* column;
    ColumnKind kind;
    ColumnMember member;
};

// Every column of ScheduleTable except STATUSFILE, in table order, with the record field it fills.
const std::vector<ColumnBinding>& scheduleColumns();
const ColumnBinding* findScheduleColumn(std::string_view column);

// Reads the current row into the record / writes the record into the current row, column by column.
void readScheduleRow(const dbf::Table& table, TSchedRecord& record);
void readScheduleColumn(const dbf::Table& table, const ColumnBinding& binding, TSchedRecord& record);
void writeScheduleColumn(dbf::Table& table, const ColumnBinding& binding, const TSchedRecord& record);

// A column's value as text: integers in decimal, date-times "YYYY-MM-DD HH:MM" (":SS" when not zero),
// times of day "HH:MM", logicals "Y"/"N", text as it is.
std::string columnText(const ColumnBinding& binding, const TSchedRecord& record);

// The four time ranges as a small array view, for code that walks them.
struct TimeRange {
    std::string enabled;
    double from;
    double to;
};
TimeRange timeRange(const TSchedRecord& record, int n); // n = 1..4

} // namespace kelvane
