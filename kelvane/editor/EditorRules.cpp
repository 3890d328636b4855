/*
 * Implements the item editor's rules apart from its controls. It opens an item into an
 * EditorState, picks which schedule controls a type shows, repairs and checks box texts, and
 * builds the indicator and file-property texts. Both open functions clear Changed last, so setting
 * up the record does not count as an edit. The file-property functions write into the record and
 * return their texts through StoredFileProperties. CommandBrowseFolder and RememberCommandFolder
 * share one config.ini key.
 */
#include "EditorRules.h"

#include "FileInfo.h"
#include "IniFile.h"
#include "MOR002.h"
#include "engine/DateTimeRoutines.h"
#include "settings/DisplayFormats.h"
#include "store/RecordNumbering.h"
#include "store/SchedItemInfo.h"
#include "utilities/ItemUtilities.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace kelvane {

namespace fs = std::filesystem;

namespace {

// An empty path is false without touching the file system. The error_code overload makes a failed
// check read as false instead of throwing.
bool isFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// "%.0f" rounds to a whole number without an exponent: 1536.0 gives "1536".
std::string numberText(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", value);
    return buf;
}

} // namespace

// `loaded` is copied from the record as read, before Changed is cleared. MayEditItem gets false
// here and true for a new item, and it is checked against the stored author.
EditorState OpenExistingItem(std::int32_t recNo, const TCurrentUser& user) {
    EditorState s;
    s.mode = EditorMode::Edit;
    s.recNo = recNo;
    SchedItemGet(recNo, s.record);
    s.loaded = s.record;
    s.creator = s.record.AUTHOR;
    s.viewOnly = !MayEditItem(user, false, s.record.AUTHOR);
    s.record.Changed = 0;
    return s;
}

// The record number is issued before the record is built, and the current user becomes both author
// and creator.
EditorState OpenNewItem(const TCurrentUser& user, TDateTime now) {
    EditorState s;
    s.mode = EditorMode::Add;
    s.recNo = IssueRecordNumber();
    s.record = NewItemRecord(s.recNo, user.userId, now);
    s.creator = user.userId;
    s.viewOnly = !MayEditItem(user, true, user.userId);
    s.record.Changed = 0;
    return s;
}

// Starts from the struct defaults: no group, with the begin/end groups and Dates To Exclude shown.
// For intervals, unit 3 shows both the day boxes and the interval time, but not the time-range
// button. Types 65 and 66 keep group None, and 66 adds the custom dates panel. Any type outside 0
// to 66 keeps all the defaults.
ScheduleTypeDisplay DisplayForType(int type, int unit) {
    ScheduleTypeDisplay d;
    switch (type) {
    case 0:
        d.group = ScheduleGroup::OnceOnly;
        d.beginEnd = d.datesToExclude = false;
        break;
    case 1:
        d.group = ScheduleGroup::PredefinedPeriods;
        d.daysToExclude = true;
        break;
    case 2:
        d.group = ScheduleGroup::PredefinedPeriods;
        d.dayList = true;
        d.dayLabel = "Day Of Week";
        break;
    case 3:
        d.group = ScheduleGroup::PredefinedPeriods;
        d.dayList = true;
        d.dayLabel = "Day Of Month";
        break;
    case 4:
        d.group = ScheduleGroup::OnceEveryYear;
        break;
    case 5:
        d.group = ScheduleGroup::TimeIntervals;
        d.daysToExclude = unit <= 3;
        d.timeRangeButton = unit == 1 || unit == 2;
        d.intervalTime = unit >= 3;
        break;
    case 65:
        d.beginEnd = d.datesToExclude = false;
        break;
    case 66:
        d.beginEnd = d.datesToExclude = false;
        d.customDatesPanel = true;
        break;
    default:
        if (type >= 6 && type <= 64)
            d.group = ScheduleGroup::LastOrFirstDay;
        break;
    }
    return d;
}

std::vector<std::string> DayListEntries(int type) {
    std::vector<std::string> entries;
    if (type == 2)
        for (int d = 1; d <= 7; ++d)
            entries.push_back(DayName(d));
    else if (type == 3)
        for (int d = 1; d <= 31; ++d)
            entries.push_back(std::to_string(d));
    return entries;
}

// February with a stored 29 offers 29 even in a common year. For example, month 2, year 2023 gives
// 29 with storedDay 29, but 28 with storedDay 28.
int YearDayCount(int month, int year, int storedDay) {
    if (month == 2 && storedDay == 29)
        return 29;
    return DaysInMonthOf(month, year);
}

// The predefined test uses the trimmed text. The extension test ignores ASCII case and matches
// anywhere in the text, so "run.bat.txt" also gives 3.
int PresetDisplayOption(const std::string& command) {
    if (IsPredefinedCommand(trimmed(command)))
        return 1;
    std::string upper = command;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    if (upper.find(".CMD") != std::string::npos || upper.find(".BAT") != std::string::npos)
        return 3;
    return 0;
}

// from_chars must consume the whole trimmed text. So " 7 " gives "7", while "12abc", "+5", "-3"
// and values too large for long long give "0".
std::string RepairCountText(const std::string& text) {
    const std::string t = trimmed(text);
    long long value = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size() || value < 0)
        return "0";
    return t;
}

// Empty text counts as digits only.
bool IsDigitsOnly(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string ValuesExistText(bool exist) {
    return exist ? "Values Exist" : "No Values Exist";
}

std::string YesNoText(bool yes) {
    return yes ? "YES" : "NO";
}

bool TimeRangesExist(const TSchedRecord& r) {
    return r.TR_EXCLUE1 == "Y" || r.TR_EXCLUE2 == "Y" || r.TR_EXCLUE3 == "Y" || r.TR_EXCLUE4 == "Y";
}

bool MinimumDiskSpaceSet(const TSchedRecord& r) {
    return !trimmed(r.MN_W_MEGS).empty() || !trimmed(r.DRIVE1).empty() || !trimmed(r.MN_MG_DR1).empty();
}

std::string FilePropertyDate(TDateTime value) {
    return value == 0 ? "NA" : FormatDateTime(CurrentDisplayFormats().dateClock, value);
}

std::string CreatorText(const TSchedRecord& r) {
    return r.ADMIN_UPDT == "Y" ? r.AUTHOR + " *Administrator made last update" : r.AUTHOR;
}

std::string EditorCaption(const std::string& title) {
    return std::string(kEditorCaption) + " - " + title;
}

FilePropertyTexts StoredFileProperties(const TSchedRecord& r) {
    return {FilePropertyDate(r.FILE_CRDT), FilePropertyDate(r.FILE_WRDT), numberText(r.FILE_SIZE), r.FILE_VER};
}

// GetFileInfo supplies the dates and size. Of the version details, only the version text is
// stored, trimmed, in FILE_VER. The returned texts are built from the updated record.
FilePropertyTexts RefreshFileProperties(const std::string& command, TSchedRecord& r) {
    TFileInfoRecord info;
    GetFileInfo(command, info);
    r.FILE_CRDT = info.created;
    r.FILE_WRDT = info.lastWrite;
    r.FILE_SIZE = info.size;
    char version[64] = {}, product[64] = {}, productVersion[64] = {}, company[64] = {};
    MORGetFileVerInfo(command.c_str(), version, product, productVersion, company);
    r.FILE_VER = trimmed(version);
    return StoredFileProperties(r);
}

// The size shows "NA" on screen although 0 is stored.
FilePropertyTexts ClearFileProperties(TSchedRecord& r) {
    r.FILE_CRDT = r.FILE_WRDT = 0;
    r.FILE_SIZE = 0;
    r.FILE_VER = "NA";
    return {"NA", "NA", "NA", "NA"};
}

// Utilities give no folder, and an existing file gives its parent. Text that is not blank but
// names no file gives nothing, so the remembered folder is used only when the box is blank. A
// failed config read also gives nothing.
std::string CommandBrowseFolder(const std::string& command, const std::string& configIni) {
    if (IsPredefinedCommand(trimmed(command)))
        return {};
    if (isFile(command))
        return fs::path(command).parent_path().string();
    if (!trimmed(command).empty())
        return {};
    try {
        IniFile ini;
        ini.load(configIni);
        const std::string folder = ini.value("COMMAND PROPERTIES", "PREVIOUS COMMAND PATH", "");
        return isFolder(folder) ? folder : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

// Trailing slashes are stripped, but a lone "/" is kept. The file is written only when the value
// differs. The folder is returned even when saving fails.
std::string RememberCommandFolder(const std::string& file, const std::string& configIni) {
    std::string folder = fs::path(file).parent_path().string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    try {
        IniFile ini;
        ini.load(configIni);
        if (ini.value("COMMAND PROPERTIES", "PREVIOUS COMMAND PATH", "") != folder) {
            ini.setValue("COMMAND PROPERTIES", "PREVIOUS COMMAND PATH", folder);
            ini.save(configIni);
        }
    } catch (const std::exception&) {
        // remembering the folder is a convenience; a folder name with a line break is simply not kept
    }
    return folder;
}

// A blank path is never reported as missing.
std::optional<std::string> MissingSoundFileMessage(const std::string& path) {
    if (trimmed(path).empty() || isFile(path))
        return std::nullopt;
    return std::string("Can not find the sound file you provided.");
}

std::optional<std::string> MissingDocumentMessage(const std::string& path) {
    if (trimmed(path).empty() || isFile(path))
        return std::nullopt;
    return std::string("Can not find the documentation file you provided.");
}

std::string EditorHelpTopic(int index) {
    static const char* const topics[] = {
        "Basic_Information_Tab", "Scheduled_Times_Tab", "Pre_Existing_Conditions", "Logs_Tab",
        "Sound_File_Tab",        "Misc_Options_Tab",    "Before_Startup_Tab",      "After_Completion_Tab",
        "Process_Control_Tab"};
    // Indexes 0 to 8 pick a tab's topic; any other index gives the general properties topic.
    return index >= 0 && index < 9 ? topics[index] : "Scheduled_Command_Properties";
}

} // namespace kelvane
