#pragma once

#include "DateTime.h"
#include "store/SchedRecord.h"

#include <cstdint>
#include <string>

namespace kelvane {

// The "General Report Of Scheduled Items": every property of one item, or of all items, as plain text
// in Reports/MainReport1.txt. Lines end CR LF; labels carry their own trailing blanks; dates and numbers
// never follow the user's locale.

constexpr std::int32_t kAllItems = -1;

std::string GeneralReportPath();
// The heading: a line of 60 "=", the title line, `now` as "mmmm dd, yyyy  hh:mm am/pm" and the "=" line.
std::string GeneralReportHeading(TDateTime now);
// The block of one item: one "LABEL:value" line per property, followed by an empty line and the "=" line.
std::string GeneralReportBlock(const TSchedRecord& item);
// Heading (at Now()) and the blocks of the items with a positive record number, in table order; with a
// record number only that item's block. Engine errors go to the caller.
std::string GeneralReportText(std::int32_t recNo);

struct GeneralReport {
    std::string text;         // what the report window shows: the report file's content
    bool fileWritten = false; // false: the file could not be written, `text` is the report as built
    std::string problem;      // why the file could not be written (a full disk named as such)
};
// Builds the report and writes it to the report file, which it replaces; a file that cannot be deleted is
// appended to instead. Engine errors go to the caller, with the old report file already gone.
GeneralReport WriteGeneralReport(std::int32_t recNo);

} // namespace kelvane
