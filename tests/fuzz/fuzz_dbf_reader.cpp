// Feeds arbitrary bytes to the table reader as a table file and its memo file: the reader must answer with
// EngineError or with data, never crash, hang or touch memory it does not own.
//
// Input layout: 4 bytes little-endian length n, then n bytes of .dbf, then the .fpt (may be empty).
#include "dbf/DbfTable.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string workDir() {
    static std::string dir = [] {
        std::string base = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/kvfuzz-XXXXXX");
        return std::string(mkdtemp(base.data()) ? base : "/tmp");
    }();
    return dir;
}

void put(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    size_t n = data[0] | data[1] << 8 | data[2] << 16 | static_cast<size_t>(data[3]) << 24;
    data += 4;
    size -= 4;
    if (n > size)
        n = size;
    const std::string dbfPath = workDir() + "/t.dbf";
    const std::string fptPath = workDir() + "/t.fpt";
    put(dbfPath, data, n);
    if (size > n)
        put(fptPath, data + n, size - n);
    else
        unlink(fptPath.c_str());

    kelvane::dbf::Table table(dbfPath);
    try {
        table.open();
        table.setPassword("fuzz");
        for (table.goTop(); !table.eof(); table.skip()) {
            for (const auto& f : table.fields()) {
                try {
                    (void)table.getString(f.name);
                    if (f.type == 'N' || f.type == 'F' || f.type == 'D')
                        (void)table.getDouble(f.name);
                    if (f.type == 'N')
                        (void)table.getInteger(f.name);
                    if (f.type == 'L')
                        (void)table.getLogical(f.name);
                } catch (const kelvane::dbf::EngineError&) {
                }
            }
        }
        table.goBottom();
        table.skip(-1);
        table.appendBlank();
        table.replaceString(table.fields().front().name, "x");
        table.pack();
    } catch (const kelvane::dbf::EngineError&) {
    }
    table.abandon(); // never write: the fuzzer reads only
    return 0;
}
