/*
 * Saves a PNG picture of a widget into the folder named by an environment variable, creating that
 * folder and showing the widget first when needed.
 */
#include "WindowShots.h"

#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

namespace kelvane::test {

void saveScreenshot(QWidget& window, const char* name) {
    const char* dir = std::getenv("KELVANE_SCREENSHOT_DIR");
    if (!dir)
        return;
    std::filesystem::create_directories(dir);
    if (!window.isVisible()) {
        window.adjustSize();
        window.show();
    }
    (void)QTest::qWaitForWindowExposed(&window);
    // Grabbed only after the exposure wait, so the picture holds the painted window.
    window.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace kelvane::test
