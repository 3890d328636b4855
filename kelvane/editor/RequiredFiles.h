#pragma once

#include "store/SchedRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// Unit FilesThatMustExist: the item's lists of files that must all exist (AND) and of which one must exist (OR),
// tested at launch by engine/LaunchChecks.h and deleted with the item by store/ItemRows.h.

// The editor's grid has 256 cells, of which 255 are used.
constexpr std::size_t kMaxRequiredFiles = 255;

enum class RequiredList { And, Or };

// Why a path cannot be stored in a list, worded to follow "The path ..." (for example "holds a line break, a
// tab or another control character, which a path of this list cannot keep"); nullopt when it can be stored.
std::optional<std::string> RequiredPathProblem(std::string_view path);

// The item's non-blank paths of one list, in table order. Engine errors go to the caller.
std::vector<std::string> ReadRequiredFiles(RequiredList list, std::int32_t recNo);

// Replaces the item's paths of the lists given (nullptr leaves that list alone): blank paths are dropped, the
// others stored as they are, in their order. Both tables are held from the read to the commit; a refused
// or failed replacement changes neither and returns the message (after logging why: "Record already in
// use!" when another program holds a table, else what failed, a full disk named as such).
std::optional<std::string> ReplaceRequiredFiles(std::int32_t recNo, const std::vector<std::string>* andPaths,
                                                const std::vector<std::string>* orPaths);

// What the dialog "Files That Must Exist Before Scheduled Item Is Run" shows and edits.
struct RequiredFilesValues {
    std::vector<std::string> andSlots, orSlots; // the grids' cells, at least kMaxRequiredFiles each
    bool deleteAnd = false, deleteOr = false;   // the two check boxes
};

// Fills the values from the record's delete flags and the item's two lists; the message when the tables
// cannot be read (the values then hold blank grids, which must not be saved over the lists).
std::optional<std::string> LoadRequiredFilesValues(std::int32_t recNo, const TSchedRecord& record,
                                                   RequiredFilesValues& values);
// "Delete" on a grid: the row goes, the non-blank paths after it move up (blank ones dropped), and the grid
// keeps its number of cells.
std::vector<std::string> RemoveRequiredFileSlot(const std::vector<std::string>& cells, std::size_t row);
// "Save": replaces both lists with the non-blank cells, then sets FEXIST_AND, FEXIST_OR, DEL_AND_F, DEL_OR_F
// and PREC_EXIST of the record (and Changed when one of them changed). A refusal names the list and the row;
// on any message the tables and the record are as they were.
std::optional<std::string> SaveRequiredFiles(std::int32_t recNo, const RequiredFilesValues& values,
                                             TSchedRecord& record);

} // namespace kelvane
