// kelvane: the scheduler's main program.
#include "AppPaths.h"
#include "AppSecrets.h"
#include "InstanceChannel.h"
#include "shell/CommandLine.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/MessageBoxes.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

// SIGTERM, SIGINT and SIGHUP (a systemctl stop, a logout, Ctrl+C) end kelvane as message 2026 does: the
// table is packed and the end recorded. The handler only wakes the event loop; the end runs there.
void endOnSignals(kelvane::ui::MainWindow& window) {
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char buf[16];
        while (::read(g_signalPipe[0], buf, sizeof(buf)) > 0) {
        }
        window.handleMessage(QStringLiteral("2026"));
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    using namespace kelvane;
    const std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine line;
    const bool found = ReadCommandLine(args, std::filesystem::current_path().string(), line);
    // Without a desktop there is no display to show a window on: run off-screen, and say everything on
    // standard error and in the operation log instead of boxes nobody could answer.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    ui::BoxSink sink;
    setMessageSink(&sink);
    ui::MessageBoxes::setServiceMode(line.serviceMode);
    if (!found) {
        ui::MessageBoxes::information(nullptr, QString::fromStdString(MissingProgramMessage(line.appDir)));
        return 1;
    }
    setAppDir(line.appDir);

    // A second start shows or hides the running scheduler and ends without touching any file.
    InstanceChannel channel(AppDir());
    try {
        if (!channel.acquire()) {
            // A service start finds the user's Kelvane already running: it must not hide that window, and
            // the service manager must learn that no service runs.
            if (line.serviceMode) {
                std::fprintf(stderr, "kelvane: Kelvane already runs for %s; the service is not started\n",
                             AppDir().c_str());
                return 1;
            }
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
    endOnSignals(window);
    if (window.showAtStart())
        window.show();
    return app.exec();
}
