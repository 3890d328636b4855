/*
 * Sets up an application folder for a test and drives the main window from it. prepareAppFolder
 * comes first, then startMainWindow on the same folder, and then clickTool presses tool bar
 * buttons as a user would.
 */
#include "MainWindowDriver.h"

#include "AppFolder.h"
#include "AppPaths.h"
#include "AppSecrets.h"
#include "store/AppSettings.h"
#include "users/UserRights.h"

#include <QAction>
#include <QToolBar>
#include <QtTest>

namespace kelvane::test {

void prepareAppFolder(const std::string& appDir, const std::string& programsFrom) {
    installAppFolder(appDir, programsFrom);
    setAppDir(appDir);
    // The secrets are read from AppDir(), so the folder has to be set on the line before.
    loadAppSecrets(AppDir());
    PutSetting("OPTIONS", "SkipLoginScreenWhenStarted", "Y");
}

std::unique_ptr<ui::MainWindow> startMainWindow(const std::string& appDir, bool show) {
    auto window = std::make_unique<ui::MainWindow>(CommandLine{appDir, false, false}, nullptr);
    window->resize(1024, 768);
    if (!window->startup())
        return nullptr;
    // This runs after startup(), so the Administrator with every right replaces whatever user
    // start-up settled on.
    CurrentUser().rights.fill(true);
    CurrentUser().userId = kAdministrator;
    if (show) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
    }
    return window;
}

bool clickTool(ui::MainWindow& window, const char* tool) {
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("ToolBar"));
    // widgetForAction gives null when no action of that name sits on the bar, so an unknown name
    // returns false.
    QWidget* button = bar ? bar->widgetForAction(window.findChild<QAction*>(QString::fromLatin1(tool))) : nullptr;
    if (!button || !button->isEnabled())
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

} // namespace kelvane::test
