#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

// The database primer: copies the settings of the installation's INITIAL.INI into the settings table
// AppSettings, so that a new installation starts with that file's options. Every value is written under one
// lock of the table: other programs see all of them or none, and a refused or failed run leaves the table as
// it was. Running it again resets the listed settings; keys the file lacks go back to their defaults.

// One setting the primer fills: the INI key of that section goes into the table item of the same name.
struct PrimerSetting {
    std::string section;
    std::string item;
    std::string fallback; // stored when the INI file lacks the key
};
// The settings in the order they are written; rows the primer appends follow this order.
const std::vector<PrimerSetting>& primerSettings();

struct PrimedSetting {
    std::string section;
    std::string item;
    std::string value;
    bool fromIni = false;        // false: the file lacks the key and the default was stored
    std::size_t rowsChanged = 0; // rows of this section and item that received the value; 0: a row was appended
};

struct PrimerResult {
    bool iniFound = false;               // false: there was no file; every setting got its default
    std::vector<PrimedSetting> settings; // in the order of primerSettings(); empty when refused
    std::optional<std::string> error;    // set: refused, nothing was written
};

// What a missing INI file means: every default (as the Windows profile functions read it), or a refusal.
enum class MissingIni { Defaults, Refuse };

// Reads `iniPath` (sections and keys without regard to letter case, values trimmed) and stores every setting
// of primerSettings(): each row whose SECTION and ITEM equal the setting's (blanks around them aside, letter
// case exact) gets the value, duplicates included; with no such row one is appended. Refused, with nothing
// written, when the file cannot be read, is missing under MissingIni::Refuse, or holds a value longer than
// the STRVAL column. Errors of the table engine (a missing table or column, a lock not had) are thrown as
// EngineError; the table is then unchanged too.
PrimerResult PrimeAppSettings(const std::string& iniPath, MissingIni missing = MissingIni::Defaults);

} // namespace kelvane
