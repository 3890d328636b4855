/*
 * Carries out the main window's item commands against the schedule table and the ScheduleList that
 * mirrors it, and builds the texts those commands show. Each list-changing command writes or reads
 * the table first and only then edits, sorts or recolours the list, so a thrown table error leaves
 * the list as it was. Change lines from outside the window are built by the Message functions and
 * turned back into list edits by ApplyChangeMessage. StopItemRun asks runs to stop, logs who asked
 * and polls until they end, and StopRunMessage turns its outcome into words.
 */
#include "ItemCommands.h"

#include "AppPaths.h"
#include "MOR002.h"
#include "MORApolloHelpers.h"
#include "RunStops.h"
#include "Words.h"
#include "dbf/EngineError.h"
#include "editor/DateLists.h"
#include "logs/OperationLog.h"
#include "store/MORKelvaneDBTools.h"
#include "store/SchedItemInfo.h"

#include <algorithm>
#include <sstream>
#include <thread>

namespace kelvane {

bool SuspendOrResume(ScheduleList& list, std::int32_t recNo) {
    const int index = list.FindListEntry(recNo);
    if (index < 0)
        throw dbf::EngineError("item " + std::to_string(recNo) + " is no longer listed");
    // Any flag other than "N" counts as active, so an entry with a blank flag is suspended by this
    // call.
    const bool suspend = list.entry(index).activeFlag != "N";
    // The row is written first: the list shows a state only once the table holds it.
    if (!SchedItemSetActive(recNo, !suspend))
        throw dbf::EngineError("item " + std::to_string(recNo) + " no longer exists");
    if (suspend) {
        TSchedItemInfo& e = list.entry(index);
        e.nextRunText = "SUSPENDED";
        e.activeFlag = "N";
        list.ColourListRows();
        return true;
    }
    // The resumed entry's text is not set here; it is left to RefreshScheduleList with code 106.
    list.entry(index).activeFlag = "Y";
    list.RefreshScheduleList(106, {recNo});
    list.ColourListRows();
    return false;
}

void DeleteListedItem(ScheduleList& list, std::int32_t recNo) {
    try {
        SchedItemDelete(recNo);
    } catch (const std::exception&) {
        // When the delete throws, the table is asked whether the row still exists; if that query
        // also throws, gone stays false and the entry is kept.
        bool gone = false;
        try {
            gone = !SchedItemExists(recNo);
        } catch (const std::exception&) {
        }
        if (gone) { // only what belonged to it is left behind: the item itself is deleted
            list.RemoveListEntry(recNo);
            list.ColourListRows();
        }
        // The original exception is rethrown in both cases, so the caller reports the failure even
        // when the entry was removed.
        throw;
    }
    list.RemoveListEntry(recNo);
    list.ColourListRows();
}

std::int32_t DuplicateListedItem(ScheduleList& list, std::int32_t recNo, const std::string& description) {
    // A throw from DuplicateItem leaves the list unchanged; otherwise the original's entry is
    // copied under the new record number and sorting then moves it into place.
    const std::int32_t copy = DuplicateItem(recNo, description);
    list.CopyListEntry(recNo, copy);
    list.SortScheduleList();
    list.ColourListRows();
    return copy;
}

std::string ItemCommandFailure(const std::string& what, const std::exception& cause) {
    return "The scheduled item could not be " + what + ": " + cause.what();
}

std::string ConfirmItemDeletionText(const std::string& title) {
    return "You have requested to delete the currently selected scheduled item which has the following title: "
           "\r\r" +
           title + ".  \r\rIs this correct?";
}

std::string DuplicatedMessage(std::int32_t original, std::int32_t duplicate) {
    return "Record now duplicated.\n\nOriginal record ID number is " + std::to_string(original) +
           "\nDuplicate Record ID number is " + std::to_string(duplicate);
}

void OpenDocumentation(std::int32_t recNo) {
    std::string document;
    SchedItemGetDocument(recNo, document);
    MORLaunchNoWait(document.c_str(), "", UserMsgFilesDir().c_str(), 1);
}

std::string CustomDateText(TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    // kMonthDayYear and kWholeMonthYear are year values that mark a date repeating every year or
    // one covering a whole month; any other year is formatted as an ordinary date.
    if (p.year == kMonthDayYear)
        return FormatDateTime("mmm dd hh:mm am/pm", value);
    if (p.year == kWholeMonthYear)
        return FormatDateTime("mmm hh:mm am/pm", value);
    return FormatDateTime("mmm dd, yyyy, ddd hh:mm am/pm", value);
}

std::vector<std::pair<std::string, std::string>> CustomRunDateRows(std::int32_t recNo) {
    std::vector<std::pair<std::string, std::string>> rows;
    TMOR_Apollo handle(DatesToIncludeForRecNoPath());
    TableOpen(handle);
    // Rows come in table order, and the scan stops once kMaxDateEntries matching rows are
    // collected, so any later dates of the item are not shown.
    for (auto& t = handle.table(); !t.eof() && rows.size() < kMaxDateEntries; t.skip())
        if (t.getInteger("REC_NO") == recNo)
            rows.emplace_back(CustomDateText(t.getDouble("INCLUDE_DT")), t.getString("DT_DESC"));
    TableClose(handle);
    return rows;
}

// Builds the line that ApplyChangeMessage parses back: code 106 for item 42 gives "refresh 106
// 42".
std::string RefreshMessage(int code, std::int32_t recNo) {
    return "refresh " + std::to_string(code) + " " + std::to_string(recNo);
}

std::string DeletedMessage(std::int32_t recNo) {
    return "deleted " + std::to_string(recNo);
}

std::string SortChangedMessage() {
    return "sort";
}
std::string OptionsChangedMessage() {
    return "options";
}

bool ApplyChangeMessage(ScheduleList& list, const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "refresh") {
        int code = 0;
        std::int32_t recNo = 0;
        // A missing code or number, or a record number of zero or below, rejects the line without
        // touching the list.
        if (!(in >> code >> recNo) || recNo <= 0)
            return false;
        if (code == 108 && list.FindListEntry(recNo) > 0)
            code = 109; // already listed: reload it instead of adding it twice
        list.RefreshScheduleList(code, {recNo});
        return true;
    }
    // The sort line reloads the sort settings from the config file before resorting, so the list
    // follows what was saved outside the window.
    if (word == SortChangedMessage()) {
        list.sort = LoadSortSettings(ConfigIniPath());
        list.SortScheduleList();
        list.ColourListRows();
        return true;
    }
    if (word == "deleted") {
        std::int32_t recNo = 0;
        if (!(in >> recNo))
            return false;
        list.RemoveListEntry(recNo);
        list.ColourListRows();
        return true;
    }
    // Any other first word, the options line included, gives false and leaves the line to the
    // caller.
    return false;
}

StopRunOutcome StopItemRun(std::int32_t recNo, const std::string& userId, std::chrono::milliseconds wait) {
    StopRunOutcome outcome;
    // RequestRunStop returns how many runs were asked and fills notAsked with the reason one could
    // not be; when none was asked this returns at once with ended still false.
    outcome.asked = RequestRunStop(AppDir(), recNo, &outcome.notAsked);
    if (outcome.asked == 0)
        return outcome;
    TSchedRecord item;
    try {
        SchedItemGet(recNo, item);
        // A read that throws leaves tracked true, and a read that comes back with another record
        // number also sets it true.
        outcome.tracked = item.REC_NO != recNo || item.TRACK_ITEM;
    } catch (const std::exception&) {
    }
    std::string user = blankControlCharacters(userId.empty() ? std::string("(none)") : userId);
    std::replace(user.begin(), user.end(), '^', ' '); // the entry stays one entry
    if (auto problem = WriteOperationLog("ItemCommands^StopItemRun^Item " + std::to_string(recNo) + ": " +
                                         std::to_string(outcome.asked) + " run" + (outcome.asked == 1 ? "" : "s") +
                                         " asked to stop by user " + user))
        outcome.notLogged = *problem;
    // ended is re-evaluated on every pass, so it holds the last count taken. With a zero wait the
    // deadline has already passed and the count is taken once without sleeping; a 1000 ms wait
    // polls about every 100 ms, roughly eleven times at most.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!(outcome.ended = ActiveRunCount(AppDir(), recNo) == 0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return outcome;
}

std::string StopRunMessage(std::int32_t recNo, const StopRunOutcome& outcome) {
    const std::string item = "item " + std::to_string(recNo);
    if (outcome.asked == 0)
        return outcome.notAsked.empty() ? "No run of " + item + " is in progress."
                                        : "The run of " + item + " could not be asked to stop: " + outcome.notAsked;
    std::string text;
    // The untracked text is chosen before ended is looked at, since an untracked program is not
    // waited for and only its restarts end.
    if (!outcome.tracked)
        text = "The restarts of " + item +
               " were ended.  Its program is not tracked by Kelvane, so it goes on "
               "running until it ends by itself.";
    else if (outcome.ended)
        text = "The run of " + item + " was stopped.";
    else
        text = "The run of " + item +
               " was asked to stop; its program is given five seconds to end before it is "
               "killed.";
    // Partial failures are appended after the main sentence, so one message can report a stop
    // together with a run that could not be asked or a missing log entry.
    if (!outcome.notAsked.empty())
        text += "  Another run of " + item + " could not be asked to stop: " + outcome.notAsked;
    if (!outcome.notLogged.empty())
        text += "  The operation log could not record the stop: " + outcome.notLogged;
    return text;
}

} // namespace kelvane
