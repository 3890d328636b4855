// MorGenMsg: shows the pop-up message of a scheduled item. Started by MOR002 with the record number, in the
// application folder; it ends when its window is closed.
#include "MessageWindow.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: MorGenMsg RECORD-NUMBER\n");
        return 2;
    }
    bool ok = false;
    const int recNo = QString::fromLocal8Bit(argv[1]).trimmed().toInt(&ok);
    if (!ok || recNo <= 0) {
        std::fprintf(stderr, "MorGenMsg: not a record number: %s\n", argv[1]);
        return 2;
    }
    const bool headless = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM");
    if (headless)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("MorGenMsg"));
    kelvane::ui::MessageWindow window(QDir::currentPath(), recNo);
    // Nobody could close a window without a display: the message goes to the journal instead.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::printf("%s\n", qPrintable(window.messageText()));
        return window.loaded() ? 0 : 1;
    }
    window.show();
    window.raise();
    window.activateWindow();
    return app.exec();
}
