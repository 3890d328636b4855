#pragma once

#include "editor/ItemSave.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

// The simple list of programs that run after an item (SimplePrgmRunList.dbf).

constexpr std::size_t kSimpleListGridRows = 256;

struct SimpleProgram {
    std::string path, title, parameters, workingDir;
};

// The item's rows in table order. Engine errors go to the caller.
std::vector<SimpleProgram> LoadSimpleRunList(std::int32_t recNo);

// The folder of a chosen program, with a trailing "/", as the working directory box shows it.
std::string ProgramFolderText(const std::string& path);

struct SimpleListSaveResult {
    std::optional<std::string> message; // refusal or failure: the table and the item are as they were
    bool hasPrograms = false;           // the saved list holds at least one program
};
// "Save": replaces the item's rows with one row per non-blank path, in grid order. For an existing item
// (EditorMode::Edit) SIMPLER_EX of its row is set at once, under the same locks, to whether the list holds
// a program; a new item takes the flag with its own save. Refusals name the row and the box.
SimpleListSaveResult SaveSimpleRunList(std::int32_t recNo, const std::vector<SimpleProgram>& programs, EditorMode mode);

// "Test Run": starts the program with its parameters in its working directory without waiting; the message
// when it could not be started.
std::optional<std::string> TestRunProgram(const SimpleProgram& program);

} // namespace kelvane
