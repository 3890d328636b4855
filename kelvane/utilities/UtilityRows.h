#pragma once

#include "MORApolloHelpers.h"
#include "dbf/FileIo.h"
#include "logs/OperationLog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// Shared steps of the utility editors' saves.

// Why a text cannot be stored in a character column of `width` bytes as one line of the run files and of an
// item file, worded to follow the box's name ("holds a line break, ..."); nullopt when it can.
std::optional<std::string> UtilityTextProblem(std::string_view text, int width);

// Replaces an item's rows of a side table under the table's lock: its rows are marked deleted, `append(t)`
// appends the new ones, the table is packed and written. A failure leaves the table as it was, is logged
// under `procedure`, and gives "Record already in use!" when another program holds the table, else
// "<subject> could not be saved: <why>" (a full disk named as such).
template <class Append>
std::optional<std::string> ReplaceUtilityRows(const std::string& tablePath, std::int32_t recNo, const char* procedure,
                                              const char* subject, Append append) {
    try {
        TMOR_Apollo handle(tablePath, 0);
        TableOpen(handle);
        auto& t = handle.table();
        for (t.goTop(); !t.eof(); t.skip())
            if (t.getInteger("REC_NO") == recNo)
                t.markDeleted();
        append(t);
        TablePack(handle);
        TableClose(handle);
    } catch (const std::exception& e) {
        WriteOperationLog(procedure, "^Saving Rows^", e);
        return dbf::saveFailureMessage(subject, e);
    }
    return std::nullopt;
}

// Calls `row(t)` for each of the item's rows in table order. Engine errors go to the caller.
template <class Row> void ReadUtilityRows(const std::string& tablePath, std::int32_t recNo, Row row) {
    TMOR_Apollo handle(tablePath, 0);
    TableOpen(handle);
    for (auto& t = handle.table(); !t.eof(); t.skip())
        if (t.getInteger("REC_NO") == recNo)
            row(t);
    TableClose(handle);
}

} // namespace kelvane
