/*
 * Turns a file's timestamps into local date-times at the two-second precision of the DOS date and
 * time form, and fills a file record from statx. GetFileInfo takes the birth, modification and
 * access times and passes each through DosDateTime; anything that is not a regular file leaves the
 * record untouched.
 */
#include "FileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace kelvane {

TDateTime DosDateTime(std::time_t seconds) {
    if (seconds <= 0)
        return 0;
    std::tm tm{};
    localtime_r(&seconds, &tm);
    if (tm.tm_year + 1900 < 1980)
        return 0;
    // tm_sec / 2 * 2 drops an odd second, so 37 becomes 36.
    return EncodeDateTime({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec / 2 * 2, 0});
}

void GetFileInfo(const std::string& path, TFileInfoRecord& info) {
    struct statx st {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0 || !S_ISREG(st.stx_mode))
        return;
    info.name = path;
    info.created = (st.stx_mask & STATX_BTIME) ? DosDateTime(st.stx_btime.tv_sec) : 0;
    info.lastWrite = DosDateTime(st.stx_mtime.tv_sec);
    info.lastAccess = DosDateTime(st.stx_atime.tv_sec);
    info.size = static_cast<double>(st.stx_size);
}

std::string DateTimeStampText(TDateTime value) {
    const DateParts p = DecodeDateTime(value);
    return std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(p.day) + ":" +
           std::to_string(p.hour) + "-" + std::to_string(p.minute) + "-" + std::to_string(p.second) + "-" +
           std::to_string(p.millisecond);
}

} // namespace kelvane
