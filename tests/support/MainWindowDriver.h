#pragma once

#include "shell/ui/MainWindow.h"

#include <memory>
#include <string>

namespace kelvane::test {

// A fresh application folder made the process's own, with the login screen skipped (the login has tests
// of its own).
void prepareAppFolder(const std::string& appDir, const std::string& programsFrom);
// The main window of an application folder, started as the Administrator with every right; on screen when
// `show` (then a user's clicks reach it). Null when its start-up failed.
std::unique_ptr<ui::MainWindow> startMainWindow(const std::string& appDir, bool show);
// A click on the tool bar button of that name ("ToolAdd", "ToolDelete", ...), which must be enabled.
bool clickTool(ui::MainWindow& window, const char* tool);

} // namespace kelvane::test
