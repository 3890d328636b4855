#pragma once

#include "store/SchedRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// Unit MinFreeDiskSpace: the minimum free disk space an item needs to run, on the system's drive and on the
// drive of a folder the user names. Megabytes are digits; an empty value means no check.

// The disk-space settings between the item editor and the dialog.
struct TMinFreeDiskSpaceInfo {
    std::string windowsMegabytes;   // MN_W_MEGS
    std::string directory;          // DRIVE1
    std::string directoryMegabytes; // MN_MG_DR1
    std::uint8_t anyGiven = 0;      // 1 when a check is set (the editor shows "YES")
    std::uint8_t accepted = 0;      // 1 when the dialog closed with OK
};

constexpr const char* kOnlyNumbersMessage = "Only number values may be typed in this box.";
constexpr const char* kDirectoryNeedsMegabytesMessage =
    "You must provide the minimum required megs for the user defined drive because you provided a user defined "
    "drive directory.";
constexpr const char* kMegabytesNeedDirectoryMessage =
    "You must provide a user defined drive directory because you provided a minimum for the user defined drive "
    "megabytes.";

TMinFreeDiskSpaceInfo MinFreeDiskSpaceFromRecord(const TSchedRecord& record);
// On OK only: the three strings into the record, and its Changed flag when one of them changed.
void MinFreeDiskSpaceToRecord(const TMinFreeDiskSpaceInfo& info, TSchedRecord& record);

// A megabyte value as its box shows it: "0" is shown blank.
std::string MegabytesShown(std::string_view value);
// The folder whose file system holds the system (the "drive where Windows is installed"): its free space is
// what MORFreeSpaceOnWinDrive reports.
std::string SystemDriveLocation();
// Whether a stored megabyte value can be checked at a launch: empty, or at most 18 digits (a count that fits
// the number the launch compares it with).
bool IsMegabyteText(std::string_view value);

// A key released in a megabyte box, as the dialog classifies it.
enum class MegabyteKey {
    Editing,     // Backspace, Tab, Enter, Escape, the four arrows, Delete
    Digit,       // a digit key of the main keyboard
    KeypadDigit, // a digit key of the numeric keypad
    OtherText,   // any other key that types a character
    NoText,      // a key that types nothing (Shift, Home, a function key)
};
// False for a key whose character must not reach the box; the dialog then shows kOnlyNumbersMessage.
bool MegabyteKeyAccepted(MegabyteKey key);

// "OK": the box a refusal is about.
enum class FreeSpaceField { WindowsMegabytes, Directory, DirectoryMegabytes };
struct FreeSpaceRefusal {
    std::string message;
    FreeSpaceField field;
};
// Trims the three texts and checks them; on success sets `accepted` and `anyGiven` (Windows-drive or
// directory-drive megabytes given). On a refusal `info` is left as it was and the dialog stays open.
std::optional<FreeSpaceRefusal> AcceptMinFreeDiskSpace(TMinFreeDiskSpaceInfo& info);

// The editor's "YES" on loading an item: any of the three values given.
bool MinFreeDiskSpaceGiven(const TSchedRecord& record);

} // namespace kelvane
