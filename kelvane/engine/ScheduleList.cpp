/*
 * Keeps the main screen's list of scheduled items: a fixed array used from index 1, ended by the
 * first entry whose recNo is -1, with one colour per row. RefreshScheduleList rereads the schedule
 * table and date lists. It either rebuilds every entry or recomputes the listed ones, then sorts
 * through keepSorted, which keeps at most kMaxItems and orders by placementOf's group and kind,
 * then by SortKeyOf's key. Finally it colours the rows from their next-run text. Sort settings
 * live in the MAIN SCREEN SORT section of the ini file, and the last functions build the texts
 * shown for the selected item.
 */
#include "ScheduleList.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "MORApolloHelpers.h"
#include "RunFiles.h"
#include "RunStops.h"
#include "Words.h"
#include "engine/DetermineNextRunLogic.h"
#include "logs/LaunchResults.h"
#include "logs/OperationLog.h"
#include "store/SchedItemInfo.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <unordered_map>

namespace kelvane {

namespace {

// Placement groups: 0 top, 1 the others, 2 bottom; within a group the kinds keep the order the settings give.
struct Placement {
    // Group 0 sorts above 1 and 1 above 2; kind orders the placed kinds within a group and is 0
    // for items that are not placed.
    int group = 1;
    int kind = 0;
};

// A setting of 2 places the kind at the top, 1 at the bottom, any other value among the rest with
// kind 0. The texts are tested in order, so a text holding both USER DECIDES and SUSPENDED counts
// as by user request. Example: with suspended and will-not-run both set to 2, suspended items
// (kind 2) come before will-not-run items (kind 3) at the top.
Placement placementOf(const TSchedItemInfo& e, const SortSettings& s) {
    auto place = [](int setting, int kind) -> Placement {
        if (setting == 2)
            return {0, kind};
        if (setting == 1)
            return {2, kind};
        return {1, 0};
    };
    if (e.nextRunText.find("USER DECIDES") != std::string::npos)
        return place(s.byUserRequest, 1);
    if (e.nextRunText.find("SUSPENDED") != std::string::npos)
        return place(s.suspended, 2);
    if (e.nextRunText.find("WILL NOT RUN") != std::string::npos)
        return place(s.willNotRun, 3);
    return {1, 0};
}

} // namespace

SortKey SortKeyOf(const TSchedItemInfo& e, int order) {
    SortKey key;
    key.recNo = e.recNo;
    // Whole minutes since 1899-12-30: the list shows the next run to the minute. An item without a next run
    // (0) comes after every date, as its two-digit year 99 always did.
    const bool none = e.nextRun <= 0;
    // Example: a next run at 13:25 on day 45000 gives all = 45000 × 1440 + 805, day 45000 and
    // minuteOfDay 805, so order 5 keys it {13, 45000, 25}. Without a next run, minutes and day are
    // the largest long long and minuteOfDay is 0.
    const long long all = none ? 0 : TotalMilliseconds(e.nextRun) / 60000;
    const long long day = none ? std::numeric_limits<long long>::max() : all / 1440;
    const long long minuteOfDay = all - (none ? 0 : day * 1440);
    const long long minutes = none ? std::numeric_limits<long long>::max() : all;
    switch (order) {
    // Orders 2 and 3 key on the case-folded title or type name together with the next run, and
    // order 4 on the next run alone. Order 1 and any other value leave text and when at their
    // defaults.
    case 2:
        key.text = foldCase(e.title);
        key.when = {minutes, 0, 0};
        break;
    case 3:
        key.text = foldCase(e.typeName);
        key.when = {minutes, 0, 0};
        break;
    case 4:
        key.when = {minutes, 0, 0};
        break;
    case 5: // by the hour of the day, then the date, then the minute
        key.when = {minuteOfDay / 60, day, minuteOfDay % 60};
        break;
    // Order 6 keys on the weekday of the next run, then its minute.
    case 6:
        key.when = {DayOfWeek(e.nextRun), minutes, 0};
        break;
    default:
        break;
    }
    return key;
}

void ScheduleList::ResetScheduleList() {
    for (auto& e : m_entries)
        e = TSchedItemInfo{};
    m_colours.fill(RowColour::White);
}

// Counts from index 1 up to the first entry with recNo -1 or the array end; index 0 is never part
// of the list, so a full array counts kEntries - 1.
int ScheduleList::count() const {
    int n = 0;
    while (n + 1 < kEntries && m_entries[n + 1].recNo != -1)
        ++n;
    return n;
}

// Takes the first free place, the entry keeping its other default fields; when every place is
// taken, nothing is added.
void ScheduleList::AddListEntry(std::int32_t recNo) {
    for (int i = 1; i < kEntries; ++i)
        if (m_entries[i].recNo == -1) {
            m_entries[i].recNo = recNo;
            return;
        }
}

// Returns -1 when the record is not listed; the callers here test for that before indexing.
int ScheduleList::FindListEntry(std::int32_t recNo) const {
    for (int i = 1; i < kEntries; ++i)
        if (m_entries[i].recNo == recNo)
            return i;
    return -1;
}

void ScheduleList::CopyListEntry(std::int32_t source, std::int32_t newRecNo) {
    const int from = FindListEntry(source);
    if (from < 0)
        return;
    // The copy takes every field of the source, with only the record number replaced, and goes
    // into the first free place at or after the source.
    for (int i = from; i < kEntries; ++i)
        if (m_entries[i].recNo == -1) {
            m_entries[i] = m_entries[from];
            m_entries[i].recNo = newRecNo;
            return;
        }
}

void ScheduleList::RemoveListEntry(std::int32_t recNo) {
    const int at = FindListEntry(recNo);
    if (at < 0)
        return;
    // end stops at the end marker or the array end. Example with kEntries 5, entries A B C at 1 to
    // 3 and the marker at 4: removing B copies C to 2 and the marker to 3, and place 4 is reset.
    // With no marker before the end, the last place is reset so it becomes the marker.
    int end = at;
    while (end < kEntries && m_entries[end].recNo != -1)
        ++end;
    // Everything after it moves up one place, the end marker included.
    for (int i = at; i < std::min(end, kEntries - 1); ++i)
        m_entries[i] = m_entries[i + 1];
    if (end >= kEntries - 1)
        m_entries[kEntries - 1] = TSchedItemInfo{};
}

void ScheduleList::ColourListRows() {
    // Colours at most kMaxItems rows. The checks go WILL NOT RUN, SUSPENDED, USER DECIDES, so a
    // text holding more than one takes the first colour that matches.
    const int n = std::min(count(), kMaxItems);
    for (int i = 1; i <= n; ++i) {
        const std::string& text = m_entries[i].nextRunText;
        if (text.find("WILL NOT RUN") != std::string::npos)
            m_colours[i] = RowColour::Aqua;
        else if (text.find("SUSPENDED") != std::string::npos)
            m_colours[i] = RowColour::Yellow;
        else if (text.find("USER DECIDES") != std::string::npos)
            m_colours[i] = RowColour::Lime;
        else
            m_colours[i] = RowColour::White;
    }
    // The row just past the list is set white, so a row left by a removal shows no old colour.
    if (n + 1 < kEntries)
        m_colours[n + 1] = RowColour::White;
}

int ScheduleList::SortScheduleList() {
    // Copies the listed entries out first, because keepSorted rewrites the array in place.
    return keepSorted(std::vector<TSchedItemInfo>(m_entries.begin() + 1, m_entries.begin() + 1 + count()));
}

int ScheduleList::keepSorted(std::vector<TSchedItemInfo> entries) {
    struct Item {
        TSchedItemInfo entry;
        Placement placement;
        SortKey key;
    };
    std::vector<Item> items;
    items.reserve(entries.size());
    // Placement and key are computed once per entry rather than in every comparison.
    for (auto& e : entries) {
        const Placement placement = placementOf(e, sort);
        SortKey key = SortKeyOf(e, sort.order);
        items.push_back({std::move(e), placement, std::move(key)});
    }
    // Top and bottom placements hold whatever the direction; within a place the order follows it.
    std::stable_sort(items.begin(), items.end(), [this](const Item& a, const Item& b) {
        if (a.placement.group != b.placement.group)
            return a.placement.group < b.placement.group;
        if (a.placement.kind != b.placement.kind)
            return a.placement.kind < b.placement.kind;
        // Order 1 ignores the SortKey and compares record numbers directly.
        if (sort.order == 1) // the order the items were created in
            return sort.ascending ? a.entry.recNo < b.entry.recNo : a.entry.recNo > b.entry.recNo;
        return sort.ascending ? a.key < b.key : b.key < a.key;
    });
    const int n = static_cast<int>(items.size());
    const int kept = std::min(n, kMaxItems);
    // Places past kept are reset, so the list ends after the last kept entry and the dropped
    // entries leave the array.
    for (int i = 1; i < kEntries; ++i)
        m_entries[i] = i <= kept ? items[i - 1].entry : TSchedItemInfo{};
    // m_notShown adds up across calls until a full reload sets it to 0; the return value counts
    // only this call's drops.
    m_notShown += n - kept;
    return n - kept;
}

RefreshResult ScheduleList::RefreshScheduleList(int code, const std::vector<std::int32_t>& recNos) {
    RefreshResult result;
    // Codes 101, 102 and 104 reload every item; 100, 106, 108 and 109 recompute only the records
    // in recNos. Any other code changes nothing and returns an empty result.
    const bool all = code == 101 || code == 102 || code == 104;
    const bool listed = code == 100 || code == 106 || code == 108 || code == 109;
    if (!all && !listed)
        return result;
    // The tables are read first (the schedule table, then the date lists, in the lock order): a list that
    // cannot be reloaded keeps what it shows, and the next check tries again, so that no item loses its next
    // run to a table that was briefly held by another program.
    TMOR_Apollo handle(ScheduleTablePath());
    DateListSnapshot lists;
    try {
        TableOpen(handle);
        // handle.table() is called inside the try, so a failure there also counts as the table
        // being unavailable, before any entry is changed.
        handle.table();
        lists.preload();
    } catch (const std::exception&) {
        result.tableUnavailable = m_lastRefreshFailed = true;
        return result;
    }
    m_lastRefreshFailed = false;
    // A reload keeps when each item was last handed to a launch: a run is not due again in its minute.
    std::unordered_map<std::int32_t, TDateTime> dispatched;
    // The dispatch times are saved before the reset wipes them, and are given back to the same
    // record numbers below.
    if (all) {
        for (int i = 1; i <= count(); ++i)
            if (m_entries[i].lastDispatch != 0)
                dispatched[m_entries[i].recNo] = m_entries[i].lastDispatch;
        ResetScheduleList();
    }
    // Code 108 first adds recNos.front() as a new entry, so the listed pass below finds it and
    // computes its next run.
    if (code == 108 && !recNos.empty())
        AddListEntry(recNos.front());
    auto& t = handle.table();
    if (all) {
        // The full reload computes from the current minute with seconds and milliseconds at 0; the
        // listed pass uses Now() as it is.
        const DateParts now = DecodeDateTime(Now());
        const TDateTime reference = EncodeDateTime({now.year, now.month, now.day, now.hour, now.minute, 0, 0});
        // Every item is read, sorted, and the first by the order kept, whatever their order in the table.
        std::vector<TSchedItemInfo> loaded;
        for (; !t.eof(); t.skip()) {
            std::int32_t recNo = 0;
            TSchedItemInfo e;
            // A row that fails after a positive record number was read is still listed with what
            // ComputeItemNextRun set; a row that fails before that is skipped.
            try {
                recNo = static_cast<std::int32_t>(t.getInteger("REC_NO"));
                if (recNo <= 0)
                    continue;
                if (auto it = dispatched.find(recNo); it != dispatched.end())
                    e.lastDispatch = it->second;
                ComputeItemNextRun(t, e, reference, code, lists);
            } catch (const std::exception&) {
                // the item keeps what was set before the error; its next run 0 never comes due
                if (recNo <= 0)
                    continue;
            }
            e.recNo = recNo;
            loaded.push_back(std::move(e));
        }
        // A full reload starts the count of items not shown anew.
        m_notShown = 0;
        result.itemsNotShown = keepSorted(std::move(loaded));
    } else {
        const TDateTime reference = Now();
        for (; !t.eof(); t.skip()) {
            try {
                const auto recNo = static_cast<std::int32_t>(t.getInteger("REC_NO"));
                // Rows not in recNos, and listed records without an entry, are left as they are; a
                // failing row is passed over and the walk goes on.
                if (std::find(recNos.begin(), recNos.end(), recNo) == recNos.end())
                    continue;
                const int at = FindListEntry(recNo);
                if (at > 0)
                    ComputeItemNextRun(t, m_entries[at], reference, code, lists);
            } catch (const std::exception&) {
            }
        }
    }
    // After a listed refresh the changed next runs are sorted again; the full reload was already
    // sorted by keepSorted.
    if (!all)
        result.itemsNotShown += SortScheduleList();
    ColourListRows();
    // A failure to close is ignored; the list is already updated.
    try {
        TableClose(handle);
    } catch (const std::exception&) {
    }
    return result;
}

SortSettings LoadSortSettings(const std::string& configIni) {
    SortSettings s;
    IniFile ini;
    // An unreadable ini file yields all defaults without a log entry.
    try {
        ini.load(configIni);
    } catch (const std::exception&) {
        return s;
    }
    // A value out of its range is never used as an index: it reads as its default, and the log says so.
    auto number = [&](const char* key, int fallback, int lo, int hi) {
        const auto stored = ini.value("MAIN SCREEN SORT", key);
        if (!stored)
            return fallback;
        const std::string text = trimmed(*stored);
        int value = fallback;
        auto res = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || res.ec != std::errc() || res.ptr != text.data() + text.size() || value < lo || value > hi) {
            WriteOperationLog(std::string("SortOptions^LoadSortSettings^Reading config.ini^The value \"") + text +
                              "\" of " + key + " is not one of " + std::to_string(lo) + " to " + std::to_string(hi) +
                              "; " + std::to_string(fallback) + " is used");
            return fallback;
        }
        return value;
    };
    s.order = number("DISPLAY OF PROPERTIES SORTED", 1, 1, 6);
    s.ascending = number("ASENDING", 1, 0, 1) != 0;
    s.suspended = number("SUSPENDED POSITION", 3, 1, 3);
    s.willNotRun = number("WILL NOT RUN POSITION", 3, 1, 3);
    s.byUserRequest = number("RUN OPEN BY USER POSITION", 3, 1, 3);
    return s;
}

void SaveSortSettings(const std::string& configIni, const SortSettings& s) {
    IniFile ini;
    // A failure to load is not caught here and reaches the caller before anything is written.
    ini.load(configIni);
    const IniFile before = ini;
    ini.setValue("MAIN SCREEN SORT", "DISPLAY OF PROPERTIES SORTED", std::to_string(s.order));
    ini.setValue("MAIN SCREEN SORT", "ASENDING", s.ascending ? "1" : "0");
    ini.setValue("MAIN SCREEN SORT", "SUSPENDED POSITION", std::to_string(s.suspended));
    ini.setValue("MAIN SCREEN SORT", "WILL NOT RUN POSITION", std::to_string(s.willNotRun));
    ini.setValue("MAIN SCREEN SORT", "RUN OPEN BY USER POSITION", std::to_string(s.byUserRequest));
    // The file is written, with mode 0600, only when a value changed its text.
    if (ini.text() != before.text())
        ini.save(configIni, 0600);
}

// Example: result text Good, a start field of 10:05 and totals of 3 runs with 2 good give "Good at
// 10:05 (2 of 3 runs good)". With one run the word is "run", and with no runs recorded the bracket
// is left off.
std::string LastResultText(std::int32_t recNo, const TSchedRecord& totals) {
    const LaunchResults results(runfiles::executionLog(AppDir(), recNo));
    const auto last = results.lastResult();
    // An execution log without a result gives an empty text.
    if (!last)
        return {};
    std::string text = last->second.text;
    // The start time is field 3 of the log line at the last result's index.
    const std::string started = trimmed(executionLogField(results.lines()[last->first], 3));
    if (!started.empty())
        text += " at " + started;
    if (totals.TTL_EXECS > 0)
        text += " (" + std::to_string(totals.TTL_GOOD) + " of " + std::to_string(totals.TTL_EXECS) + " run" +
                (totals.TTL_EXECS == 1 ? "" : "s") + " good)";
    return text;
}

SelectedItemInfo ShowSelectedItemInfo(const ScheduleList& list, int index, const TCurrentUser& user) {
    SelectedItemInfo info;
    info.preConditions = "";
    // An index outside 1 to kEntries - 1, or one on the end marker, gives an empty info with
    // hasItem false.
    if (index < 1 || index >= ScheduleList::kEntries || list.entry(index).recNo == -1)
        return info;
    const std::int32_t recNo = list.entry(index).recNo;
    info.hasItem = true;
    info.recNo = std::to_string(recNo);
    TSchedRecord record;
    SchedItemGetDisplayInfo(recNo, record);
    // A user who may not view the summary gets only the record number, and preConditions stays
    // empty.
    if (!MayViewSummary(user, record.AUTHOR))
        return info; // author and command stay clear
    info.author = record.AUTHOR;
    info.command = record.COMMAND;
    info.description = record.DESC;
    info.zoomEnabled = !trimmed(record.DESC).empty();
    info.preConditions = record.PREC_EXIST ? "Yes" : "No";
    info.missedRuns = std::to_string(list.entry(index).missedRuns);
    info.docEnabled = !record.DOCUMENT.empty();
    info.customDatesEnabled = record.INCLDTLIST;
    // Enabled for an infinite restart or for more than one restart.
    info.endRestartsEnabled = record.INFINSTART || record.RESTARTS > 1;
    info.lastResult = LastResultText(recNo, record);
    try {
        // When the active runs cannot be counted, stopEnabled keeps its default.
        info.stopEnabled = ActiveRunCount(AppDir(), recNo) > 0;
    } catch (const std::exception&) {
    }
    return info;
}

} // namespace kelvane
