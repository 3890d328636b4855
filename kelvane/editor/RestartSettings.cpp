#include "RestartSettings.h"

#include "AppPaths.h"
#include "MORApolloHelpers.h"
#include "logs/OperationLog.h"
#include "store/ItemRows.h"
#include "store/SchedItemInfo.h"

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace kelvane {

namespace {
constexpr const char* kProcedure = "SchedItemInfo^SchedItemUpdateForLaunch";

void clearRestartFields(std::int32_t recNo) {
    TMOR_Apollo handle(ScheduleTablePath());
    try {
        TableOpen(handle);
    } catch (const std::exception& e) {
        WriteOperationLog(kProcedure, "^DB Setup^", e);
        return;
    }
    try {
        auto& t = handle.table();
        if (SeekItemRow(t, recNo)) {
            t.edit();
            t.replaceLogical("RSTART_EX", false);
            t.replaceLogical("INFINSTART", false);
            t.replaceInteger("RESTARTS", 0);
            t.replaceInteger("DELAYSECS", 0);
            t.commit();
        }
        TableClose(handle);
    } catch (const std::exception& e) {
        WriteOperationLog(kProcedure, "^Updating inifinite restarts in table to false^", e);
    }
}
} // namespace

std::string RestartMarkerPath(std::int32_t recNo) {
    return InfiniteRestartsDir() + "/" + std::to_string(recNo) + "_ContinueRestarts.cont";
}

void CreateRestartMarker(std::int32_t recNo) {
    std::error_code ec;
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
    if (RestartMarkerExists(recNo))
        return false;
    clearRestartFields(recNo);
    return true;
}

} // namespace kelvane
