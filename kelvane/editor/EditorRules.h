#pragma once

#include "DateTime.h"
#include "editor/ItemSave.h"
#include "store/SchedRecord.h"
#include "users/UserRights.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvane {

// The rules of the item editor's controls, without the controls.

// The state of one open editor: its working copy of the item and what the controls cannot hold.
struct EditorState {
    TSchedRecord record; // record.Changed is the changed flag
    TSchedRecord loaded; // the item as it was read (edit mode), for the save's revision check
    std::int32_t recNo = 0;
    EditorMode mode = EditorMode::Add;
    std::string creator;
    int lastShownType = 9999;
    bool saveAttempted = false;
    bool viewOnly = false;
};

// Opening: an existing item read from its table (throws the table's error), or a new item with a freshly
// issued record number (0 when no number could be issued).
EditorState OpenExistingItem(std::int32_t recNo, const TCurrentUser& user);
EditorState OpenNewItem(const TCurrentUser& user, TDateTime now);

// The five groups of schedule controls; exactly one (or none) shows for a type.
enum class ScheduleGroup { None, OnceOnly, PredefinedPeriods, OnceEveryYear, TimeIntervals, LastOrFirstDay };

// What the "Scheduled Times" page shows for a type (and, for intervals, its unit 1 to 4).
struct ScheduleTypeDisplay {
    ScheduleGroup group = ScheduleGroup::None;
    bool dayList = false;       // predefined periods: the day-or-month list with its label
    std::string dayLabel;       // "Day Of Week" or "Day Of Month"
    bool beginEnd = true;       // the begin and end groups
    bool datesToExclude = true; // the "Dates To Exclude" button and indicator
    bool daysToExclude = false; // the seven day boxes
    bool timeRangeButton = false;
    bool intervalTime = false;
    bool customDatesPanel = false;
};
ScheduleTypeDisplay DisplayForType(int type, int intervalUnit);
// The entries of the day-or-month list: "Sunday" to "Saturday" for type 2, "1" to "31" for type 3.
std::vector<std::string> DayListEntries(int type);
// How many days the "Every Year" day list offers for a month: that month in `year`, February with a stored
// day 29 always 29.
int YearDayCount(int month, int year, int storedDay);

// The display option preset for a command: 1 for a utility, 3 when it names a .CMD or .BAT, else 0.
int PresetDisplayOption(const std::string& command);
// The text a maximum-logs or maximum-runs box keeps when left: "0" for blank, non-integer or negative text.
std::string RepairCountText(const std::string& text);
// The maximum-seconds box takes digits only; the message for anything else.
constexpr const char* kDigitsOnlyMessage = "Invalid value.  You may only type number values.";
bool IsDigitsOnly(const std::string& text);

// Texts of the indicators and labels.
std::string ValuesExistText(bool exist);              // "Values Exist" / "No Values Exist"
std::string YesNoText(bool yes);                      // "YES" / "NO"
bool TimeRangesExist(const TSchedRecord& record);     // any TR_EXCLUEn is "Y"
bool MinimumDiskSpaceSet(const TSchedRecord& record); // any of the three strings not blank
std::string FilePropertyDate(TDateTime value);        // the clock format, "NA" for 0
std::string CreatorText(const TSchedRecord& record);  // the author, marked when the Administrator changed it
std::string EditorCaption(const std::string& title);  // "Scheduled Item Properties - <title>"
constexpr const char* kEditorCaption = "Scheduled Item Properties";
constexpr const char* kViewOnlyNotice = "Your Access Rights Only Permit Viewing Of This Scheduled Item";
constexpr const char* kUnsavedQuestion = "Changes have not been saved.\nContinue without saving changes?\n";

// The file properties shown for a command: dates in the clock format, size, version; all "NA"/0 when the
// file does not exist. `record` receives the stored values.
struct FilePropertyTexts {
    std::string created, modified, size, version;
};
FilePropertyTexts RefreshFileProperties(const std::string& command, TSchedRecord& record);
// A utility chosen from the utility list has no file: its properties read "NA" and 0.
FilePropertyTexts ClearFileProperties(TSchedRecord& record);
FilePropertyTexts StoredFileProperties(const TSchedRecord& record);

// The folder the command browser starts in: the command's folder when it names a file, else the folder
// remembered in config.ini ("COMMAND PROPERTIES", "PREVIOUS COMMAND PATH") when it exists; empty otherwise.
std::string CommandBrowseFolder(const std::string& command, const std::string& configIni);
// After a file was chosen: its folder (no trailing slash), remembered for the next browse.
std::string RememberCommandFolder(const std::string& file, const std::string& configIni);

// Leaving the sound or documentation box with a path of a missing file: the message, else nullopt.
std::optional<std::string> MissingSoundFileMessage(const std::string& path);
std::optional<std::string> MissingDocumentMessage(const std::string& path);

// The help topic of the tab sheet at `index` (0 "Basic Information" ... 8 "Process Control").
std::string EditorHelpTopic(int index);

} // namespace kelvane
