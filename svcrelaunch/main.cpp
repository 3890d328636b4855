// KVSrvrReStart: started by kelvane when its main window goes after a start that stopped the Kelvane
// service; asks whether the service should run again. Its command line is not used.
#include "AppFolder.h"
#include "AppPaths.h"
#include "shell/ServiceRelaunch.h"
#include "ui/ServiceRelaunchWindow.h"

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    using namespace kelvane;
    // Without a display nobody can answer: the question counts as answered No, so the service is not started
    // behind the user's back, and MessageBoxes says so on standard error and in the operation log.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kServiceRelaunchTitle));
    // The program lives in the application folder, whose operation log takes what a headless box says.
    setAppDir(ownProgramDir());

    ui::ServiceRelaunchWindow window;
    window.showMinimized();
    return app.exec();
}
