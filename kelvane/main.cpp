// kelvane: the scheduler's main program.
#include "AppPaths.h"
#include "AppSecrets.h"
#include "InstanceChannel.h"
#include "shell/CommandLine.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessageBoxes.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    using namespace kelvane;
    const std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine line;
    const bool found = ReadCommandLine(args, std::filesystem::current_path().string(), line);
    // A service has no desktop to show its (hidden) window on.
    if (line.serviceMode && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    ui::BoxSink sink;
    setMessageSink(&sink);
    if (!found) {
        ui::MessageBoxes::information(nullptr, QString::fromStdString(MissingProgramMessage(line.appDir)));
        return 1;
    }
    setAppDir(line.appDir);

    // A second start shows or hides the running scheduler and ends without touching any file.
    InstanceChannel channel(AppDir());
    try {
        if (!channel.acquire()) {
            InstanceChannel::send(AppDir(), "mor-kelvane");
            return 0;
        }
    } catch (const std::exception& e) {
        ui::MessageBoxes::information(nullptr, QString::fromStdString(e.what()));
        return 1;
    }
    loadAppSecrets(AppDir());

    ui::MainWindow window(line, &channel);
    if (!window.startup())
        return 1;
    if (window.showAtStart())
        window.show();
    return app.exec();
}
