#pragma once

#include <cstdint>
#include <string>

namespace kelvane {

// Marks deleted every row of a side table whose key column holds the item's number, then packs the table
// when asked, and otherwise when its deleted rows outnumber its live ones. Returns how many rows were deleted.
// Engine errors go to the caller.
std::size_t deleteItemRows(const std::string& tablePath, std::int64_t recNo, bool pack, const char* keyColumn = "REC_NO");

// Deletes a file when it exists; false only when it exists and could not be deleted.
bool deleteFileIfExists(const std::string& path);

} // namespace kelvane
