// dbseed: the database primer. Run once at installation with the application folder; fills the settings
// table from the folder's INITIAL.INI behind a small window that says what is happening, then ends.
#include "AppPaths.h"
#include "AppSecrets.h"
#include "store/DatabasePrimer.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

bool unset(const char* name) {
    const char* value = std::getenv(name);
    return !value || !*value;
}

// Exit status 0 when every setting was stored, 1 otherwise with one line on standard error.
int prime() {
    using namespace kelvane;
    try {
        const PrimerResult result = PrimeAppSettings(InitialIniPath());
        if (result.error) {
            std::fprintf(stderr, "dbseed: %s\n", result.error->c_str());
            return 1;
        }
        if (!result.iniFound)
            std::fprintf(stderr, "dbseed: there is no %s; every setting got its default\n", InitialIniPath().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dbseed: %s\n", e.what());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) {
    using namespace kelvane;
    if (argc < 2 || !*argv[1]) {
        std::fprintf(stderr, "usage: dbseed APPLICATION-FOLDER\n");
        return 2;
    }
    // An installer may run without a desktop: the window is then drawn off-screen.
    if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dbseed"));
    setAppDir(argv[1]);
    // The tables are encrypted with the folder's own password.
    loadAppSecrets(AppDir());

    const QString caption = QStringLiteral("Initialization");
    QFrame window(nullptr, Qt::FramelessWindowHint);
    window.setFrameStyle(QFrame::Box | QFrame::Plain); // without a title bar the edge shows where it ends
    window.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(caption, &window);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    window.resize(280, 90);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();

    int status = 1;
    QTimer::singleShot(0, &window, [&status] {
        status = prime();
        QCoreApplication::quit();
    });
    app.exec();
    return status;
}
