#pragma once

#include <cstdint>
#include <string>

namespace kelvane {

// Unit FilesThatMustExist: the item's lists of files that must all exist (AND) and of which one must exist (OR).
void DeleteRequiredFilesAND(std::int32_t recNo);
// True when every path of the item's AND list is an existing file (no list passes); `missing` receives the
// last missing path. With DEL_AND_F the files found are deleted. Table failures go to the operation log and
// give false.
bool FilesMustExistANDFound(std::int32_t recNo, std::string& missing);
// True when at least one path of the OR list is an existing file (no list fails); with DEL_OR_F every file
// found is deleted.
bool FilesMustExistORFound(std::int32_t recNo);
void DeleteRequiredFilesOR(std::int32_t recNo);

} // namespace kelvane
