// Defining items without a window: add, edit, export.
#include "CtlFrame.h"
#include "CtlLogin.h"
#include "InstanceChannel.h"
#include "dbf/FileIo.h"
#include "editor/DateListBuilder.h"
#include "editor/EditorRules.h"
#include "editor/ItemFile.h"
#include "editor/ItemFileUtilities.h"
#include "editor/ItemSave.h"
#include "editor/RequiredFiles.h"
#include "engine/DateTimeRoutines.h"
#include "engine/ItemCommands.h"
#include "store/ItemDraft.h"
#include "store/RecordNumbering.h"
#include "store/RestartMarker.h"
#include "store/SchedItemInfo.h"
#include "utilities/ItemUtilities.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <ostream>
#include <unistd.h>

namespace kelvane::ctl {

namespace {

std::string readInput(const std::string& file) {
    if (file == "-")
        return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    std::string text;
    if (!dbf::readFile(file, text))
        throw CommandError("no such file: " + file);
    return text;
}

// Messages of the save are written for message boxes; a terminal wants line feeds.
std::string forTerminal(std::string text) {
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

ItemFileUtilities readUtilities(const std::string& text) {
    ItemFileUtilities sections;
    if (auto problem = ParseItemFileUtilities(text, sections))
        throw CommandError(*problem);
    return sections;
}

// The item's flags follow the sections given, unless the file sets them itself (an exported item whose
// list exists but is switched off); an edit without a section keeps what is stored.
void settleUtilityFlags(TSchedRecord& record, const ItemFileUtilities& sections, bool adding,
                        const std::vector<std::string>& given) {
    if (auto problem = UnusedUtilitySection(sections, record.COMMAND))
        throw CommandError(*problem);
    const bool flagGiven = std::find(given.begin(), given.end(), "SIMPLER_EX") != given.end();
    if ((sections.programs || adding) && !flagGiven)
        record.SIMPLER_EX = sections.programs && !sections.programs->empty();
    const bool parametersGiven = std::find(given.begin(), given.end(), "KVSYSPARMS") != given.end();
    if ((sections.systemParameters || adding) && !parametersGiven)
        record.KVSYSPARMS = sections.systemParameters.has_value();
}

void storeUtilities(std::int32_t recNo, const ItemFileUtilities& sections, bool adding) {
    if (auto failed = StoreItemFileUtilities(recNo, sections, adding))
        throw CommandError("the item was not saved: " + forTerminal(*failed));
}

void applyFile(const std::string& text, TSchedRecord& record, std::vector<std::string>& given) {
    if (auto problem = ApplyItemFile(text, record, &given))
        throw CommandError(*problem);
}

ItemFileLists readLists(const std::string& text) {
    ItemFileLists lists;
    if (auto problem = ParseItemFileLists(text, lists))
        throw CommandError(*problem);
    return lists;
}

// The row tells a launch whether to check a list, so it follows what the list will hold once stored: the
// file's list, or the stored one when the file leaves that list alone.
void settleListFlags(TSchedRecord& record, const ItemFileLists& lists, std::int32_t recNo) {
    record.FEXIST_AND = lists.requiredAnd ? !lists.requiredAnd->empty()
                                          : recNo > 0 && !ReadRequiredFiles(RequiredList::And, recNo).empty();
    record.FEXIST_OR = lists.requiredOr ? !lists.requiredOr->empty()
                                        : recNo > 0 && !ReadRequiredFiles(RequiredList::Or, recNo).empty();
    record.EXCLDTLIST = lists.excludeDates ? !lists.excludeDates->empty()
                                           : recNo > 0 && !LoadItemDates(DateListKind::Exclude, recNo).empty();
    record.INCLDTLIST = lists.customDates ? !lists.customDates->empty()
                                          : recNo > 0 && !LoadItemDates(DateListKind::Include, recNo).empty();
}

// The save drops the dates to exclude of these schedule types: a list the file gives for one is refused
// rather than lost without a word.
void refuseUnusedExcludeDates(const TSchedRecord& record, const ItemFileLists& lists) {
    if (lists.excludeDates && !lists.excludeDates->empty() &&
        (record.TYP_SC == 0 || record.TYP_SC == 65 || record.TYP_SC == 66))
        throw CommandError("[EXCLUDE_DATES]: schedule type " + std::to_string(record.TYP_SC) +
                           " does not use dates to exclude; this item would lose them");
}

void storeDates(std::int32_t recNo, DateListKind kind, const std::vector<DatesListRec>* entries) {
    if (!entries)
        return;
    if (auto failed = SaveItemDates(kind, recNo, *entries, false)) // the save sets the flag
        throw CommandError("the item was not saved: " + forTerminal(*failed));
}

void storeLists(std::int32_t recNo, const std::vector<std::string>* andPaths, const std::vector<std::string>* orPaths) {
    if (!andPaths && !orPaths)
        return;
    if (auto failed = ReplaceRequiredFiles(recNo, andPaths, orPaths))
        throw CommandError("the item was not saved: " + forTerminal(*failed));
}

bool wasGiven(const std::vector<std::string>& given, const char* key) {
    return std::find(given.begin(), given.end(), key) != given.end();
}

// Saves as the editor does, with the editor's interactive rules applied first; returns the record number.
// `loaded` is the item as it was read before the file changed it.
std::int32_t save(Context& ctx, EditorMode mode, std::int32_t recNo, TSchedRecord& record, const TCurrentUser& user,
                  const std::vector<std::string>& given, const TSchedRecord* loaded = nullptr) {
    EditorValues values = ValuesFromRecord(record, mode);
    for (const char* carried : {"REC_STAT", "RUN_ONCE", "TYP_JOB"})
        values.storeCarriedColumns = values.storeCarriedColumns || wasGiven(given, carried);
    if (record.TYP_SC == 5 && (record.TI_UNIT == 2 || record.TI_UNIT == 3)) {
        const auto check =
            CheckWeeklyIntervalExclusion(record.TI_UNIT == 3 ? IntervalUnitKind::Days : IntervalUnitKind::Hours,
                                         record.TI_QTY, record.SC_BG_DT, values.excludedDays);
        if (!check.keep)
            ctx.err << forTerminal(check.message) << "\n";
    }
    const SaveResult result = SaveScheduledItem(mode, recNo, record, values, user, Now(), loaded);
    if (!result.saved || !result.message.empty())
        throw CommandError(forTerminal(result.message));
    if (!result.adminUpdateNote.empty())
        ctx.err << "kelvanectl: " << result.adminUpdateNote << "\n";
    InstanceChannel::send(ctx.appDir, RefreshMessage(result.refreshCode, recNo));
    return recNo;
}

// Restart fields given in an item file are settled as the restart settings dialog settles them: a chosen
// restart keeps the marker that lets the restarts go on, no restart removes it.
void settleRestartMarker(std::int32_t recNo, const TSchedRecord& record, const std::vector<std::string>& given) {
    if (!wasGiven(given, "RSTART_EX") && !wasGiven(given, "RESTARTS") && !wasGiven(given, "INFINSTART"))
        return;
    if (record.RSTART_EX && (record.RESTARTS > 0 || record.INFINSTART)) {
        CreateRestartMarker(recNo);
    } else if (std::string marker; RestartMarkerExists(recNo, &marker)) {
        ::unlink(marker.c_str());
    }
}

int addCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 1, 1);
    const TCurrentUser& user = loggedInUser(ctx);
    if (auto refusal = AccessRefusal(user, ItemCommand::Add, ""))
        throw CommandError(*refusal);
    if (!MayEditItem(user, true, ""))
        throw CommandError(kViewOnlyNotice);
    const std::string text = readInput(args[0]);
    const ItemFileLists lists = readLists(text);
    const ItemFileUtilities utilities = readUtilities(text);
    TSchedRecord record = NewItemRecord(0, user.userId, Now());
    std::vector<std::string> given;
    applyFile(text, record, given); // a file that cannot be taken costs no number
    refuseUnusedExcludeDates(record, lists);
    settleListFlags(record, lists, 0);
    settleUtilityFlags(record, utilities, true, given);
    const std::int32_t recNo = IssueRecordNumber();
    if (recNo <= 0)
        throw CommandError("no record number could be issued: NextRecNum is locked or unreadable");
    record.REC_NO = recNo;
    // As choosing the command in the editor does: its folder becomes the working folder, and its file's
    // properties come along.
    if (!wasGiven(given, "WRK_DIR") && record.COMMAND.find('/') != std::string::npos &&
        record.COMMAND.find(kPreCommandMark) == std::string::npos)
        record.WRK_DIR = record.COMMAND.substr(0, std::max<std::size_t>(record.COMMAND.rfind('/'), 1));
    if (!wasGiven(given, "FILE_CRDT") && !wasGiven(given, "FILE_WRDT") && !wasGiven(given, "FILE_SIZE")) {
        TFileInfoRecord info;
        GetFileInfo(record.COMMAND, info);
        record.FILE_CRDT = info.created;
        record.FILE_WRDT = info.lastWrite;
        record.FILE_SIZE = info.size;
        if (!wasGiven(given, "FILE_VER"))
            record.FILE_VER = "NA";
    }
    try {
        // The lists and definitions go into a working copy first; the save writes them with the row in one
        // transaction, so a failed or killed add leaves nothing under the number.
        ItemDraft draft(recNo, true);
        {
            const DraftScope inDraft(recNo);
            settleRestartMarker(recNo, record, given);
            const std::vector<std::string> none;
            storeLists(recNo, lists.requiredAnd ? &*lists.requiredAnd : &none,
                       lists.requiredOr ? &*lists.requiredOr : &none);
            const std::vector<DatesListRec> noDates;
            storeDates(recNo, DateListKind::Exclude, lists.excludeDates ? &*lists.excludeDates : &noDates);
            storeDates(recNo, DateListKind::Include, lists.customDates ? &*lists.customDates : &noDates);
            storeUtilities(recNo, utilities, true);
        }
        save(ctx, EditorMode::Add, recNo, record, user, given);
    } catch (...) {
        ReleaseRecordNumber(recNo);
        throw;
    }
    ctx.out << recNo << "\n";
    return 0;
}

int editCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 2, 2);
    const std::int32_t recNo = parseRecordNumber(args[0]);
    const TCurrentUser& user = loggedInUser(ctx);
    TSchedRecord record = editableItem(user, recNo);
    const TSchedRecord loaded = record;
    const std::string text = readInput(args[1]);
    const ItemFileLists lists = readLists(text);
    const ItemFileUtilities utilities = readUtilities(text);
    std::vector<std::string> given;
    applyFile(text, record, given);
    refuseUnusedExcludeDates(record, lists);
    settleListFlags(record, lists, recNo);
    settleUtilityFlags(record, utilities, false, given);
    ItemDraft draft(recNo, false);
    {
        const DraftScope inDraft(recNo);
        settleRestartMarker(recNo, record, given);
        storeLists(recNo, lists.requiredAnd ? &*lists.requiredAnd : nullptr,
                   lists.requiredOr ? &*lists.requiredOr : nullptr);
        storeDates(recNo, DateListKind::Exclude, lists.excludeDates ? &*lists.excludeDates : nullptr);
        storeDates(recNo, DateListKind::Include, lists.customDates ? &*lists.customDates : nullptr);
        storeUtilities(recNo, utilities, false);
    }
    save(ctx, EditorMode::Edit, recNo, record, user, given, &loaded);
    return 0;
}

int exportCommand(const Command& self, Context& ctx, const std::vector<std::string>& args) {
    expectArgs(self, args, 1, 1);
    const std::int32_t recNo = parseRecordNumber(args[0]);
    const TSchedRecord record = permittedItem(loggedInUser(ctx), recNo, ItemCommand::ViewEdit);
    // All of it or nothing.
    const std::string text =
        ItemFileText(record) + ItemFileListsText(recNo) + ItemFileUtilitiesText(recNo, record.COMMAND);
    ctx.out << text;
    return 0;
}

} // namespace

std::vector<Command> itemFileCommands() {
    return {
        makeCommand("add", "FILE|-",
                    "add an item from an item file ([ITEM] with COLUMN=value keys; keys left out take the "
                    "defaults of a new item; optional [REQUIRED_AND] and [REQUIRED_OR] with one path a line, "
                    "[EXCLUDE_DATES] and [CUSTOM_DATES] with one date a line; the utilities' definitions in "
                    "[PRINT], [MONITOR], [CLOSE], [PROGRAMS], [SYSTEM_PARAMETERS], [POPUP_MESSAGE] or [POPUP_TEXT]); "
                    "prints its record number",
                    addCommand),
        makeCommand("edit", "N FILE|-",
                    "change the columns and the lists (files that must exist, dates, utilities' definitions) an item "
                    "file gives, then save item N",
                    editCommand),
        makeCommand("export", "N", "print item N as an item file", exportCommand),
    };
}

} // namespace kelvane::ctl
