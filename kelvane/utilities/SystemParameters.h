#pragma once

#include "store/SchedRecord.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kelvane {

// System parameters of an item (MORParmDT.dbf): the launch date and/or time passed on its command line.

// The list entries: the format, filler blanks, ">", a blank and the sample.
std::span<const char* const> SystemDateEntries();      // 25 date formats
std::span<const char* const> SystemTimeEntries();      // 3 time formats
std::span<const char* const> SystemDelimiterEntries(); // 6 delimiters, the character first
// The parts of a list entry: the trimmed text before the first ">" and after it; the delimiter's character.
std::string EntryFormat(const char* entry);
std::string EntrySample(const char* entry);
char DelimiterCharacter(int index);

// What the dialog's controls hold.
struct SystemParameterChoice {
    bool pass = false;  // "Pass Kelvane's Date And/Or Time Value At Runtime As A Parameter"
    bool prefix = true; // "Include MOR Prefix To Date ..."
    bool date = true, time = true, delimiter = true;
    int dateIndex = 0, timeIndex = 0, delimiterIndex = 0;
};

// The built format: DT_FORMAT, the sample, and MOR_PARM ("MORDT=" or "xMORDT=" followed by the sample).
struct SystemParameterBuild {
    std::string format, sample, parameter;
    std::string sampleLabel() const; // "MORDT=" + sample with the prefix, else the bare sample
};

// Clearing the date or the time also clears the delimiter; apply before building.
void SettleDelimiter(SystemParameterChoice& choice);
// Builds the format from the choice; with neither date nor time the format and sample of `previous` stay.
SystemParameterBuild BuildSystemParameter(const SystemParameterChoice& choice, const SystemParameterBuild& previous);
// "Defaults": date, time and delimiter included, first entry of each list; pass and prefix keep their state.
void ResetSystemParameterDefaults(SystemParameterChoice& choice);

// The dialog's opening values: the defaults, then the item's row when it has one (pass checked).
// Engine errors go to the caller.
SystemParameterChoice LoadSystemParameters(std::int32_t recNo);
// The item's stored parameter text (MOR_PARM), shown by the editor; empty without a row.
std::string StoredSystemParameter(std::int32_t recNo);

// "Save": with pass cleared the item's row goes and KVSYSPARMS is cleared in `working`; with pass checked the
// row is replaced and KVSYSPARMS set. `shown` receives the text the editor shows (MOR_PARM, or empty).
// Passing with neither date nor time is refused (kNothingToPassMessage). A table failure gives the message of
// ReplaceUtilityRows (logged) and leaves the table and `working` as they were.
constexpr const char* kNothingToPassMessage =
    "Include the launch date, the launch time or both, or clear \"Pass Kelvane's Date And/Or Time Value At "
    "Runtime As A Parameter\".";
std::optional<std::string> SaveSystemParameters(std::int32_t recNo, const SystemParameterChoice& choice,
                                                TSchedRecord& working, std::string& shown);

} // namespace kelvane
