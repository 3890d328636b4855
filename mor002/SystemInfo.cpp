// System information and date arithmetic of MOR002, in their Linux forms.
#include "DateTime.h"
#include "Guard.h"
#include "MOR002.h"
#include "Workstation.h"

#include <cmath>
#include <string>
#include <sys/statvfs.h>

using namespace kelvane::mor002;

namespace {

constexpr std::size_t kFreeSpaceText = 70;
constexpr std::size_t kNameBuffer = 255;

void putText(char* out, std::size_t size, const std::string& text) { copyOut(out, size, text.data(), text.size()); }

void freeSpace(const char* path, long long* bytes, long long* kilobytes, long long* megabytes, char* bytesText,
               char* kilobytesText, char* megabytesText) {
    // The texts are cleared first, so the kilobyte and megabyte texts stay empty when their amount
    // is below one unit.
    putText(bytesText, kFreeSpaceText, "");
    putText(kilobytesText, kFreeSpaceText, "");
    putText(megabytesText, kFreeSpaceText, "");
    long long free = -1;
    struct statvfs st {};
    // f_bavail counts blocks free to unprivileged users, in f_frsize units; a null path or a
    // failed statvfs leaves -1.
    if (path && ::statvfs(path, &st) == 0)
        free = static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_frsize);
    // Example: 1,500,000 bytes gives 1464 kilobytes and 1 megabyte; 1000 bytes gives 0 kilobytes
    // with an empty text, and -1 gives 0 for both.
    const long long kb = free >= 1024 ? free / 1024 : 0;
    const long long mb = free >= 1048576 ? free / 1048576 : 0;
    if (bytes)
        *bytes = free;
    if (kilobytes)
        *kilobytes = kb;
    if (megabytes)
        *megabytes = mb;
    // The byte text is always written, "-1" when the space was unreadable.
    putText(bytesText, kFreeSpaceText, std::to_string(free));
    if (free >= 1024)
        putText(kilobytesText, kFreeSpaceText, std::to_string(kb));
    if (free >= 1048576)
        putText(megabytesText, kFreeSpaceText, std::to_string(mb));
}

} // namespace

extern "C" {

// Linux is neither family the header lists, so the answer is fixed.
int MORGetOperatingSystemVer(void) { return 0; }

int MORFreeSpaceOnUserDrive(const char* path, long long* bytes, long long* kilobytes, long long* megabytes,
                            char* bytesText, char* kilobytesText, char* megabytesText) {
    return guarded(0, [&] {
        freeSpace(path, bytes, kilobytes, megabytes, bytesText, kilobytesText, megabytesText);
        return 0;
    });
}

int MORFreeSpaceOnWinDrive(long long* bytes, long long* kilobytes, long long* megabytes, char* bytesText,
                           char* kilobytesText, char* megabytesText) {
    return guarded(0, [&] {
        freeSpace("/", bytes, kilobytes, megabytes, bytesText, kilobytesText, megabytesText);
        return 0;
    });
}

int MORAcctAndDomainInUse(char* account, char* domain) {
    return guarded(1, [&] {
        putText(account, kNameBuffer, "");
        putText(domain, kNameBuffer, "");
        const std::string name = kelvane::workstationAccountName();
        // The domain is filled even when no account name is found, in which case the result is 1.
        putText(domain, kNameBuffer, kelvane::workstationDomainName());
        if (name.empty())
            return 1;
        putText(account, kNameBuffer, name);
        return 0;
    });
}

int MORGetUserAndComputer(char* user, char* computer) {
    return guarded(0, [&] {
        putText(user, kNameBuffer, kelvane::workstationAccountName());
        putText(computer, kNameBuffer, kelvane::workstationHostName());
        return 0;
    });
}

int MORGetFileVerInfo(const char* /*file*/, char* fileVersion, char* productName, char* productVersion,
                      char* companyName) {
    return guarded(1, [&] {
        // "NA" goes to each buffer within the 3-byte minimum the header sets; the file is never
        // examined.
        for (char* out : {fileVersion, productName, productVersion, companyName})
            putText(out, 3, "NA");
        return 1;
    });
}

void DateTimeDiffUsingDoubles(const double* start, const double* end, int* days, int* minutes, int* seconds) {
    guarded(0, [&] {
        // Any null input or non-finite value returns before writing, leaving all three outputs as
        // they were.
        if (!start || !end || !std::isfinite(*start) || !std::isfinite(*end))
            return 0;
        // Milliseconds as the date-time routines round them, so that 10:00:00 to 10:01:59 is 119 seconds
        // and not 118.99999 truncated.
        const long long ms = kelvane::TotalMilliseconds(*end) - kelvane::TotalMilliseconds(*start);
        // Days count calendar-day boundaries crossed: 1.9 to 2.1 gives 1 though under five hours
        // pass, and 1.1 to 1.9 gives 0.
        if (days)
            *days = static_cast<int>(static_cast<long long>(std::trunc(*end)) - static_cast<long long>(std::trunc(*start)));
        // Minutes and seconds each measure the whole span, not remainders: 10:00:00 to 12:30:15
        // gives 150 minutes and 9015 seconds; the division truncates toward zero for negative
        // spans too.
        if (minutes)
            *minutes = static_cast<int>(ms / 60000);
        if (seconds)
            *seconds = static_cast<int>(ms / 1000);
        return 0;
    });
}

double DateTimeAddMinutes(double dateTime, double minutes) {
    return guarded(0.0, [&] {
        if (!std::isfinite(dateTime) || !std::isfinite(minutes))
            return 0.0;
        // The day, hour and minute are rebuilt with the added minutes, so seconds vanish: 10:15:40
        // plus 30 gives 10:45:00, and for a positive date-time negative minutes can land in the
        // previous day.
        const kelvane::DateParts p = kelvane::DecodeDateTime(dateTime);
        return std::trunc(dateTime) + (p.hour * 60.0 + p.minute + minutes) / kelvane::kMinutesPerDay;
    });
}

} // extern "C"
