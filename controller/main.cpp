// MORSchedulerController: carries out one run of one scheduled item. Started by kelvane with the record
// number and the application folder.
#include "ControllerRun.h"
#include "RunStops.h"
#include "RuntimeDir.h"
#include "ui/ControllerPrompts.h"
#include "ui/ControllerWindow.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    using namespace kelvane;
    using namespace kelvane::controller;
    if (argc < 3) {
        std::fprintf(stderr, "usage: MORSchedulerController RECORD-NUMBER APPLICATION-FOLDER\n");
        return 2;
    }
    const QString recordNumber = QString::fromLocal8Bit(argv[1]);
    const QString appDir = QString::fromLocal8Bit(argv[2]);
    // Started by a service without a desktop: run without windows.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    const std::string caption = ControllerCaption(recordNumber.toStdString());
    QApplication::setApplicationName(QString::fromStdString(caption));
    QApplication::setQuitOnLastWindowClosed(true);

    // The caption marks the run as active for kelvane; with several runs of one item allowed, only the
    // first holds it.
    TitleHold title;
    try {
        title = TitleHold(appDir.toStdString(), caption);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), e.what());
    }

    // Announces the run, so that Stop Run can reach it.
    ActiveRunHold run;
    try {
        run = ActiveRunHold(appDir.toStdString(), recordNumber.toInt());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), e.what());
    }

    std::unique_ptr<ui::ControllerPrompts> prompts;
    if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
        QGuiApplication::platformName() == QLatin1String("minimal"))
        prompts = std::make_unique<ui::HeadlessPrompts>(QString::fromStdString(caption));
    else
        prompts = std::make_unique<ui::DesktopPrompts>();

    ui::ControllerWindow window(appDir, recordNumber, *prompts);
    window.showMinimized();
    window.start();
    const int status = app.exec();
    return status != 0 ? status : window.exitStatus();
}
