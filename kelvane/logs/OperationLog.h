#pragma once

#include <exception>
#include <string>

namespace kelvane {

// Appends one entry to OpLogs/OpLog1.txt: procedure name ("Unit^Procedure"), step ("^Step^") and the
// failure's message, with no line break, as the system's operation log is written. Never throws.
void WriteOperationLog(const std::string& entry);
void WriteOperationLog(const char* procedure, const char* step, const std::exception& failure);

} // namespace kelvane
