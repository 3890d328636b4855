/*
 * Creates, tests and removes an item's restart marker file, and on removal clears the restart
 * columns of the item's row.
 */
#include "RestartMarker.h"

#include "AppPaths.h"
#include "store/ItemRows.h"
#include "store/SchedItemInfo.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace kelvane {

void CreateRestartMarker(std::int32_t recNo) {
    std::error_code ec;
    // Directory errors are held in ec, not thrown; without O_TRUNC an existing marker is opened
    // and closed unchanged.
    std::filesystem::create_directories(InfiniteRestartsDir(), ec);
    int fd = ::open(RestartMarkerPath(recNo).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

bool RestartMarkerExists(std::int32_t recNo, std::string* path) {
    const std::string marker = RestartMarkerPath(recNo);
    if (path)
        *path = marker;
    return std::filesystem::exists(marker);
}

bool EndRestarts(std::int32_t recNo) {
    if (!RestartMarkerExists(recNo))
        return false;
    deleteFileIfExists(RestartMarkerPath(recNo));
    // Checked again so that the row is cleared only once the marker is really gone.
    if (RestartMarkerExists(recNo))
        return false;
    SchedItemClearRestarts(recNo);
    return true;
}

} // namespace kelvane
