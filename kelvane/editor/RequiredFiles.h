#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane {

// Unit FilesThatMustExist: the item's lists of files that must all exist (AND) and of which one must exist (OR).
void DeleteRequiredFilesAND(std::int32_t recNo);
// True when every path of the item's AND list is an existing file (no list passes); `missing` receives the
// last missing path and `found` the paths that exist. Table failures go to the operation log and give false.
// Nothing is deleted here: a run deletes the files it was told to only once it really starts.
bool FilesMustExistANDFound(std::int32_t recNo, std::string& missing, std::vector<std::string>* found = nullptr);
// True when at least one path of the OR list is an existing file (no list fails); `found` receives them all.
bool FilesMustExistORFound(std::int32_t recNo, std::vector<std::string>* found = nullptr);
void DeleteRequiredFilesOR(std::int32_t recNo);

} // namespace kelvane
