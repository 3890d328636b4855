#include "ServiceRelaunchWindow.h"

#include "shell/ServiceRelaunch.h"
#include "shell/ui/MessageBoxes.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelvane::ui {

ServiceRelaunchWindow::ServiceRelaunchWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ServiceRelaunchWindow"));
    setWindowTitle(QString::fromLatin1(kServiceRelaunchTitle));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromLatin1(kServiceRelaunchTitle), this));

    // The box has no parent: this window is minimized, and a box it owned could be hidden with it.
    const auto answer = MessageBoxes::question(nullptr, QString::fromLatin1(kServiceRelaunchTitle),
                                               QString::fromLatin1(kServiceRestartQuestion));
    if (answer == MessageBoxes::Yes)
        m_startStatus = StartService();

    m_closeTimer.setInterval(1000);
    connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        m_closeTimer.stop();
        close();
    });
    m_closeTimer.start();
}

} // namespace kelvane::ui
