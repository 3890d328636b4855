/*
 * Binds each ScheduleTable column to the TSchedRecord field it fills, and moves values between
 * table rows, records and text by that binding. buildColumns fills the list once, and
 * scheduleColumns keeps it; findScheduleColumn looks a name up in it. The read, write and text
 * functions each visit a binding's member pointer and pick the table call or format from the
 * field's C++ type. They use the column kind only where one type serves several kinds. timeRange
 * gathers the three fields of one numbered excluded time range.
 */
#include "SchedRecord.h"

#include "IniFile.h"
#include "RunFiles.h"
#include "dbf/DbfTable.h"

#include <cstdio>

namespace kelvane {

namespace {

using R = TSchedRecord;
using K = ColumnKind;

// Each kind here sits on a field of a fitting type: Text and Memo on strings, Logical on bools,
// Integer on int32 or int16, and Number, DateTime and TimeOfDay on doubles. The functions below
// choose their table call by that type.
std::vector<ColumnBinding> buildColumns() {
    return {
        {"REC_NO", K::Integer, &R::REC_NO},
        {"REV_NO", K::Integer, &R::REV_NO},
        {"REC_STAT", K::Integer, &R::REC_STAT},
        {"RUN_STAT", K::Integer, &R::RUN_STAT},
        {"TST_RUN", K::Text, &R::TST_RUN},
        {"TST_STAT", K::Text, &R::TST_STAT},
        {"TITLE", K::Text, &R::TITLE},
        {"COMMAND", K::Text, &R::COMMAND},
        {"PARMS", K::Text, &R::PARMS},
        {"WRK_DIR", K::Text, &R::WRK_DIR},
        {"DESC", K::Memo, &R::DESC},
        {"FILE_CRDT", K::DateTime, &R::FILE_CRDT},
        {"FILE_WRDT", K::DateTime, &R::FILE_WRDT},
        {"FILE_SIZE", K::Number, &R::FILE_SIZE},
        {"FILE_VER", K::Text, &R::FILE_VER},
        {"TYP_SC", K::Integer, &R::TYP_SC},
        {"TTL_EXECS", K::Integer, &R::TTL_EXECS},
        {"TTL_MISSED", K::Integer, &R::TTL_MISSED},
        {"TTL_GOOD", K::Integer, &R::TTL_GOOD},
        {"TTL_ERRS", K::Integer, &R::TTL_ERRS},
        {"SC_BG_DT", K::DateTime, &R::SC_BG_DT},
        {"SC_END_DT", K::DateTime, &R::SC_END_DT},
        {"LST_RUN_DT", K::DateTime, &R::LST_RUN_DT},
        {"RUN_ONCE", K::Logical, &R::RUN_ONCE},
        {"LOG_OK", K::Logical, &R::LOG_OK},
        {"LOG_BAD", K::Logical, &R::LOG_BAD},
        {"LOG_MSF", K::Logical, &R::LOG_MSF},
        {"LOG_MSW", K::Logical, &R::LOG_MSW},
        {"KVSYSPARMS", K::Logical, &R::KVSYSPARMS},
        {"EXCLDTLIST", K::Logical, &R::EXCLDTLIST},
        {"INCLDTLIST", K::Logical, &R::INCLDTLIST},
        {"PREC_EXIST", K::Logical, &R::PREC_EXIST},
        {"FEXIST_AND", K::Logical, &R::FEXIST_AND},
        {"FEXIST_OR", K::Logical, &R::FEXIST_OR},
        {"FEXISTNAND", K::Logical, &R::FEXISTNAND},
        {"FEXISTNOR", K::Logical, &R::FEXISTNOR},
        {"DEL_AND_F", K::Logical, &R::DEL_AND_F},
        {"DEL_OR_F", K::Logical, &R::DEL_OR_F},
        {"TTLPRERUN", K::Integer, &R::TTLPRERUN},
        {"MAX_PRUNS", K::Integer, &R::MAX_PRUNS},
        {"WINEXIST", K::Logical, &R::WINEXIST},
        {"MAX_LOG", K::Integer, &R::MAX_LOG},
        {"AUTHOR", K::Text, &R::AUTHOR},
        {"ADMIN_UPDT", K::Text, &R::ADMIN_UPDT},
        {"AUTH_DT", K::DateTime, &R::AUTH_DT},
        {"TYP_JOB", K::Integer, &R::TYP_JOB},
        {"O_DAY_EXCL", K::Text, &R::O_DAY_EXCL},
        {"O_DT_DT", K::DateTime, &R::O_DT_DT},
        {"O_WK_DAY", K::Integer, &R::O_WK_DAY},
        {"O_WK_TM", K::TimeOfDay, &R::O_WK_TM},
        {"O_MT_DAY", K::Integer, &R::O_MT_DAY},
        {"O_MT_TM", K::TimeOfDay, &R::O_MT_TM},
        {"O_DAY_TM", K::TimeOfDay, &R::O_DAY_TM},
        {"O_YR_MT", K::Integer, &R::O_YR_MT},
        {"O_YR_DAY", K::Integer, &R::O_YR_DAY},
        {"O_YR_TM", K::TimeOfDay, &R::O_YR_TM},
        {"TI_QTY", K::Integer, &R::TI_QTY},
        {"TI_UNIT", K::Integer, &R::TI_UNIT},
        {"TI_TIME", K::TimeOfDay, &R::TI_TIME},
        {"TR_EXCLUE1", K::Text, &R::TR_EXCLUE1},
        {"TR_EXCLUE2", K::Text, &R::TR_EXCLUE2},
        {"TR_EXCLUE3", K::Text, &R::TR_EXCLUE3},
        {"TR_EXCLUE4", K::Text, &R::TR_EXCLUE4},
        {"TR_EXCLU1F", K::TimeOfDay, &R::TR_EXCLU1F},
        {"TR_EXCLU2F", K::TimeOfDay, &R::TR_EXCLU2F},
        {"TR_EXCLU3F", K::TimeOfDay, &R::TR_EXCLU3F},
        {"TR_EXCLU4F", K::TimeOfDay, &R::TR_EXCLU4F},
        {"TR_EXCLU1T", K::TimeOfDay, &R::TR_EXCLU1T},
        {"TR_EXCLU2T", K::TimeOfDay, &R::TR_EXCLU2T},
        {"TR_EXCLU3T", K::TimeOfDay, &R::TR_EXCLU3T},
        {"TR_EXCLU4T", K::TimeOfDay, &R::TR_EXCLU4T},
        {"CONFIRM", K::Logical, &R::CONFIRM},
        {"WAV_FILE", K::Text, &R::WAV_FILE},
        {"WAV_PLAY", K::Text, &R::WAV_PLAY},
        {"DOCUMENT", K::Text, &R::DOCUMENT},
        {"ACTIVE", K::Logical, &R::ACTIVE},
        {"LSTFRST_TM", K::TimeOfDay, &R::LSTFRST_TM},
        {"BUSDAY_DT", K::TimeOfDay, &R::BUSDAY_DT},
        {"SHOWOPTS", K::Text, &R::SHOWOPTS},
        {"MAXRUNTIME", K::Integer, &R::MAXRUNTIME},
        {"INFINIWAIT", K::Logical, &R::INFINIWAIT},
        {"INFINSTART", K::Logical, &R::INFINSTART},
        {"RESTARTS", K::Integer, &R::RESTARTS},
        {"DELAYSECS", K::Integer, &R::DELAYSECS},
        {"RUNSTOP_ON", K::Logical, &R::RUNSTOP_ON},
        {"RUNSTOP_DT", K::DateTime, &R::RUNSTOP_DT},
        {"TRACK_ITEM", K::Logical, &R::TRACK_ITEM},
        {"MULT_INST", K::Logical, &R::MULT_INST},
        {"GDS_USED", K::Logical, &R::GDS_USED},
        {"GDSMINUTES", K::Integer, &R::GDSMINUTES},
        {"MN_W_MEGS", K::Text, &R::MN_W_MEGS},
        {"DRIVE1", K::Text, &R::DRIVE1},
        {"MN_MG_DR1", K::Text, &R::MN_MG_DR1},
        {"RSTART_EX", K::Logical, &R::RSTART_EX},
        {"SIMPLER_EX", K::Logical, &R::SIMPLER_EX},
    };
}

std::string twoDigits(int v) {
    char buf[8];
    // E.g. 7 gives "07" and 12 gives "12"; used for hours and minutes.
    std::snprintf(buf, sizeof(buf), "%02d", v);
    return buf;
}

} // namespace

const std::vector<ColumnBinding>& scheduleColumns() {
    // Built on the first call and kept for the rest of the program, so pointers returned by
    // findScheduleColumn stay valid.
    static const std::vector<ColumnBinding> columns = buildColumns();
    return columns;
}

const ColumnBinding* findScheduleColumn(std::string_view column) {
    // Names match without regard to case, so "rec_no" finds REC_NO; nullptr when no column has the
    // name.
    for (const auto& b : scheduleColumns())
        if (equalsNoCase(b.column, column))
            return &b;
    return nullptr;
}

void readScheduleColumn(const dbf::Table& table, const ColumnBinding& b, TSchedRecord& r) {
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(r.*member)>;
            // The branch is chosen at compile time from the member's type. Strings read a Memo
            // column with getMemo and a Text one with getString, and int32 and int16 fields both
            // take getInteger's value cast to their own type.
            if constexpr (std::is_same_v<T, std::string>)
                r.*member = b.kind == ColumnKind::Memo ? table.getMemo(b.column) : table.getString(b.column);
            else if constexpr (std::is_same_v<T, bool>)
                r.*member = table.getLogical(b.column);
            else if constexpr (std::is_same_v<T, double>)
                r.*member = table.getDouble(b.column);
            else
                r.*member = static_cast<T>(table.getInteger(b.column));
        },
        b.member);
}

void readScheduleRow(const dbf::Table& table, TSchedRecord& record) {
    // One table call per binding, in table order, so a whole row overwrites every bound field
    // while Changed keeps its value.
    for (const auto& b : scheduleColumns())
        readScheduleColumn(table, b, record);
}

void writeScheduleColumn(dbf::Table& table, const ColumnBinding& b, const TSchedRecord& r) {
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(r.*member)>;
            // Chosen by the member's type alone: every double, whether Number, DateTime or
            // TimeOfDay, goes to replaceDouble, and int16 and int32 fields both go to
            // replaceInteger.
            if constexpr (std::is_same_v<T, std::string>)
                table.replaceString(b.column, r.*member);
            else if constexpr (std::is_same_v<T, bool>)
                table.replaceLogical(b.column, r.*member);
            else if constexpr (std::is_same_v<T, double>)
                table.replaceDouble(b.column, r.*member);
            else
                table.replaceInteger(b.column, r.*member);
        },
        b.member);
}

std::string columnText(const ColumnBinding& b, const TSchedRecord& r) {
    return std::visit(
        [&](auto member) -> std::string {
            using T = std::remove_cvref_t<decltype(r.*member)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return r.*member;
            } else if constexpr (std::is_same_v<T, bool>) {
                return r.*member ? "Y" : "N";
            } else if constexpr (std::is_same_v<T, double>) {
                const double v = r.*member;
                // Number columns skip date decoding and are shown as plainNumber gives them.
                if (b.kind == ColumnKind::Number)
                    return plainNumber(v);
                const DateParts p = DecodeDateTime(v);
                if (b.kind == ColumnKind::TimeOfDay)
                    return twoDigits(p.hour) + ":" + twoDigits(p.minute);
                std::string text = IsoDateTime(v);
                // Zero seconds are dropped by keeping the first 16 characters, the "YYYY-MM-DD
                // HH:MM" part; otherwise the full text is returned.
                return p.second == 0 ? text.substr(0, 16) : text;
            } else {
                // int16 and int32 fields are written in decimal by std::to_string, e.g. 0 as "0".
                return std::to_string(r.*member);
            }
        },
        b.member);
}

TimeRange timeRange(const TSchedRecord& r, int n) {
    switch (n) {
    case 1:
        // The fields are copied into the TimeRange, so changing it leaves the record as it was.
        return {r.TR_EXCLUE1, r.TR_EXCLU1F, r.TR_EXCLU1T};
    case 2:
        return {r.TR_EXCLUE2, r.TR_EXCLU2F, r.TR_EXCLU2T};
    case 3:
        return {r.TR_EXCLUE3, r.TR_EXCLU3F, r.TR_EXCLU3T};
    // Any n other than 1, 2 or 3, including 0 or 5, yields the fourth range.
    default:
        return {r.TR_EXCLUE4, r.TR_EXCLU4F, r.TR_EXCLU4T};
    }
}

} // namespace kelvane
