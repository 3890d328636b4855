/*
 * Converts an item's minimum-free-disk-space settings between the stored schedule record and the
 * dialog's info struct, and checks what the user typed before it is kept.
 * MinFreeDiskSpaceFromRecord fills the dialog; AcceptMinFreeDiskSpace trims and validates the
 * three texts and sets `accepted`; MinFreeDiskSpaceToRecord then copies them back only when
 * `accepted` is set. Megabyte values are digit strings, where empty means no check.
 */
#include "FreeSpace.h"

#include "IniFile.h"
#include "TableLayouts.h"
#include "Words.h"

#include <utility>

namespace kelvane {

namespace {
// A signed 64-bit count of megabytes holds every 18-digit number.
constexpr std::size_t kMaxMegabyteDigits = 18;
// Name of the folder box, placed at the start of the refusal messages about the folder.
constexpr const char* kDirectoryBox = "The Directory On Disk Drive To Perform Minimum Disk Space Check box";
} // namespace

TMinFreeDiskSpaceInfo MinFreeDiskSpaceFromRecord(const TSchedRecord& record) {
    TMinFreeDiskSpaceInfo info;
    info.windowsMegabytes = record.MN_W_MEGS;
    info.directory = record.DRIVE1;
    info.directoryMegabytes = record.MN_MG_DR1;
    // Stored as 1 or 0 because the struct keeps the flag as a byte.
    info.anyGiven = MinFreeDiskSpaceGiven(record) ? 1 : 0;
    return info;
}

void MinFreeDiskSpaceToRecord(const TMinFreeDiskSpaceInfo& info, TSchedRecord& record) {
    // A dialog closed without OK leaves the record and its Changed flag untouched.
    if (!info.accepted)
        return;
    // Changed is only ever set here, never cleared, so an earlier change stays flagged when the
    // values come back equal.
    if (record.MN_W_MEGS != info.windowsMegabytes || record.DRIVE1 != info.directory ||
        record.MN_MG_DR1 != info.directoryMegabytes)
        record.Changed = 1;
    record.MN_W_MEGS = info.windowsMegabytes;
    record.DRIVE1 = info.directory;
    record.MN_MG_DR1 = info.directoryMegabytes;
}

std::string MegabytesShown(std::string_view value) {
    // Only the comparison is trimmed: " 0 " is shown blank, while "00" or " 7" come back exactly
    // as given.
    return trimmed(value) == "0" ? std::string() : std::string(value);
}

std::string SystemDriveLocation() {
    return "/";
}

bool IsMegabyteText(std::string_view value) {
    // Empty text passes both tests, since find_first_not_of on an empty view gives npos.
    return value.size() <= kMaxMegabyteDigits && value.find_first_not_of("0123456789") == std::string_view::npos;
}

bool MegabyteKeyAccepted(MegabyteKey key) {
    // The keypad's digits are refused like letters; keys that type nothing cannot put a wrong character in.
    return key == MegabyteKey::Editing || key == MegabyteKey::Digit || key == MegabyteKey::NoText;
}

std::optional<FreeSpaceRefusal> AcceptMinFreeDiskSpace(TMinFreeDiskSpaceInfo& info) {
    // Work on trimmed copies; `info` is written only after every check passes, so a refusal leaves
    // it as it was.
    const std::string windowsMegabytes = trimmed(info.windowsMegabytes);
    const std::string directory = trimmed(info.directory);
    const std::string directoryMegabytes = trimmed(info.directoryMegabytes);
    // Pasted text passes no key check.
    for (const auto& [value, field] : {std::pair{&windowsMegabytes, FreeSpaceField::WindowsMegabytes},
                                       std::pair{&directoryMegabytes, FreeSpaceField::DirectoryMegabytes}}) {
        // The digit test runs first, so "12a" gets the numbers-only message and the IsMegabyteText
        // call below can fail only on length, for example 19 digits.
        if (value->find_first_not_of("0123456789") != std::string::npos)
            return FreeSpaceRefusal{kOnlyNumbersMessage, field};
        if (!IsMegabyteText(*value))
            return FreeSpaceRefusal{"A minimum of free megabytes may have at most " +
                                        std::to_string(kMaxMegabyteDigits) + " digits.",
                                    field};
    }
    // The folder becomes a line of the run's files.
    if (containsControlCharacter(directory) || !isValidUtf8(directory))
        return FreeSpaceRefusal{std::string(kDirectoryBox) +
                                    " holds a line break, a tab or another control character, which it cannot "
                                    "keep.  Please remove it.",
                                FreeSpaceField::Directory};
    // The length limit counts bytes of the trimmed UTF-8 text, not characters.
    if (directory.size() > static_cast<std::size_t>(widths::Path))
        return FreeSpaceRefusal{std::string(kDirectoryBox) + " holds more than the " + std::to_string(widths::Path) +
                                    " bytes it can keep.",
                                FreeSpaceField::Directory};
    // The folder and its megabytes go together: one without the other is refused, naming the box
    // that is empty.
    if (!directory.empty() && directoryMegabytes.empty())
        return FreeSpaceRefusal{kDirectoryNeedsMegabytesMessage, FreeSpaceField::DirectoryMegabytes};
    if (directory.empty() && !directoryMegabytes.empty())
        return FreeSpaceRefusal{kMegabytesNeedDirectoryMessage, FreeSpaceField::Directory};
    info.windowsMegabytes = windowsMegabytes;
    info.directory = directory;
    info.directoryMegabytes = directoryMegabytes;
    // Only megabytes are counted; after the pairing checks a folder always comes with its
    // megabytes, so this agrees with MinFreeDiskSpaceGiven.
    info.anyGiven = !windowsMegabytes.empty() || !directoryMegabytes.empty() ? 1 : 0;
    info.accepted = 1;
    return std::nullopt;
}

bool MinFreeDiskSpaceGiven(const TSchedRecord& record) {
    // Unlike `anyGiven` after acceptance, the folder alone also counts here, since a stored record
    // may hold DRIVE1 without MN_MG_DR1.
    return !trimmed(record.MN_W_MEGS).empty() || !trimmed(record.DRIVE1).empty() || !trimmed(record.MN_MG_DR1).empty();
}

} // namespace kelvane
