/*
 * Loads, checks, saves and test-launches an item's simple list of programs to run.
 * SaveSimpleRunList checks every non-blank grid row with programProblem before it opens any table,
 * then, inside one transaction, sets the item's SIMPLER_EX flag (only for an existing item) and
 * rewrites the item's rows in the list table. TestRunProgram resolves the program the way a run
 * does and launches it without waiting.
 */
#include "SimpleRunList.h"

#include "AppPaths.h"
#include "CommandPath.h"
#include "IniFile.h"
#include "MOR002.h"
#include "MORApolloHelpers.h"
#include "TableLayouts.h"
#include "Words.h"
#include "dbf/Transaction.h"
#include "store/ItemDraft.h"
#include "store/SchedItemInfo.h"
#include "utilities/UtilityRows.h"

#include <filesystem>

namespace kelvane {

std::vector<SimpleProgram> LoadSimpleRunList(std::int32_t recNo) {
    std::vector<SimpleProgram> programs;
    ReadUtilityRows(SimplePrgmRunListPath(), recNo, [&](const dbf::Table& t) {
        programs.push_back(
            {t.getString("FILE_PATH"), t.getString("TITLE"), t.getString("PARMS"), t.getString("WRK_DIR")});
    });
    return programs;
}

std::string ProgramFolderText(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // The slash is kept, so "/opt/tool/run" gives "/opt/tool/"; a path with no slash gives an
    // empty box.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

std::optional<std::string> programProblem(const SimpleProgram& p, std::size_t row) {
    const std::string where = "Row " + std::to_string(row) + ": ";
    // The four boxes are checked in this order and only the first problem is reported, worded as
    // "Row 3: the title " followed by UtilityTextProblem's text and a full stop.
    for (const auto& [text, box, width] :
         {std::tuple{&p.path, "the program path", widths::Path}, std::tuple{&p.title, "the title", widths::Title},
          std::tuple{&p.parameters, "the parameters", widths::Path},
          std::tuple{&p.workingDir, "the working directory", widths::Path}})
        if (auto problem = UtilityTextProblem(*text, width))
            return where + box + " " + *problem + ".";
    return std::nullopt;
}

} // namespace

SimpleListSaveResult SaveSimpleRunList(std::int32_t recNo, const std::vector<SimpleProgram>& programs,
                                       EditorMode mode) {
    SimpleListSaveResult result;
    std::vector<const SimpleProgram*> rows;
    // i + 1 counts every grid row, blank ones included, so a refusal names the row the user sees;
    // rows with a blank path are skipped without checking their other boxes.
    for (std::size_t i = 0; i < programs.size(); ++i) {
        if (trimmed(programs[i].path).empty())
            continue;
        if (auto problem = programProblem(programs[i], i + 1)) {
            result.message = problem;
            return result;
        }
        rows.push_back(&programs[i]);
    }
    const bool hasPrograms = !rows.empty();
    // Marks every row of the item deleted, then appends the kept programs in grid order; the
    // deleted rows leave the file only when the table is packed after this runs.
    auto rewrite = [recNo](dbf::Table& t, const std::vector<SimpleProgram>& kept) {
        for (t.goTop(); !t.eof(); t.skip())
            if (t.getInteger("REC_NO") == recNo)
                t.markDeleted();
        for (const SimpleProgram& p : kept) {
            t.appendBlank();
            t.replaceInteger("REC_NO", recNo);
            t.replaceString("FILE_PATH", p.path);
            t.replaceString("TITLE", p.title);
            t.replaceString("WRK_DIR", p.workingDir);
            t.replaceString("PARMS", p.parameters);
            t.commit();
        }
    };
    std::vector<SimpleProgram> kept;
    for (const SimpleProgram* p : rows)
        kept.push_back(*p);
    try {
        // The item's flag and its list are written together; the schedule table is locked first, as everywhere.
        dbf::Transaction transaction(ItemTablesFolder());
        TMOR_Apollo schedule(ScheduleTablePath(), 0), list(SimplePrgmRunListPath(), 0);
        // Only Edit opens the schedule table, so a new item's flag is left to its own save while
        // its list is written either way.
        if (mode == EditorMode::Edit) {
            TableOpen(schedule);
            auto& s = schedule.table();
            if (!SeekItemRow(s, recNo)) {
                result.message = "There is no scheduled item with record number " + std::to_string(recNo);
                return result;
            }
            s.edit();
            s.replaceLogical("SIMPLER_EX", hasPrograms);
            s.commit();
        }
        TableOpen(list);
        rewrite(list.table(), kept);
        TablePack(list);
        CommitTables(transaction, {&schedule, &list});
    } catch (const std::exception& e) {
        WriteOperationLog("SimpleListOfPrgmsToRun^SaveSimpleRunList", "^Saving Rows^", e);
        result.message = dbf::saveFailureMessage("The simple list of programs", e);
        return result;
    }
    // Set only after the commit, so a refusal or a failure returns hasPrograms false.
    result.hasPrograms = hasPrograms;
    return result;
}

std::optional<std::string> TestRunProgram(const SimpleProgram& program) {
    // Started where a run starts it: in its working directory, or without one in its own folder.
    const ProgramStart start = SimpleListProgramStart(trimmed(program.path), program.workingDir);
    std::error_code ec;
    // The error_code overload keeps exists from throwing; an empty command and a path that does
    // not resolve to an existing file both give the not-found message.
    if (start.command.empty() ||
        !std::filesystem::exists(ResolveCommandPath(start.command, start.workingDirectory), ec))
        return "The program \"" + tabField(program.path) + "\" was not found.";
    MORLaunchNoWait(start.command.c_str(), program.parameters.c_str(), start.workingDirectory.c_str(), 1);
    return std::nullopt;
}

} // namespace kelvane
