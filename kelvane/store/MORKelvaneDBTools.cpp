/*
 * Copies an item's rows to a newly issued record number. duplicatedTables fixes which tables are
 * copied and the order in which they are locked. DuplicateItem issues the number and opens every
 * table in that order. It clears stale rows under the new number and copies the source's rows,
 * then commits the tables, the message file and the restart marker in one transaction; when
 * anything throws, it hands the number back. DuplicateRows copies one table on its own, opening
 * and closing it itself.
 */
#include "MORKelvaneDBTools.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "dbf/Transaction.h"
#include "store/RecordNumbering.h"

namespace kelvane {

const std::vector<std::string>& duplicatedTables() {
    // In the order of the item tables' locks (the schedule table first).
    static const std::vector<std::string> tables = [] {
        std::vector<std::string> all = {"ScheduleTable.dbf", "RunLogs1.dbf"};
        all.insert(all.end(), itemSideTables().begin(), itemSideTables().end());
        return all;
    }();
    return tables;
}

std::size_t DuplicateRows(std::int32_t source, const std::string& tableFile, std::int32_t target,
                          const std::string& description) {
    TMOR_Apollo handle(databaseFile(tableFile));
    TableOpen(handle);
    // Only the schedule row takes the new description; rows of every other table are copied
    // unchanged.
    const bool schedule = tableFile == "ScheduleTable.dbf";
    const std::size_t copied = handle.table().appendCopiesWhere("REC_NO", source, target, [&](dbf::Table& t) {
        if (schedule)
            t.replaceString("DESC", description);
    });
    TableClose(handle);
    return copied;
}

std::int32_t DuplicateItem(std::int32_t source, const std::string& description) {
    const std::int32_t target = IssueRecordNumber(); // reserved for this duplication alone
    // A failed issue returns 0 after showing its own message; this throw comes before the try, so
    // no number is released for it.
    if (target <= 0)
        throw EngineError("No record number could be issued for the duplicate");
    try {
        // Every table and the message file are written together, or none of them.
        dbf::Transaction transaction(DatabaseDir());
        // unique_ptr keeps each handle at one address while the vector grows, since raw pointers
        // to them are later handed to CommitTables; every table stays open until that commit.
        std::vector<std::unique_ptr<TMOR_Apollo>> handles;
        for (const auto& table : duplicatedTables()) {
            auto& handle = *handles.emplace_back(std::make_unique<TMOR_Apollo>(databaseFile(table), 0));
            TableOpen(handle);
            auto& t = handle.table();
            for (t.goTop(); !t.eof(); t.skip()) // whatever a killed writer left under the new number
                if (t.getInteger("REC_NO") == target)
                    t.markDeleted();
            const bool schedule = table == "ScheduleTable.dbf";
            const std::size_t copied = t.appendCopiesWhere("REC_NO", source, target, [&](dbf::Table& row) {
                if (schedule)
                    row.replaceString("DESC", description);
            });
            // No ScheduleTable row means no item: the throw is caught below, the number released
            // and the message wrapped with the duplicate prefix.
            if (schedule && copied == 0)
                throw EngineError("There is no item with record number " + std::to_string(source) + " to duplicate");
            TablePack(handle);
        }
        std::vector<dbf::FileChange> files(2);
        files[0].path = MessageFilePath(target);
        std::string message;
        if (dbf::readFile(MessageFilePath(source), message))
            files[0].content = std::move(message);
        files[1].path = RestartMarkerPath(target); // a duplicate starts without a restart series
        std::vector<TMOR_Apollo*> tables;
        for (auto& h : handles)
            tables.push_back(h.get());
        CommitTables(transaction, tables, files);
    } catch (const std::exception& e) {
        ReleaseRecordNumber(target); // nothing was written under it
        throw EngineError(std::string("Error during duplicate operation.  ") + e.what());
    }
    return target;
}

} // namespace kelvane
