#include "ItemRows.h"

#include "MORApolloHelpers.h"

#include <cerrno>
#include <unistd.h>

namespace kelvane {

std::size_t deleteItemRows(const std::string& tablePath, std::int64_t recNo, bool pack, const char* keyColumn) {
    TMOR_Apollo handle(tablePath);
    TableOpen(handle);
    std::size_t deleted = 0;
    for (auto& t = handle.table(); !t.eof(); t.skip()) {
        if (t.getInteger(keyColumn) == recNo) {
            t.markDeleted();
            ++deleted;
        }
    }
    if (pack && deleted > 0)
        TablePack(handle);
    else if (deleted > 0)
        TablePackWhenMostlyDeleted(handle);
    TableClose(handle);
    return deleted;
}

bool deleteFileIfExists(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

} // namespace kelvane
