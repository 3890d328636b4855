#pragma once

#include <cstdint>

namespace kelvane {

// Unit FilesThatMustExist: the item's lists of files that must all exist (AND) and of which one must exist (OR).
void DeleteRequiredFilesAND(std::int32_t recNo);
void DeleteRequiredFilesOR(std::int32_t recNo);

} // namespace kelvane
