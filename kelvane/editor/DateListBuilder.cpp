/*
 * Keeps lists of dates to include or exclude for scheduled items, and a library of named, reusable
 * lists of each kind. DatesList edits a list in memory up to kMaxDateEntries and marks itself
 * changed on each edit. The entry helpers build dates whose year may be kMonthDayYear or
 * kWholeMonthYear, which DateEntryText and PassesOneYearCheck read as a month and day or a whole
 * month. Saving replaces a list by marking its old rows deleted, appending new ones and packing;
 * item lists go into a transaction with the schedule row's list flag, library lists with a header
 * row and a raise-only next-id row.
 */
#include "DateListBuilder.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "MORApolloHelpers.h"
#include "TableLayouts.h"
#include "Words.h"
#include "dbf/Transaction.h"
#include "engine/ItemCommands.h"
#include "logs/OperationLog.h"
#include "store/ItemDraft.h"
#include "store/SchedItemInfo.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>

namespace kelvane {

namespace {

// The four table paths of one kind, the column that holds the date, and the table names used in
// pack-failure messages.
struct KindTables {
    std::string items, lib, libInfo, nextId;
    const char* column;
    const char* itemsName;
    const char* libName;
    const char* libInfoName;
    const char* nextIdName;
};

// Any kind other than Exclude gets the include tables.
KindTables tablesOf(DateListKind kind) {
    if (kind == DateListKind::Exclude)
        return {DatesToExcludeForRecNoPath(),
                DatesToExcludeLibPath(),
                DatesToExcludeLibInfoPath(),
                DatesToExcludeNextIDPath(),
                "EXCLUDE_DT",
                "DatesToExcludeForRecNo",
                "DatesToExcludeLib",
                "DatesToExcludeLibInfo",
                "DatesToExcludeNextID"};
    return {DatesToIncludeForRecNoPath(),
            DatesToIncludeLibPath(),
            DatesToIncludeLibInfoPath(),
            DatesToIncludeNextIDPath(),
            "INCLUDE_DT",
            "DatesToIncludeForRecNo",
            "DatesToIncludeLib",
            "DatesToIncludeLibInfo",
            "DatesToIncludeNextID"};
}

std::string packFailure(const char* table) {
    return std::string("System Error.  Unable to pack ") + table + " table.";
}

// A pack failure is reported with the table's message; the caller then drops every change it holds.
bool packed(TMOR_Apollo& handle) {
    try {
        TablePack(handle);
        return true;
    } catch (const std::exception&) {
        // The exception's own text is dropped; only the table name reaches the message.
        return false;
    }
}

// The date comes from the arguments and the hour and minute from time, with seconds and
// milliseconds zeroed: month 3, day 15 with a time of 14:30:45 gives March 15 at 14:30:00.
TDateTime withTime(int year, int month, int day, TDateTime time) {
    const DateParts t = DecodeDateTime(time);
    return EncodeDateTime({year, month, day, t.hour, t.minute, 0, 0});
}

// Scans the whole table in order and keeps the rows whose key equals id, stopping once most rows
// are collected.
std::vector<DatesListRec> readRows(dbf::Table& t, const char* key, std::int64_t id, const char* column,
                                   std::size_t most = kMaxDateEntries) {
    std::vector<DatesListRec> rows;
    for (t.goTop(); !t.eof() && rows.size() < most; t.skip())
        if (t.getInteger(key) == id)
            rows.push_back({t.getDouble(column), t.getString("DT_DESC")});
    return rows;
}

// Marks the rows of `id` deleted and appends `entries` under it, in the open table.
void rewriteRows(dbf::Table& t, const char* key, std::int64_t id, const char* column,
                 const std::vector<DatesListRec>& entries) {
    for (t.goTop(); !t.eof(); t.skip())
        if (t.getInteger(key) == id)
            t.markDeleted();
    // The old rows are marked first, so an empty entries list clears the id's rows; each new row
    // is committed on its own.
    for (const DatesListRec& e : entries) {
        t.appendBlank();
        t.replaceInteger(key, id);
        t.replaceDouble(column, e.date);
        t.replaceString("DT_DESC", e.description);
        t.commit();
    }
}

// Checks in order, returning the first problem: the count, each description, then the one-year
// check for Exclude only.
std::optional<std::string> entriesProblem(DateListKind kind, const std::vector<DatesListRec>& entries) {
    if (entries.size() > kMaxDateEntries)
        return std::string(kDateListFullMessage);
    for (const DatesListRec& e : entries)
        if (auto problem = DateDescriptionProblem(e.description))
            return "The description \"" + tabField(e.description) + "\" " + *problem;
    if (kind == DateListKind::Exclude && !PassesOneYearCheck(entries))
        return std::string(kOneYearMessage);
    return std::nullopt;
}

// Replaces the item's list with `given`, or with the stored list followed by `given` when appending.
std::optional<std::string> saveItemDates(DateListKind kind, std::int32_t recNo, const std::vector<DatesListRec>& given,
                                         bool writeFlag, bool append) {
    // When replacing, the given list is checked before any table is opened; when appending, the
    // check waits until the stored rows are merged in front.
    if (!append)
        if (auto problem = entriesProblem(kind, given))
            return problem;
    const KindTables tables = tablesOf(kind);
    try {
        // The row and its list are written together; the schedule table is locked first, as everywhere.
        dbf::Transaction transaction(ItemTablesFolder());
        TMOR_Apollo schedule(ScheduleTablePath(), 0);
        if (writeFlag) {
            TableOpen(schedule);
            // Returns before anything has been written when the item row is missing.
            if (!SeekItemRow(schedule.table(), recNo))
                return "There is no scheduled item with record number " + std::to_string(recNo);
        }
        TMOR_Apollo dates(tables.items, 0);
        TableOpen(dates);
        auto& t = dates.table();
        std::vector<DatesListRec> entries = given;
        if (append) {
            // SIZE_MAX reads every stored row, not just the first kMaxDateEntries, so stored plus
            // given entries over the limit are refused.
            const std::vector<DatesListRec> before = readRows(t, "REC_NO", recNo, tables.column, SIZE_MAX);
            entries.insert(entries.begin(), before.begin(), before.end());
            if (auto problem = entriesProblem(kind, entries))
                return problem;
        }
        rewriteRows(t, "REC_NO", recNo, tables.column, entries);
        // A pack failure returns before the flag and the commit.
        if (!packed(dates))
            return packFailure(tables.itemsName);
        if (writeFlag) {
            auto& row = schedule.table();
            row.edit();
            // The flag is true exactly when the saved list has entries; Exclude writes EXCLDTLIST,
            // Include INCLDTLIST.
            row.replaceLogical(kind == DateListKind::Exclude ? "EXCLDTLIST" : "INCLDTLIST", !entries.empty());
            row.commit();
        }
        CommitTables(transaction, {&schedule, &dates});
    } catch (const std::exception& e) {
        return "The list of dates could not be saved: " + dbf::failureReason(e);
    }
    return std::nullopt;
}

// The name must be non-blank after trimming and pass the description rules; entries get the count
// and description checks but no one-year check.
std::optional<std::string> saveLibraryList(DateListKind kind, RecTitleInfo& info,
                                           const std::vector<DatesListRec>& entries, bool replaceSameName) {
    if (trimmed(info.name).empty())
        return std::string(kLibraryNameMissingMessage);
    if (auto problem = DateDescriptionProblem(info.name))
        return "The name \"" + tabField(info.name) + "\" " + *problem;
    if (entries.size() > kMaxDateEntries)
        return std::string(kDateListFullMessage);
    for (const DatesListRec& e : entries)
        if (auto problem = DateDescriptionProblem(e.description))
            return "The description \"" + tabField(e.description) + "\" " + *problem;
    const KindTables tables = tablesOf(kind);
    try {
        // The three tables are locked together, always in this order, from the read of the ids to the commit.
        TMOR_Apollo nextId(tables.nextId, 0), libInfo(tables.libInfo, 0), lib(tables.lib, 0);
        try {
            // Only a lock on the next-id table gets its own message; any other failure reaches the
            // outer catch.
            TableOpen(nextId);
        } catch (const dbf::LockedError&) {
            return std::string(kNextIdUnreadableMessage);
        }
        TableOpen(libInfo);
        TableOpen(lib);
        auto& n = nextId.table();
        auto& h = libInfo.table();
        auto& l = lib.table();
        n.goTop();
        // Starts from the next-id row's value, or 0 when that table is empty.
        std::int64_t highest = n.eof() ? 0 : n.getInteger("LIST_ID");
        std::int32_t id = info.listId;
        // When replacing by name and no id is given, a header with the same title lends its id;
        // the last such header wins.
        for (h.goTop(); !h.eof(); h.skip()) {
            highest = std::max(highest, h.getInteger("LIST_ID"));
            if (replaceSameName && id == 0 && h.getString("TITLE") == info.name)
                id = static_cast<std::int32_t>(h.getInteger("LIST_ID"));
        }
        // Entry rows count too, so an id used only by entries is never given out again.
        for (l.goTop(); !l.eof(); l.skip())
            highest = std::max(highest, l.getInteger("LIST_ID"));
        // A new list takes an id above every id given out, whatever a lagging next-id row says.
        if (id <= 0)
            id = static_cast<std::int32_t>(highest + 1);
        // Any header with this id is replaced, so a list saved under an existing id keeps that id.
        for (h.goTop(); !h.eof(); h.skip())
            if (h.getInteger("LIST_ID") == id)
                h.markDeleted();
        h.appendBlank();
        h.replaceInteger("LIST_ID", id);
        h.replaceString("TITLE", info.name);
        h.replaceString("DESC", info.description);
        h.commit();
        rewriteRows(l, "LIST_ID", id, tables.column, entries);
        // Raise-only: the row keeps the highest id ever given, so a replaced list never lowers it.
        n.goTop();
        if (n.eof()) {
            n.appendBlank();
        } else {
            n.edit();
        }
        // With a given id of 5 and a highest of 12, the row stays 12.
        n.replaceInteger("LIST_ID", std::max<std::int64_t>(highest, id));
        n.commit();
        // Packed in the order header, entries, next id; a failure returns before any close.
        if (!packed(libInfo))
            return packFailure(tables.libInfoName);
        if (!packed(lib))
            return packFailure(tables.libName);
        if (!packed(nextId))
            return packFailure(tables.nextIdName);
        // A failure after the first commit costs at most an unused id; the header goes last, after its entries.
        TableClose(nextId);
        TableClose(lib);
        TableClose(libInfo);
        // The id is written back only after every close succeeded.
        info.listId = id;
    } catch (const std::exception& e) {
        return "The list could not be saved into the library: " + dbf::failureReason(e);
    }
    return std::nullopt;
}

} // namespace

// The calendar day of day at the hour and minute of time.
TDateTime SpecificDateEntry(TDateTime day, TDateTime time) {
    const DateParts d = DecodeDateTime(day);
    return withTime(d.year, d.month, d.day, time);
}

// The day is checked against the length of the month in kMonthDayYear: February 30 gives nullopt.
std::optional<TDateTime> MonthDayEntry(int month, int day, TDateTime time) {
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonthOf(month, kMonthDayYear))
        return std::nullopt;
    return withTime(kMonthDayYear, month, day, time);
}

// Always day 1 of kWholeMonthYear; the month is not checked here.
TDateTime WholeMonthEntry(int month, TDateTime time) {
    return withTime(kWholeMonthYear, month, 1, time);
}

// Exclude entries are read by their year: kMonthDayYear prints month and day, kWholeMonthYear the
// month, any other year the full date and weekday.
std::string DateEntryText(DateListKind kind, TDateTime value) {
    if (kind == DateListKind::Include)
        return CustomDateText(value);
    const DateParts p = DecodeDateTime(value);
    if (p.year == kMonthDayYear)
        return FormatDateTime("mmm dd", value);
    if (p.year == kWholeMonthYear)
        return FormatDateTime("mmm", value);
    return FormatDateTime("mmm dd, yyyy, ddd", value);
}

std::string ExcludeListLine(const DatesListRec& entry) {
    const std::string text = DateEntryText(DateListKind::Exclude, entry.date);
    // The " > " and description follow only when there is a description.
    return entry.description.empty() ? text : text + " > " + entry.description;
}

// Stops at the first entry that does not fit and returns false; the entries before it stay added.
bool DatesList::append(const std::vector<DatesListRec>& entries) {
    for (const DatesListRec& e : entries)
        if (!add(e.date, e.description))
            return false;
    return true;
}

// Refuses once the list holds kMaxDateEntries; each accepted entry sets m_changed.
bool DatesList::add(TDateTime value, const std::string& description) {
    if (m_entries.size() >= kMaxDateEntries)
        return false;
    m_entries.push_back({value, description});
    m_changed = true;
    return true;
}

// Both ends are reduced to their date and the range is inclusive: March 1 to March 3 adds three
// entries. Exclude entries get time 0; a full list mid-range keeps the days already added.
std::optional<std::string> DatesList::addRange(DateListKind kind, TDateTime from, TDateTime to, TDateTime time) {
    const TDateTime first = DateOf(from), last = DateOf(to);
    if (first > last)
        return std::string(kRangeOrderMessage);
    for (TDateTime day = first; day <= last; day += 1)
        if (!add(SpecificDateEntry(day, kind == DateListKind::Include ? time : 0)))
            return std::string(kDateListFullMessage);
    return std::nullopt;
}

// Positions past the end are ignored; m_changed is set only if one position was in range.
void DatesList::setDescription(const std::vector<std::size_t>& positions, const std::string& description) {
    for (std::size_t p : positions)
        if (p < m_entries.size()) {
            m_entries[p].description = description;
            m_changed = true;
        }
}

// Repeated or out-of-range positions are ignored, and m_changed is set even when nothing was
// removed.
void DatesList::remove(const std::vector<std::size_t>& positions) {
    const std::set<std::size_t> gone(positions.begin(), positions.end());
    std::vector<DatesListRec> kept;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (!gone.count(i))
            kept.push_back(m_entries[i]);
    m_entries = std::move(kept);
    m_changed = true;
}

void DatesList::clear() {
    m_entries.clear();
    m_changed = true;
}

bool PassesOneYearCheck(const std::vector<DatesListRec>& entries) {
    // The slots are the days of 1999, a common year: February 29 has none.
    std::array<bool, 365> marked{};
    const TDateTime jan1 = EncodeDate(1999, 1, 1);
    auto slot = [&](int month, int day) { return static_cast<int>(EncodeDate(1999, month, day) - jan1); };
    // A specific date marks its month and day whatever its year; a whole month marks every day of
    // that month in 1999.
    for (const DatesListRec& e : entries) {
        const DateParts p = DecodeDateTime(e.date);
        if (p.year == kWholeMonthYear) {
            for (int d = 1; d <= DaysInMonthOf(p.month, 1999); ++d)
                marked[slot(p.month, d)] = true;
        } else if (!(p.month == 2 && p.day == 29)) {
            marked[slot(p.month, p.day)] = true;
        }
    }
    // Twelve whole-month entries mark all 365 slots and fail the check; one free day passes.
    return std::count(marked.begin(), marked.end(), true) < 365;
}

// Checked in order: UTF-8, control characters, then the length in bytes against widths::Title.
std::optional<std::string> DateDescriptionProblem(std::string_view text) {
    if (!isValidUtf8(text))
        return std::string("is not UTF-8 text");
    if (containsControlCharacter(text))
        return std::string("holds a line break, a tab or another control character");
    if (text.size() > static_cast<std::size_t>(widths::Title))
        return "is longer than the " + std::to_string(widths::Title) + " bytes its column holds";
    return std::nullopt;
}

std::vector<DatesListRec> LoadItemDates(DateListKind kind, std::int32_t recNo) {
    const KindTables tables = tablesOf(kind);
    TMOR_Apollo handle(tables.items, 0);
    TableOpen(handle);
    // At most kMaxDateEntries rows are read.
    std::vector<DatesListRec> rows = readRows(handle.table(), "REC_NO", recNo, tables.column);
    TableClose(handle);
    return rows;
}

std::optional<std::string> SaveItemDates(DateListKind kind, std::int32_t recNo,
                                         const std::vector<DatesListRec>& entries, bool writeIncludeFlag) {
    // The flag is written only for Include lists with writeIncludeFlag set; Exclude lists never
    // touch it here.
    return saveItemDates(kind, recNo, entries, kind == DateListKind::Include && writeIncludeFlag, false);
}

std::optional<std::string> SaveItemDatesAndFlag(DateListKind kind, std::int32_t recNo,
                                                const std::vector<DatesListRec>& entries) {
    // Replaces the list and writes the flag for either kind.
    return saveItemDates(kind, recNo, entries, true, false);
}

std::optional<std::string> AppendItemDatesAndFlag(DateListKind kind, std::int32_t recNo,
                                                  const std::vector<DatesListRec>& entries) {
    // Appends after the stored rows, checks the merged list, and writes the flag.
    return saveItemDates(kind, recNo, entries, true, true);
}

std::vector<RecTitleInfo> LibraryLists(DateListKind kind) {
    TMOR_Apollo handle(tablesOf(kind).libInfo, 0);
    TableOpen(handle);
    std::vector<RecTitleInfo> lists;
    // One entry per header row, with title, memo description and list id.
    for (auto& t = handle.table(); !t.eof(); t.skip())
        lists.push_back({t.getString("TITLE"), t.getMemo("DESC"), static_cast<std::int32_t>(t.getInteger("LIST_ID"))});
    TableClose(handle);
    return lists;
}

std::vector<DatesListRec> LibraryEntries(DateListKind kind, std::int32_t listId) {
    const KindTables tables = tablesOf(kind);
    TMOR_Apollo handle(tables.lib, 0);
    TableOpen(handle);
    std::vector<DatesListRec> rows = readRows(handle.table(), "LIST_ID", listId, tables.column);
    TableClose(handle);
    return rows;
}

std::optional<RecTitleInfo> FindLibraryList(DateListKind kind, const std::string& name) {
    // Exact title match; the first list with that name is returned.
    for (RecTitleInfo& info : LibraryLists(kind))
        if (info.name == name)
            return info;
    return std::nullopt;
}

std::optional<std::string> SaveLibraryList(DateListKind kind, RecTitleInfo& info,
                                           const std::vector<DatesListRec>& entries) {
    // An info.listId of 0 always gets a new id here, even when the name is already in use.
    return saveLibraryList(kind, info, entries, false);
}

std::optional<std::string> SaveLibraryListReplacingName(DateListKind kind, RecTitleInfo& info,
                                                        const std::vector<DatesListRec>& entries) {
    // With info.listId at 0, a list with the same title is overwritten under its id.
    return saveLibraryList(kind, info, entries, true);
}

std::optional<std::string> DeleteLibraryList(DateListKind kind, std::int32_t listId) {
    const KindTables tables = tablesOf(kind);
    try {
        TMOR_Apollo libInfo(tables.libInfo, 0), lib(tables.lib, 0);
        TableOpen(libInfo);
        TableOpen(lib);
        // Both the header and every entry row of listId are marked; the next-id row is left as it
        // is.
        for (auto* handle : {&libInfo, &lib}) {
            auto& t = handle->table();
            for (t.goTop(); !t.eof(); t.skip())
                if (t.getInteger("LIST_ID") == listId)
                    t.markDeleted();
        }
        if (!packed(libInfo))
            return packFailure(tables.libInfoName);
        if (!packed(lib))
            return packFailure(tables.libName);
        // The header goes first: entries left without one are never shown.
        TableClose(libInfo);
        TableClose(lib);
    } catch (const std::exception& e) {
        return "The list could not be deleted from the library: " + dbf::failureReason(e);
    }
    return std::nullopt;
}

} // namespace kelvane
