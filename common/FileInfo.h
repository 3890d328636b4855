#pragma once

#include "DateTime.h"

#include <ctime>
#include <string>

namespace kelvane {

// File information as the main program records it for monitored files and as the controller checks it:
// local times at the two-second precision of the DOS date and time form.
struct TFileInfoRecord {
    std::string name;
    TDateTime created = 0, lastAccess = 0, lastWrite = 0;
    double size = 0;
};
// Reads a file's times and its size; a file that is not found leaves the record as it was. Creation is 0
// where the file system keeps no birth time.
void GetFileInfo(const std::string& path, TFileInfoRecord& info);
// A file time as a date-time at two-second precision; 0 before 1980, where the DOS form has no date.
TDateTime DosDateTime(std::time_t seconds);

// "2000-5-10:9-5-4-0": year-month-day:hour-minute-second-millisecond without leading zeros.
std::string DateTimeStampText(TDateTime value);

} // namespace kelvane
