#pragma once

#include <exception>
#include <optional>
#include <string>

namespace kelvane {

// Appends one entry to OpLogs/OpLog1.txt: procedure name ("Unit^Procedure"), step ("^Step^") and the
// failure's message, with no line break, as the system's operation log is written. Never throws: returns why
// the entry could not be written (a full disk named as such), nullopt when it was.
std::optional<std::string> WriteOperationLog(const std::string& entry);
std::optional<std::string> WriteOperationLog(const char* procedure, const char* step, const std::exception& failure);

} // namespace kelvane
