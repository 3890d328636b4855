#pragma once

#include "DateTime.h"
#include "store/SchedRecord.h"
#include "users/UserRights.h"

#include <array>
#include <optional>
#include <string>

namespace kelvane {

// Units TaskPropertiesValidations and TaskPropertiesSave: turning what the item editor holds into a row of
// the schedule table. The editor (or kelvanectl) gathers its controls into EditorValues; the save checks
// them in a fixed order with fixed messages and writes the row.

enum class EditorMode { Edit = 1, Add = 2 };

// What the editor's controls hold at the moment of saving.
struct EditorValues {
    int typeIndex = 1;
    std::string maxSecondsText = "0";
    bool useNowAsBegin = false; // "Use Date\Time At Moment Of Save.  Once Only."
    TDateTime beginDate = 0, beginTime = 0, endDate = 0, endTime = 0;
    bool neverEnds = true;
    TDateTime onceDate = 0, onceTime = 0;
    TDateTime periodTime = 0; // types 1 to 3
    int dayIndex = 0;         // type 2: 0 = Sunday; type 3: 0 = the 1st
    int yearMonthIndex = 0, yearDayIndex = 0;
    TDateTime yearTime = 0;
    TDateTime intervalTime = 0;
    int quantityIndex = 0, unitIndex = 0; // quantity 1 = index 0; unit 1 (minutes) = index 0
    std::array<bool, 7> excludedDays{};   // Sunday .. Saturday
    std::string title, command, parameters, workingDirectory, description, document, soundFile;
    bool playBefore = true;
    bool confirm = false;
    bool logOk = true, logBad = true, logMissingFiles = false, logMissingWindows = false;
    std::string maxRunsText = "0", totalRunsText = "0", maxLogText = "100";
    int displayOption = 0;
    bool track = true, multipleInstances = true, grace = true;
    int graceMinutes = 0; // GDSMINUTES: the grace window, 1 to 1440; 0 for the five minutes of old
    int shownRevision = 0;
    // Item files may set the columns no window changes (REC_STAT, RUN_ONCE, TYP_JOB): the save
    // then stores the record's values of them instead of keeping the row's.
    bool storeCarriedColumns = false;
};

struct SaveResult {
    bool saved = false;  // false: refused or failed by `message`; the tables are as they were
    std::string message; // the refusal, or why the write failed ("Record already in use!" for a locked table)
    std::string control; // object name of the editor control the refusal is about; empty when none
    std::int32_t recNo = 0;
    int refreshCode = 0;         // 108 for an added item, 109 for a changed one
    std::string adminUpdateNote; // "System error determining Admin update status" when that happened
};

// Saves the item in the order of the save: gathers, refuses control characters in one-line boxes, checks
// ownership, working folder, command, end of schedule, pre-defined command, begin after end, sound file,
// once-only date; then writes the row and, once it is written, drops the lists of utilities the item does
// not use and the dates to exclude of types 0, 65, 66, and advances the record numbering of a new item. A
// refused or failed save changes no table. `record` is the editor's working copy; it is updated.
//
// Several writers share the table: an edit is refused when the stored revision is no longer the one the
// editor showed. With `loaded` (the item as the editor read it), the columns that other operations change
// meanwhile (active flag, run counts, restart fields) keep the stored value unless this edit changed them.
SaveResult SaveScheduledItem(EditorMode mode, std::int32_t recNo, TSchedRecord& record, EditorValues values,
                             const TCurrentUser& user, TDateTime now, const TSchedRecord* loaded = nullptr);

// The Cancel clean-up of an unsaved new item: removes what the sub-dialogs may have stored under its number
// and gives the number back when nothing was issued after it.
void AbandonNewItem(EditorMode mode, bool saveAttempted, std::int32_t recNo);

// A new item as the editor prepares it, for the current user at `now`.
TSchedRecord NewItemRecord(std::int32_t recNo, const std::string& userId, TDateTime now);
// The controls as the editor fills them from an item (its load), ready to be saved again.
EditorValues ValuesFromRecord(const TSchedRecord& record, EditorMode mode);

// The weekly interval rule: with an interval of whole weeks (days: a multiple of 7; hours: 168 or a
// multiple of it) the item would always land on the begin's weekday, so that weekday cannot be excluded.
struct WeeklyIntervalCheck {
    bool keep = true; // false: `weekday` (1 = Sunday) was removed from the exclusions
    int weekday = 0;
    std::string message;
};
enum class IntervalUnitKind { Days, Hours };
WeeklyIntervalCheck CheckWeeklyIntervalExclusion(IntervalUnitKind unit, int quantity, TDateTime begin,
                                                 std::array<bool, 7>& excludedDays);

// Time ranges: the first enabled range whose To time lies before its From time (1..4), with the message.
std::optional<std::pair<int, std::string>> CheckTimeRanges(const TSchedRecord& record);
// Whether all seven days are excluded (not allowed), and the message that says so.
bool AllDaysExcluded(const std::array<bool, 7>& excludedDays);
constexpr const char* kAllDaysExcludedMessage =
    "You have selected to exclude every day \nof the week for your schedule.  This is \nnot allowed.  You must "
    "allow your scheduled \nitem to run on at least one day of the \nweek otherwise it will never run.";

// The digits of the checked boxes, "1" Sunday to "7" Saturday, in that order.
std::string ExcludedDaysText(const std::array<bool, 7>& boxes);
std::array<bool, 7> ExcludedDaysBoxes(const std::string& text);

} // namespace kelvane
