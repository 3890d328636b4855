/*
 * Checks, reads and rewrites an item's two lists of files that must exist, AND and OR, each a
 * table of REC_NO and FILE_PATH rows. LoadRequiredFilesValues fills the editor's grids through
 * ReadRequiredFiles and pads them to kMaxRequiredFiles slots, and RemoveRequiredFileSlot edits a
 * grid. SaveRequiredFiles checks each non-blank path with RequiredPathProblem, writes both lists
 * through ReplaceRequiredFiles in one transaction, and only after that commit sets the record's
 * list flags, so a failed write leaves the record as it was.
 */
#include "RequiredFiles.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "MORApolloHelpers.h"
#include "TableLayouts.h"
#include "Words.h"
#include "dbf/Transaction.h"
#include "logs/OperationLog.h"
#include "store/ItemDraft.h"

namespace kelvane {

namespace {

// The list's name in messages: "AND" for RequiredList::And, "OR" for any other value.
const char* tableOf(RequiredList list) {
    return list == RequiredList::And ? "AND" : "OR";
}

std::string tablePath(RequiredList list) {
    return list == RequiredList::And ? ReqFilesExistAndPath() : ReqFilesExistORPath();
}

// Entries keep their order; whitespace-only entries are dropped, but kept entries are not trimmed.
std::vector<std::string> nonBlank(const std::vector<std::string>& paths) {
    std::vector<std::string> kept;
    for (const std::string& p : paths)
        if (!trimmed(p).empty())
            kept.push_back(p);
    return kept;
}

// Marks the item's rows deleted, appends `paths` and packs, all in the open table; returns the paths it held.
std::vector<std::string> rewriteRows(TMOR_Apollo& handle, std::int32_t recNo, const std::vector<std::string>& paths) {
    auto& t = handle.table();
    std::vector<std::string> before;
    // The item's rows are found by comparing REC_NO on every row, not by a seek; markDeleted only
    // flags a row until TablePack removes it.
    for (t.goTop(); !t.eof(); t.skip()) {
        if (t.getInteger("REC_NO") != recNo)
            continue;
        before.push_back(t.getString("FILE_PATH"));
        t.markDeleted();
    }
    // Each path becomes its own committed row; an empty `paths` just clears the item's rows.
    for (const std::string& path : paths) {
        t.appendBlank();
        t.replaceInteger("REC_NO", recNo);
        t.replaceString("FILE_PATH", path);
        t.commit();
    }
    TablePack(handle);
    return before;
}

// Puts back the rows a replacement had already committed when its second table failed to commit.

std::optional<std::string> listProblem(const std::vector<std::string>& paths, RequiredList list) {
    // `n` counts only non-blank paths, so numbers match the list as saved: in {"a", " ", "b"}, a
    // problem in "b" is reported as Path 2.
    std::size_t n = 0;
    for (const std::string& path : paths) {
        if (trimmed(path).empty())
            continue;
        ++n;
        if (auto problem = RequiredPathProblem(path))
            return "Path " + std::to_string(n) + " of the " + tableOf(list) + " list " + *problem + ".";
    }
    // The count is checked after the loop, so a bad path is reported before an over-long list.
    if (n > kMaxRequiredFiles)
        return std::string("The ") + tableOf(list) + " list holds " + std::to_string(n) +
               " paths; a list holds at most " + std::to_string(kMaxRequiredFiles) + ".";
    return std::nullopt;
}

} // namespace

std::optional<std::string> RequiredPathProblem(std::string_view path) {
    // The checks run in this order, so a path that is both invalid UTF-8 and too long reports only
    // the encoding.
    if (!isValidUtf8(path))
        return std::string("is not UTF-8 text");
    // The path is one line of the run's files and of an item file.
    if (containsControlCharacter(path))
        return std::string("holds a line break, a tab or another control character, which a path of this list "
                           "cannot keep");
    // The limit is in bytes, so a multi-byte character counts by its size.
    if (path.size() > static_cast<std::size_t>(widths::Path))
        return "is longer than the " + std::to_string(widths::Path) + " bytes a path of this list can hold";
    return std::nullopt;
}

std::vector<std::string> ReadRequiredFiles(RequiredList list, std::int32_t recNo) {
    TMOR_Apollo handle(tablePath(list), 0);
    TableOpen(handle);
    std::vector<std::string> paths;
    for (auto& t = handle.table(); !t.eof(); t.skip()) {
        if (t.getInteger("REC_NO") != recNo)
            continue;
        std::string path = t.getString("FILE_PATH");
        // Blank FILE_PATH rows are skipped, so the result holds only non-blank paths, in table
        // order.
        if (!trimmed(path).empty())
            paths.push_back(std::move(path));
    }
    TableClose(handle);
    return paths;
}

std::optional<std::string> ReplaceRequiredFiles(std::int32_t recNo, const std::vector<std::string>* andPaths,
                                                const std::vector<std::string>* orPaths) {
    // Both lists are checked before the transaction begins, so a bad path in either list writes
    // neither; a null pointer leaves that list's table unopened and its rows untouched.
    if (andPaths)
        if (auto problem = listProblem(*andPaths, RequiredList::And))
            return problem;
    if (orPaths)
        if (auto problem = listProblem(*orPaths, RequiredList::Or))
            return problem;
    try {
        // Both lists are written together, so no reader sees one list new and the other old.
        dbf::Transaction transaction(ItemTablesFolder());
        TMOR_Apollo andTable(ReqFilesExistAndPath(), 0), orTable(ReqFilesExistORPath(), 0);
        if (andPaths) {
            TableOpen(andTable);
            rewriteRows(andTable, recNo, nonBlank(*andPaths));
        }
        if (orPaths) {
            TableOpen(orTable);
            rewriteRows(orTable, recNo, nonBlank(*orPaths));
        }
        CommitTables(transaction, {&andTable, &orTable});
    } catch (const std::exception& e) {
        WriteOperationLog("FilesThatMustExist^ReplaceRequiredFiles", "^Saving Paths^", e);
        return dbf::saveFailureMessage("The lists of files that must exist", e);
    }
    return std::nullopt;
}

std::optional<std::string> LoadRequiredFilesValues(std::int32_t recNo, const TSchedRecord& record,
                                                   RequiredFilesValues& values) {
    // Resetting first keeps no slot from an earlier load.
    values = RequiredFilesValues{};
    values.deleteAnd = record.DEL_AND_F;
    values.deleteOr = record.DEL_OR_F;
    std::optional<std::string> problem;
    try {
        values.andSlots = ReadRequiredFiles(RequiredList::And, recNo);
        values.orSlots = ReadRequiredFiles(RequiredList::Or, recNo);
    } catch (const std::exception& e) {
        WriteOperationLog("FilesThatMustExist^LoadRequiredFiles", "^DB Setup^", e);
        values.andSlots.clear();
        values.orSlots.clear();
        problem = "The lists of files that must exist could not be read, so they can not be changed now: " +
                  std::string(e.what());
    }
    // Shorter grids are padded with empty strings to kMaxRequiredFiles; longer ones keep their
    // length.
    for (auto* cells : {&values.andSlots, &values.orSlots})
        if (cells->size() < kMaxRequiredFiles)
            cells->resize(kMaxRequiredFiles);
    return problem;
}

std::vector<std::string> RemoveRequiredFileSlot(const std::vector<std::string>& cells, std::size_t row) {
    // A row past the end returns the grid unchanged.
    if (row >= cells.size())
        return cells;
    // Rows before `row` stay as they are, blanks included; later rows shift up with blanks
    // dropped, and the result is padded back to the old size. Removing row 2 of {"a", "", "b",
    // "c"} gives {"a", "", "c", ""}.
    std::vector<std::string> kept(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(row));
    for (std::size_t i = row + 1; i < cells.size(); ++i)
        if (!trimmed(cells[i]).empty())
            kept.push_back(cells[i]);
    kept.resize(cells.size());
    return kept;
}

std::optional<std::string> SaveRequiredFiles(std::int32_t recNo, const RequiredFilesValues& values,
                                             TSchedRecord& record) {
    struct Grid {
        const std::vector<std::string>& cells;
        const char* tab;
    };
    // Messages number rows from 1 counting blank rows, so the number is the grid row the user
    // sees, unlike listProblem's count.
    for (const Grid& grid :
         {Grid{values.andSlots, "Required Files Using AND"}, Grid{values.orSlots, "Required Files Using OR"}}) {
        std::size_t filled = 0;
        for (std::size_t row = 0; row < grid.cells.size(); ++row) {
            if (trimmed(grid.cells[row]).empty())
                continue;
            ++filled;
            if (auto problem = RequiredPathProblem(grid.cells[row]))
                return "The path in row " + std::to_string(row + 1) + " of " + grid.tab + " " + *problem +
                       ".  Please correct it before saving.";
        }
        if (filled > kMaxRequiredFiles)
            return std::string(grid.tab) + " holds " + std::to_string(filled) + " paths; a list holds at most " +
                   std::to_string(kMaxRequiredFiles) + ".  Please delete some before saving.";
    }
    const std::vector<std::string> andPaths = nonBlank(values.andSlots), orPaths = nonBlank(values.orSlots);
    // A write failure returns before the record is touched.
    if (auto failed = ReplaceRequiredFiles(recNo, &andPaths, &orPaths))
        return failed;
    // Changed is set only when a flag really differs, so saving the same lists again leaves it as
    // it was.
    const TSchedRecord before = record;
    record.FEXIST_AND = !andPaths.empty();
    record.DEL_AND_F = values.deleteAnd;
    record.FEXIST_OR = !orPaths.empty();
    record.DEL_OR_F = values.deleteOr;
    record.PREC_EXIST = record.FEXIST_AND || record.FEXIST_OR;
    if (record.FEXIST_AND != before.FEXIST_AND || record.FEXIST_OR != before.FEXIST_OR ||
        record.DEL_AND_F != before.DEL_AND_F || record.DEL_OR_F != before.DEL_OR_F ||
        record.PREC_EXIST != before.PREC_EXIST)
        record.Changed = 1;
    return std::nullopt;
}

} // namespace kelvane
