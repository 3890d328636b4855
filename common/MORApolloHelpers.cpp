/*
 * Carries out the table handle's life cycle on top of dbf::Table. TableOpen locks, decrypts and
 * positions a table. TableClose or CommitTables re-encrypts it, or leaves it plain with
 * KeepDecrypted, and writes it. The destructor abandons anything that was not closed. The other
 * helpers work on an open table: trimming old rows, packing, seeking an item by REC_NO and editing
 * one row. New table files are defined in two steps through TableDefinition.
 */
#include "MORApolloHelpers.h"

#include "AppPaths.h"
#include "AppSecrets.h"
#include "IniFile.h"
#include "MessageSink.h"
#include "dbf/Transaction.h"

namespace kelvane {

TMOR_Apollo::~TMOR_Apollo() {
    // An operation that did not reach its TableClose failed on the way: its changes are dropped, so the
    // table stays as it was before the operation.
    if (Table)
        Table->abandon();
}

dbf::Table& TMOR_Apollo::table() const {
    if (!Table || !Table->isOpen())
        throw EngineError("No table is open" + (TableName.empty() ? std::string() : " for " + TableName));
    return *Table;
}

void TableOpen(TMOR_Apollo& handle) {
    if (trimmed(handle.TableName).empty()) {
        showInformation("Can not create dataset because table name is missing.");
        return;
    }
    // Opening again on the same handle first writes back and releases the table it held.
    TableClose(handle);
    auto table = std::make_unique<dbf::Table>(handle.TableName);
    table->open();
    table->setPassword(tablePassword());
    table->decrypt();
    if (handle.StartPosition == 5)
        table->goBottom();
    else
        table->goTop();
    // An empty table has no row to edit, so OpenState 1 leaves it browsing at eof.
    if (handle.OpenState == 1) {
        if (!table->eof())
            table->edit();
    } else if (handle.OpenState == 3) {
        table->appendBlank();
    }
    handle.Table = std::move(table);
}

void TableClose(TMOR_Apollo& handle) {
    if (!handle.Table)
        return;
    // Moving the table out first leaves the handle empty even when encrypting or closing throws.
    std::unique_ptr<dbf::Table> table = std::move(handle.Table);
    if (!table->isOpen())
        return;
    table->setPassword(tablePassword());
    if (handle.KeepDecrypted)
        table->decrypt();
    else
        table->encrypt();
    table->close();
}

void TablePack(TMOR_Apollo& handle) {
    if (!handle.Table || !handle.Table->isOpen()) {
        if (trimmed(handle.TableName).empty()) {
            showInformation("Can not create dataset because table name is missing.");
            return;
        }
        auto table = std::make_unique<dbf::Table>(handle.TableName);
        table->open(); // our lock is always exclusive
        handle.Table = std::move(table);
    }
    dbf::Table& table = *handle.Table;
    table.setPassword(tablePassword());
    table.decrypt();
    table.pack();
    if (!handle.KeepDecrypted)
        table.encrypt();
}

void CommitTables(dbf::Transaction& transaction, const std::vector<TMOR_Apollo*>& tables,
                  const std::vector<dbf::FileChange>& files) {
    std::vector<dbf::Table*> open;
    for (TMOR_Apollo* handle : tables) {
        if (!handle->Table || !handle->Table->isOpen())
            continue;
        handle->Table->setPassword(tablePassword());
        if (handle->KeepDecrypted)
            handle->Table->decrypt();
        else
            handle->Table->encrypt();
        open.push_back(handle->Table.get());
    }
    transaction.commit(open, files);
}

std::size_t DeleteAllButNewest(dbf::Table& t, std::size_t keep, const std::function<bool(const dbf::Table&)>& counts) {
    std::size_t met = 0, deleted = 0;
    // With keep 2 and rows A, B, C, D all counted, D and C are met first and stay. B and A are
    // then marked deleted.
    for (t.goBottom(); !t.eof();) {
        if (counts(t) && ++met > keep) {
            t.markDeleted();
            ++deleted;
        }
        t.skip(-1);
        if (t.bof()) // skip(-1) from the first row stays on it
            break;
    }
    return deleted;
}

bool TablePackWhenMostlyDeleted(TMOR_Apollo& handle) {
    const dbf::Table& table = handle.table();
    const std::size_t deleted = table.deletedCount();
    // The table is packed only when deleted rows outnumber live ones. With 10 rows, 6 deleted
    // packs and 5 deleted does not.
    if (deleted == 0 || deleted <= table.physicalCount() - deleted)
        return false;
    TablePack(handle);
    return true;
}

void TableDefinition::defineField(const std::string& fieldName, char type, int decimals, int width) {
    fields.push_back(dbf::FieldSpec{fieldName, type, width, decimals});
}

bool CreateTableFile(const std::string& name, int fieldCount, std::unique_ptr<TableDefinition>& table) {
    // Field counts outside 1 to 255 are refused.
    if (trimmed(name).empty() || fieldCount <= 0 || fieldCount > 255) {
        showInformation("Create failed");
        table.reset();
        return false;
    }
    table = std::make_unique<TableDefinition>();
    table->name = name;
    table->expectedFields = fieldCount;
    return true;
}

bool FinishTableFile(std::unique_ptr<TableDefinition>& table, const std::string& name) {
    bool ok = false;
    try {
        // The file is written only if exactly as many columns were defined as CreateTableFile
        // announced. Otherwise this reports failure, the same as a write error.
        if (table && static_cast<int>(table->fields.size()) == table->expectedFields) {
            dbf::Table::create(table->name, table->fields);
            ok = true;
        }
    } catch (const EngineError&) {
        ok = false;
    }
    if (!ok)
        showInformation("Create failed for table " + name);
    table.reset();
    return ok;
}

bool SeekItemRow(dbf::Table& t, std::int32_t recNo, std::int32_t* lastRead) {
    // The search runs forward from the current row without rewinding. On a miss the table is left
    // at eof.
    for (; !t.eof(); t.skip()) {
        const auto n = static_cast<std::int32_t>(t.getInteger("REC_NO"));
        if (lastRead)
            *lastRead = n;
        if (n > 0 && n == recNo)
            return true;
    }
    return false;
}

bool EditItemRow(std::int32_t recNo, const std::function<void(dbf::Table&)>& change) {
    // OpenState 0 opens the table for browsing, and the row enters edit state only once it is
    // found.
    TMOR_Apollo handle(ScheduleTablePath(), 0);
    TableOpen(handle);
    auto& t = handle.table();
    if (!SeekItemRow(t, recNo)) {
        TableClose(handle);
        return false;
    }
    t.edit();
    change(t);
    // The change is committed to the row, and TableClose then writes the file. If change throws,
    // the handle's destructor abandons the table and nothing is written.
    t.commit();
    TableClose(handle);
    return true;
}

} // namespace kelvane
