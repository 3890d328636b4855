#include "OperationLog.h"

#include "AppPaths.h"
#include "MOR002.h"

#include <filesystem>

namespace kelvane {

void WriteOperationLog(const std::string& entry) {
    std::error_code ec;
    std::filesystem::create_directories(appPath("OpLogs"), ec); // the append creates only the file
    MORStringAppendToFile(OpLogPath().c_str(), entry.c_str());
}

void WriteOperationLog(const char* procedure, const char* step, const std::exception& failure) {
    WriteOperationLog(std::string(procedure) + step + failure.what());
}

} // namespace kelvane
