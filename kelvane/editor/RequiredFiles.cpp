#include "RequiredFiles.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "MORApolloHelpers.h"
#include "logs/OperationLog.h"
#include "store/ItemRows.h"

#include <filesystem>

namespace kelvane {

void DeleteRequiredFilesAND(std::int32_t recNo) {
    deleteItemRows(ReqFilesExistAndPath(), recNo, true);
}

void DeleteRequiredFilesOR(std::int32_t recNo) {
    deleteItemRows(ReqFilesExistORPath(), recNo, true);
}

namespace {

bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Walks the item's paths of one list; false when the table failed (after logging it).
template <class Visit>
bool walkList(const std::string& table, std::int32_t recNo, const char* procedure, const char* scanStep,
              const char* freeStep, Visit visit) {
    TMOR_Apollo handle(table);
    try {
        TableOpen(handle);
    } catch (const std::exception& e) {
        WriteOperationLog(procedure, "^DB Setup^", e);
        return false;
    }
    try {
        for (auto& t = handle.table(); !t.eof(); t.skip()) {
            if (t.getInteger("REC_NO") != recNo)
                continue;
            const std::string path = t.getString("FILE_PATH");
            if (!trimmed(path).empty())
                visit(path);
        }
    } catch (const std::exception& e) {
        WriteOperationLog(procedure, scanStep, e);
        return false;
    }
    try {
        TableClose(handle);
    } catch (const std::exception& e) {
        WriteOperationLog(procedure, freeStep, e);
        return false;
    }
    return true;
}

} // namespace

bool FilesMustExistANDFound(std::int32_t recNo, std::string& missing, std::vector<std::string>* found) {
    bool allThere = true;
    const bool read = walkList(ReqFilesExistAndPath(), recNo, "FilesThatMustExist^FilesMustExistANDFound",
                               "^Checking If File Exists^", "^Freeing Table On Exit^", [&](const std::string& path) {
                                   if (!isFile(path)) {
                                       missing = path;
                                       allThere = false;
                                   } else if (found) {
                                       found->push_back(path);
                                   }
                               });
    return read && allThere;
}

bool FilesMustExistORFound(std::int32_t recNo, std::vector<std::string>* found) {
    bool any = false;
    const bool read =
        walkList(ReqFilesExistORPath(), recNo, "FilesThatMustExist^FilesMustExistORFound", "^Checking If Files Exist^",
                 "^Freeing Table before exit^", [&](const std::string& path) {
                     if (isFile(path)) {
                         any = true;
                         if (found)
                             found->push_back(path);
                     }
                 });
    return read && any;
}

} // namespace kelvane
