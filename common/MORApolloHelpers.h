#pragma once

#include "dbf/DbfTable.h"
#include "dbf/Transaction.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelvane {

using dbf::EngineError;

// The table handle through which every operation opens, edits, packs and closes a table. One handle per
// use, a local of the calling operation. Changes reach the file only through TableClose: a handle destroyed
// with its table still open (an operation that failed part-way) releases the lock and drops every change.
struct TMOR_Apollo {
    std::unique_ptr<dbf::Table> Table;
    std::string TableName;      // full path of the .dbf file
    bool KeepDecrypted = false; // TableClose and TablePack leave the file plain
    int OpenState = 0;          // 1: current row in edit state; 3: append a blank row; else browse
    int StartPosition = 0;      // 5: last row current; else the first

    TMOR_Apollo() = default;
    explicit TMOR_Apollo(std::string tableName, int openState = 1)
        : TableName(std::move(tableName)), OpenState(openState) {}
    ~TMOR_Apollo();
    TMOR_Apollo(const TMOR_Apollo&) = delete;
    TMOR_Apollo& operator=(const TMOR_Apollo&) = delete;

    // The open table; throws EngineError when the handle holds none (as after an empty table name).
    dbf::Table& table() const;
};

// Opens the handle's table: locks it, reads it with the table password and positions it as asked. With an
// empty table name it shows "Can not create dataset because table name is missing." and opens nothing.
void TableOpen(TMOR_Apollo& handle);
// Writes the table back (encrypted, or plain with KeepDecrypted) and frees it. Does nothing without a table.
void TableClose(TMOR_Apollo& handle);
// Removes the rows marked deleted; the handle keeps its table for the following TableClose.
void TablePack(TMOR_Apollo& handle);
// Writes the open tables and the files in `transaction` (as TableClose writes a table): all of them or none.
// The transaction of the tables' folder is taken before the first table is opened.
void CommitTables(dbf::Transaction& transaction, const std::vector<TMOR_Apollo*>& tables,
                  const std::vector<dbf::FileChange>& files = {});
// Walks the open table from its last row back to its first and marks deleted each row `counts` accepts beyond
// the first `keep` it meets, so that the newest `keep` of them stay (rows are appended in time order). Returns
// how many it deleted.
std::size_t DeleteAllButNewest(dbf::Table& table, std::size_t keep,
                               const std::function<bool(const dbf::Table&)>& counts);
// Packs the handle's open table, under the lock it already holds, when more of its rows are marked deleted
// than are live: a table whose old rows are trimmed as new ones come then holds at most about twice its live
// rows, at the cost of one pack in every so many writes. True when it packed.
bool TablePackWhenMostlyDeleted(TMOR_Apollo& handle);

// Moves an open ScheduleTable from its current row to the item's row; false at the end of the table.
// Rows whose REC_NO is not above 0 never match. `lastRead` receives every number read on the way.
bool SeekItemRow(dbf::Table& table, std::int32_t recNo, std::int32_t* lastRead = nullptr);
// Changes the item's row of ScheduleTable with `change` (the row in edit state) under one lock from the read
// to the write; false, with nothing written, when the item is not there. Throws as TableOpen and TableClose.
bool EditItemRow(std::int32_t recNo, const std::function<void(dbf::Table&)>& change);

// A table being defined: columns are added between CreateTableFile and FinishTableFile.
struct TableDefinition {
    std::string name;
    int expectedFields = 0;
    std::vector<dbf::FieldSpec> fields;
    void defineField(const std::string& fieldName, char type, int decimals, int width);
};
// Starts a new table file definition; shows "Create failed" and returns false when refused.
bool CreateTableFile(const std::string& name, int fieldCount, std::unique_ptr<TableDefinition>& table);
// Writes the new, empty, plain table (replacing an existing file); shows "Create failed for table " + name
// and returns false on failure. The definition is freed in both cases.
bool FinishTableFile(std::unique_ptr<TableDefinition>& table, const std::string& name);

} // namespace kelvane
