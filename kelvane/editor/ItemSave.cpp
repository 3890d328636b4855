#include "ItemSave.h"

#include "AppPaths.h"
#include "CommandPath.h"
#include "IniFile.h"
#include "MORApolloHelpers.h"
#include "TableLayouts.h"
#include "Words.h"
#include "dbf/Transaction.h"
#include "engine/DateTimeRoutines.h"
#include "logs/OperationLog.h"
#include "store/ItemDraft.h"
#include "store/ItemRows.h"
#include "store/RecordNumbering.h"
#include "store/SchedItemInfo.h"
#include "utilities/ItemUtilities.h"

#include <charconv>
#include <filesystem>

namespace kelvane {

namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// A date picker's day at a time picker's hour and minute; seconds dropped.
TDateTime dateAtTime(TDateTime date, TDateTime time) {
    return CombineDateAndTime(date, time);
}

int integerText(const std::string& text) {
    const std::string t = trimmed(text);
    int value = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), value);
    return res.ec == std::errc() && res.ptr == t.data() + t.size() ? value : 0;
}

bool isFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

const char* kWorkingDirectoryMessage =
    "The working directory you specified in the Working Directory box can not be found.  Be sure to specify the "
    "full path to the working directory.  Note the following example:\r\rCORRECT FORMAT   -->  c:\\windows\\temp\r\r"
    "INCORRECT FORMAT -->  temp\r\rINCORRECT FORMAT -->  \\temp\r\rINCORRECT FORMAT -->  windows\\temp\r\r";
const char* kCommandMessage =
    "The file name you specified in the Run Command box can not be found.  Be sure to specify the full file path "
    "and file name.  Note the following example:\r\rCORRECT FORMAT   -->  c:\\windows\\calc.exe\r\rINCORRECT FORMAT "
    "-->  calc.exe";
const char* kEndBeforeBeginMessage =
    "The end datetime you selected for when this schedule ends is before the scheduled begin date.  You may only "
    "select a schedule end date that is later than the schedule begin date. \r\rPlease set your schedule end date "
    "to a date and time later than your schedule begin date before saving. ";
const char* kEndBeforeNowMessage =
    "The end datetime you selected for when this schedule ends is before the current datetime on your computer.  "
    "You may only select end dates that are later than the current time on your computer. \r\rPlease set your "
    "schedule end date to a date and time later than your computer clock timebefore saving. ";
const char* kInvalidPreCommandMessage =
    "Invalid predefined command in the command box.  Try reselecting the predefined command to make its text "
    "display correctly. ";
const char* kBeginAfterEndMessage =
    "The begin datetime you selected for when this schedule begins is after the date you specified this schedule "
    "should end. Please set your scheduled begin datatime to a value that is before the datetime the schedule is "
    "to end.  ";
const char* kSoundMessage =
    "The wav file you specified in the options panel can not be found.  Be sure to specify the full file path and "
    "file name.  Note the following example:\n\nCORRECT FORMAT   -->  c:\\windows\\media\\chimes.wav\n\nINCORRECT "
    "FORMAT -->  chimes.wav";
const char* kOnceInThePastMessage =
    "The date and time you selected to run your command is before the current date and time on your computer.  "
    "You may only set commands to run on a date and time later than yout computer clock. \r\rPlease set the date "
    "and time to run your command to a  date and time later than your computer clock before saving. ";

SaveResult refused(const std::string& message, const char* control = "") {
    SaveResult r;
    r.message = message;
    r.control = control;
    return r;
}

// Boxes whose text must stay on one line: of a file (the execution profile), of a list, of a command line.
struct SingleLineField {
    const char* name;
    const char* control;
    const std::string* text;
    const char* column;
};

// The bytes a column of the schedule table holds.
std::size_t columnBytes(const char* column) {
    for (const auto& f : findDeliveredTable("ScheduleTable.dbf")->fields)
        if (f.name == column)
            return static_cast<std::size_t>(f.length);
    return std::string::npos;
}

std::optional<SaveResult> controlCharacterRefusal(const EditorValues& v, const TSchedRecord& r) {
    const SingleLineField fields[] = {
        {"Title", "EditTaskName", &v.title, "TITLE"},
        {"Item To Schedule", "EditRunCommand", &v.command, "COMMAND"},
        {"Item Parameters", "EditRunCommandParms", &v.parameters, "PARMS"},
        {"Working Directory", "EditWorkingDir", &v.workingDirectory, "WRK_DIR"},
        {"Location Of Documentation File", "EditDocFilePath", &v.document, "DOCUMENT"},
        {"Location Of Sound File", "EditWavFilePath", &v.soundFile, "WAV_FILE"},
        {"Directory On Disk Drive To Perform Minimum Disk Space Check", "ButtonMinDiskSpace", &r.DRIVE1, "DRIVE1"},
        {"Minimum Free Megabytes On Drive Where The System Is Installed", "ButtonMinDiskSpace", &r.MN_W_MEGS,
         "MN_W_MEGS"},
        {"Minimum Free Megabytes On User Defined Drive", "ButtonMinDiskSpace", &r.MN_MG_DR1, "MN_MG_DR1"},
    };
    for (const auto& f : fields) {
        if (containsControlCharacter(*f.text))
            return refused(std::string("The ") + f.name +
                               " box holds a line break, a tab or another control character, which it cannot "
                               "keep.  Please remove it before saving.",
                           f.control);
        // The column holds UTF-8 bytes: longer text would be cut without a word.
        if (const std::size_t bytes = columnBytes(f.column); f.text->size() > bytes)
            return refused(std::string("The text of the ") + f.name + " box takes more than the " +
                               std::to_string(bytes) + " bytes it is stored in.  Please shorten it before saving.",
                           f.control);
    }
    // A time limit beyond what the column holds would be read as no limit at all.
    const std::string seconds = trimmed(v.maxSecondsText);
    long long limit = 0;
    auto parsed = std::from_chars(seconds.data(), seconds.data() + seconds.size(), limit);
    if (!seconds.empty() && (parsed.ec != std::errc() || limit > 2147483647LL))
        return refused("The maximum seconds allowed for the item to run can be at most 2147483647.",
                       "EditMaxSecondsAllowedToRun");
    return std::nullopt;
}

// The save found the item changed by someone else since the editor read it.
class StaleItem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A number that an item already holds (a save of a new item with a number issued twice).
class NumberTaken : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Columns that other operations change while an editor is open: suspend and resume, the launch's count of
// runs with pre-conditions, ending restarts, the run totals. The save writes them only when it changed them.
void keepOtherWriters(TSchedRecord& w, const TSchedRecord& loaded, const TSchedRecord& stored) {
    auto keep = [&](auto member) {
        if (w.*member == loaded.*member)
            w.*member = stored.*member;
    };
    keep(&TSchedRecord::ACTIVE);
    keep(&TSchedRecord::TTLPRERUN);
    keep(&TSchedRecord::TTL_EXECS);
    keep(&TSchedRecord::TTL_MISSED);
    keep(&TSchedRecord::TTL_GOOD);
    keep(&TSchedRecord::TTL_ERRS);
    keep(&TSchedRecord::RSTART_EX);
    keep(&TSchedRecord::INFINSTART);
    keep(&TSchedRecord::RESTARTS);
    keep(&TSchedRecord::DELAYSECS);
    keep(&TSchedRecord::EXCLDTLIST);
    keep(&TSchedRecord::INCLDTLIST);
}

// The flags of the item's lists that the editor's draft rewrites, set from what the lists hold.
using ListFlags = std::vector<std::pair<bool TSchedRecord::*, bool>>;

ListFlags draftListFlags(std::int32_t recNo, bool dropExcludedDates) {
    ListFlags flags;
    if (dropExcludedDates)
        flags.emplace_back(&TSchedRecord::EXCLDTLIST, false); // the dates go with this save
    const ItemDraft* draft = ItemDraft::find(recNo);
    if (!draft)
        return flags;
    const std::pair<std::string, bool TSchedRecord::*> lists[] = {
        {DatesToExcludeForRecNoPath(), &TSchedRecord::EXCLDTLIST},
        {DatesToIncludeForRecNoPath(), &TSchedRecord::INCLDTLIST},
        {ReqFilesExistAndPath(), &TSchedRecord::FEXIST_AND},
        {ReqFilesExistORPath(), &TSchedRecord::FEXIST_OR},
    };
    for (const auto& entry : draft->pending())
        for (const auto& [table, flag] : lists)
            if (entry.realPath == table && !(dropExcludedDates && flag == &TSchedRecord::EXCLDTLIST))
                flags.emplace_back(flag, draft->rowCount(table) > 0);
    return flags;
}

// Writes the row under the table's lock, from the read of the stored row to the commit; `r` takes the
// written values only when the write succeeded.
void writeRow(EditorMode mode, std::int32_t recNo, TSchedRecord& r, const EditorValues& v, const TCurrentUser& user,
              TDateTime now, const TSchedRecord* loaded, const std::vector<std::string>& dropTables,
              const ListFlags& listFlags, SaveResult& result) {
    // The row, the editor's side lists and the lists the item no longer uses are written together; the
    // schedule table's lock is taken first, then the side tables' in their fixed order.
    dbf::Transaction transaction(DatabaseDir());
    TMOR_Apollo handle(ScheduleTablePath(), 0);
    TableOpen(handle);
    auto& t = handle.table();
    TSchedRecord w = r;
    w.REC_NO = recNo;
    w.REV_NO = v.shownRevision + 1;
    w.TITLE = v.title;
    w.COMMAND = v.command;
    w.PARMS = v.parameters;
    w.WRK_DIR = v.workingDirectory;
    w.DESC = v.description;
    w.TYP_SC = v.typeIndex;
    if (w.TYP_SC == 0 || w.TYP_SC == 66)
        w.SC_BG_DT = now;
    if (v.neverEnds || w.TYP_SC == 0 || w.TYP_SC == 66)
        w.SC_END_DT = EncodeDate(9999, 12, 1);
    w.LOG_OK = v.logOk;
    w.LOG_BAD = v.logBad;
    w.LOG_MSF = v.logMissingFiles;
    w.LOG_MSW = v.logMissingWindows;
    for (const auto& [flag, value] : listFlags)
        w.*flag = value;
    w.PREC_EXIST = w.FEXIST_AND || w.FEXIST_OR;
    w.DOCUMENT = v.document;
    w.MAX_PRUNS = integerText(v.maxRunsText);
    w.TTLPRERUN = integerText(v.totalRunsText);
    w.MAX_LOG = integerText(v.maxLogText);
    w.WAV_FILE = v.soundFile;
    w.WAV_PLAY = v.playBefore ? "b" : "a";
    w.CONFIRM = v.confirm;
    w.SHOWOPTS = std::to_string(v.displayOption);
    w.TRACK_ITEM = v.track;
    w.MULT_INST = v.multipleInstances;
    w.GDS_USED = v.grace;
    w.GDSMINUTES = static_cast<std::int16_t>(v.graceMinutes);
    w.LST_RUN_DT = w.SC_BG_DT; // the schedule begin just written
    if (w.AUTHOR == user.userId) {
        w.ADMIN_UPDT = "N";
    } else if (user.userId == kAdministrator) {
        w.ADMIN_UPDT = "Y";
    } else {
        result.adminUpdateNote = "System error determining Admin update status";
        w.ADMIN_UPDT = "N";
    }
    if (mode == EditorMode::Edit) {
        if (!SeekItemRow(t, recNo))
            throw StaleItem("This scheduled item was deleted by another user or program after you opened it.  "
                            "Your changes were not saved.");
        TSchedRecord stored;
        readScheduleRow(t, stored);
        if (stored.REV_NO != v.shownRevision)
            throw StaleItem("This scheduled item was changed by another user or program after you opened it "
                            "(you opened revision " +
                            std::to_string(v.shownRevision) + ", revision " + std::to_string(stored.REV_NO) +
                            " is stored now).  Your changes were not saved; close the item and open it again.");
        if (loaded)
            keepOtherWriters(w, *loaded, stored);
        // Flags of the lists this save writes follow those lists, whatever others stored meanwhile.
        for (const auto& [flag, value] : listFlags)
            w.*flag = value;
    } else {
        if (SeekItemRow(t, recNo))
            throw NumberTaken("Record number " + std::to_string(recNo) + " is already taken");
        t.appendBlank();
    }
    t.edit();
    for (const auto& column : scheduleColumns()) {
        const std::string name = column.column;
        // Carried columns keep what the row holds; no operation of the system changes them.
        if (!v.storeCarriedColumns && (name == "REC_STAT" || name == "RUN_ONCE" || name == "TYP_JOB"))
            continue;
        writeScheduleColumn(t, column, w);
    }
    if (mode == EditorMode::Add)
        t.replaceLogical("STATUSFILE", true);
    t.commit();
    std::vector<std::unique_ptr<TMOR_Apollo>> side;
    std::vector<dbf::FileChange> files;
    PrepareSideTables(recNo, ItemDraft::find(recNo), dropTables, side, files);
    std::vector<TMOR_Apollo*> tables{&handle};
    for (auto& h : side)
        tables.push_back(h.get());
    CommitTables(transaction, tables, files);
    r = w;
}

} // namespace

std::string ExcludedDaysText(const std::array<bool, 7>& boxes) {
    std::string text;
    for (int i = 0; i < 7; ++i)
        if (boxes[i])
            text += static_cast<char>('1' + i);
    return text;
}

std::array<bool, 7> ExcludedDaysBoxes(const std::string& text) {
    std::array<bool, 7> boxes{};
    for (int i = 0; i < 7; ++i)
        boxes[i] = text.find(static_cast<char>('1' + i)) != std::string::npos;
    return boxes;
}

SaveResult SaveScheduledItem(EditorMode mode, std::int32_t recNo, TSchedRecord& r, EditorValues v,
                             const TCurrentUser& user, TDateTime now, const TSchedRecord* loaded) {
    // 1-3: what lives only in the controls.
    r.TYP_SC = v.typeIndex;
    r.MAXRUNTIME = integerText(v.maxSecondsText);
    r.INFINIWAIT = r.MAXRUNTIME <= 0;
    r.AUTH_DT = now;
    if (v.useNowAsBegin)
        v.beginDate = v.beginTime = now;
    r.SC_BG_DT = dateAtTime(v.beginDate, v.beginTime);
    r.SC_END_DT = dateAtTime(v.endDate, v.endTime);
    switch (v.typeIndex) {
    case 0: {
        r.O_DT_DT = dateAtTime(v.onceDate, v.onceTime);
        const TDateTime dayBefore = r.O_DT_DT - 1;
        r.SC_BG_DT = dayBefore < now ? now : dayBefore;
        r.SC_END_DT = r.O_DT_DT + 1;
        break;
    }
    case 1:
        r.O_DAY_TM = v.periodTime;
        break;
    case 2:
        r.O_WK_DAY = v.dayIndex + 1;
        r.O_WK_TM = v.periodTime;
        break;
    case 3:
        r.O_MT_DAY = v.dayIndex + 1;
        r.O_MT_TM = v.periodTime;
        break;
    case 4:
        r.O_YR_MT = v.yearMonthIndex + 1;
        r.O_YR_DAY = v.yearDayIndex + 1;
        r.O_YR_TM = v.yearTime;
        break;
    case 5:
        r.TI_TIME = v.intervalTime;
        r.TI_QTY = v.quantityIndex + 1;
        r.TI_UNIT = v.unitIndex + 1;
        break;
    default:
        break;
    }
    r.O_DAY_EXCL = ExcludedDaysText(v.excludedDays);

    // Text that would break the line of a run file is refused before anything else.
    if (auto refusal = controlCharacterRefusal(v, r))
        return *refusal;
    // 4: only the creator, or Administrator, saves an item.
    const std::string creator = mode == EditorMode::Add && r.AUTHOR.empty() ? user.userId : r.AUTHOR;
    if (creator != user.userId && user.userId != kAdministrator)
        return refused("Your user id, " + user.userId +
                       ", does not have proper authority to modify this scheduled "
                       "task.  Only the owner of user id " +
                       creator + " may modify this scheduled task.");
    r.AUTHOR = creator;
    const bool preCommand = contains(v.command, kPreCommandMark);
    // 5, 6: the working folder and the command must exist (not for the built-in utilities).
    if (!contains(v.workingDirectory, kPreCommandMark) && !v.workingDirectory.empty() && !isFolder(v.workingDirectory))
        return refused(kWorkingDirectoryMessage, "EditWorkingDir");
    if (!preCommand && !isFile(ResolveCommandPath(v.command, v.workingDirectory)))
        return refused(kCommandMessage, "EditRunCommand");
    // 7: the end of the schedule.
    if (r.TYP_SC != 0 && r.TYP_SC != 65) {
        if (r.SC_END_DT < r.SC_BG_DT)
            return refused(kEndBeforeBeginMessage, "DateEnd");
        if (r.SC_END_DT < now)
            return refused(kEndBeforeNowMessage, "DateEnd");
    }
    // 8: the utility.
    const std::string command = trimmed(v.command);
    if (preCommand && !IsPredefinedCommand(command))
        return refused(kInvalidPreCommandMessage, "EditRunCommand");
    // 9-11.
    if (r.TYP_SC != 65 && r.SC_BG_DT > r.SC_END_DT)
        return refused(kBeginAfterEndMessage, r.TYP_SC == 0 ? "DateOnce" : "DateBegin");
    if (!trimmed(v.soundFile).empty() && !isFile(v.soundFile))
        return refused(kSoundMessage, "EditWavFilePath");
    if (r.TYP_SC == 0 && r.O_DT_DT < now)
        return refused(kOnceInThePastMessage, "DateOnce");
    // 12: schedules that cannot use dates to exclude lose them (their rows go once the row is written).
    const bool dropExcludedDates = r.TYP_SC == 0 || r.TYP_SC == 65 || r.TYP_SC == 66;

    // 13: the row, with the lists of the utilities the item does not use and the dates it cannot use
    // dropped. A save either writes all of it or changes nothing.
    std::vector<std::string> dropTables;
    if (!contains(command, "MOR-PRECMD-MONITOR-FILES"))
        dropTables.push_back(FilesToMonitorPath());
    if (!contains(command, "MOR-PRECMD-PRINT-DOCUMENT"))
        dropTables.push_back(FilesToPrintPath());
    if (!contains(command, "MOR-PRECMD-CLOSE-APPLICATIONS"))
        dropTables.push_back(AppsToClosePath());
    if (dropExcludedDates)
        dropTables.push_back(DatesToExcludeForRecNoPath());
    SaveResult result;
    result.recNo = recNo;
    result.refreshCode = mode == EditorMode::Add ? 108 : 109;
    try {
        const ListFlags listFlags = draftListFlags(recNo, dropExcludedDates);
        writeRow(mode, recNo, r, v, user, now, loaded, dropTables, listFlags, result);
    } catch (const StaleItem& e) {
        return refused(e.what());
    } catch (const NumberTaken&) {
        return refused("Record already in use!");
    } catch (const dbf::LockedError&) {
        return refused("Record already in use!"); // another program holds the table; saving again may work
    } catch (const std::exception& e) {
        return refused("The scheduled item could not be saved: " + dbf::failureReason(e));
    }
    if (mode == EditorMode::Add)
        StoreNextRecNum(recNo);
    // 14.
    result.saved = true;
    r.Changed = 0;
    return result;
}

void AbandonNewItem(EditorMode mode, bool saveAttempted, std::int32_t recNo) {
    if (mode != EditorMode::Add || saveAttempted)
        return;
    // A number that an item holds after all (a save refused because the number was taken) is that item's.
    try {
        if (SchedItemExists(recNo))
            return;
    } catch (const std::exception&) {
        return;
    }
    // The number goes back only when nothing of the abandoned item is left to be found under it.
    bool clean = true;
    auto quietly = [&clean](auto&& step) {
        try {
            step();
        } catch (const std::exception&) {
            clean = false;
        }
    };
    for (const std::string& table : ItemSideTablePaths())
        quietly([&] { deleteItemRows(table, recNo, true); });
    quietly([&] { DeleteMessageFile(recNo); });
    quietly([&] { DeleteEmailDefinitionFiles(recNo); });
    quietly([&] {
        if (!deleteFileIfExists(RestartMarkerPath(recNo)))
            throw std::runtime_error("the restart marker stays");
    });
    if (clean)
        ReleaseRecordNumber(recNo);
}

TSchedRecord NewItemRecord(std::int32_t recNo, const std::string& userId, TDateTime now) {
    const DateParts p = DecodeDateTime(now);
    const TDateTime t = EncodeTime(p.hour, p.minute); // the current time to the minute
    TSchedRecord r;
    r.REC_NO = recNo;
    r.TYP_SC = 1;
    r.SC_BG_DT = now;
    r.SC_END_DT = EncodeDate(9999, 12, 1); // "Never Ends" is checked for a new item
    r.AUTH_DT = now;
    r.O_DT_DT = EncodeDate(p.year, p.month, p.day) + t;
    r.O_DAY_TM = r.O_WK_TM = r.O_MT_TM = r.O_YR_TM = r.LSTFRST_TM = t;
    r.O_WK_DAY = r.O_MT_DAY = r.O_YR_MT = r.O_YR_DAY = r.TI_QTY = r.TI_UNIT = 1;
    r.TI_TIME = r.BUSDAY_DT = now;
    r.TR_EXCLUE1 = r.TR_EXCLUE2 = r.TR_EXCLUE3 = r.TR_EXCLUE4 = "N";
    r.MAX_LOG = 100;
    r.TST_RUN = r.TST_STAT = "Y";
    r.ACTIVE = true;
    r.AUTHOR = userId;
    r.LOG_OK = r.LOG_BAD = true;
    r.WAV_PLAY = "b";
    r.SHOWOPTS = "0";
    r.TRACK_ITEM = r.MULT_INST = r.GDS_USED = true;
    r.GDSMINUTES = 5; // the grace window of old
    r.INFINIWAIT = true;
    return r;
}

EditorValues ValuesFromRecord(const TSchedRecord& r, EditorMode mode) {
    EditorValues v;
    v.typeIndex = r.TYP_SC;
    v.maxSecondsText = std::to_string(r.MAXRUNTIME);
    v.beginDate = v.beginTime = r.SC_BG_DT;
    v.endDate = v.endTime = r.SC_END_DT;
    v.neverEnds = DecodeDateTime(r.SC_END_DT).year == 9999;
    v.onceDate = v.onceTime = r.O_DT_DT;
    switch (r.TYP_SC) {
    case 1:
        v.periodTime = r.O_DAY_TM;
        break;
    case 2:
        v.periodTime = r.O_WK_TM;
        v.dayIndex = r.O_WK_DAY - 1;
        break;
    case 3:
        v.periodTime = r.O_MT_TM;
        v.dayIndex = r.O_MT_DAY - 1;
        break;
    default:
        break;
    }
    v.yearMonthIndex = r.O_YR_MT - 1;
    v.yearDayIndex = r.O_YR_DAY - 1;
    v.yearTime = r.O_YR_TM;
    v.intervalTime = r.TI_TIME;
    v.quantityIndex = r.TI_QTY - 1;
    v.unitIndex = r.TI_UNIT - 1;
    // The days-to-exclude boxes are shown, and so kept, for daily items and intervals of minutes, hours, days.
    if (r.TYP_SC == 1 || (r.TYP_SC == 5 && r.TI_UNIT >= 1 && r.TI_UNIT <= 3))
        v.excludedDays = ExcludedDaysBoxes(r.O_DAY_EXCL);
    v.title = r.TITLE;
    v.command = r.COMMAND;
    v.parameters = r.PARMS;
    v.workingDirectory = r.WRK_DIR;
    v.description = r.DESC;
    v.document = r.DOCUMENT;
    v.soundFile = r.WAV_FILE;
    v.playBefore = r.WAV_PLAY == "b";
    v.confirm = r.CONFIRM;
    v.logOk = r.LOG_OK;
    v.logBad = r.LOG_BAD;
    v.logMissingFiles = r.LOG_MSF;
    v.logMissingWindows = r.LOG_MSW;
    v.maxRunsText = std::to_string(r.MAX_PRUNS);
    v.totalRunsText = std::to_string(r.TTLPRERUN);
    v.maxLogText = std::to_string(r.MAX_LOG);
    v.displayOption = integerText(r.SHOWOPTS);
    v.track = r.TRACK_ITEM;
    v.multipleInstances = r.MULT_INST;
    v.grace = r.GDS_USED;
    v.graceMinutes = r.GDSMINUTES;
    v.shownRevision = mode == EditorMode::Edit ? r.REV_NO : 0;
    return v;
}

WeeklyIntervalCheck CheckWeeklyIntervalExclusion(IntervalUnitKind unit, int quantity, TDateTime begin,
                                                 std::array<bool, 7>& excludedDays) {
    WeeklyIntervalCheck check;
    const bool wholeWeeks =
        unit == IntervalUnitKind::Days ? quantity > 0 && quantity % 7 == 0 : quantity >= 168 && quantity % 168 == 0;
    const int weekday = DayOfWeek(begin);
    if (!wholeWeeks || !excludedDays[weekday - 1])
        return check;
    const std::string day = DayName(weekday);
    check.keep = false;
    check.weekday = weekday;
    check.message = "Exclusion for " + day +
                    " will be removed.\nThis is necessary because your interval\nis equal "
                    "to 7 days and your Begin Schedule\nday of week is " +
                    day + ".  This would result in\nyour schedule never running on " + day + ".";
    excludedDays[weekday - 1] = false;
    return check;
}

std::optional<std::pair<int, std::string>> CheckTimeRanges(const TSchedRecord& r) {
    for (int n = 1; n <= 4; ++n) {
        const TimeRange range = timeRange(r, n);
        if (range.enabled != "Y")
            continue;
        const DateParts from = DecodeDateTime(range.from), to = DecodeDateTime(range.to);
        if (to.hour * 60 + to.minute < from.hour * 60 + from.minute)
            return std::make_pair(n, std::string("From time can not be later than To time."));
    }
    return std::nullopt;
}

bool AllDaysExcluded(const std::array<bool, 7>& excludedDays) {
    for (bool day : excludedDays)
        if (!day)
            return false;
    return true;
}

} // namespace kelvane
