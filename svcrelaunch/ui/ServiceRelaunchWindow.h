#pragma once

#include <QTimer>
#include <QWidget>
#include <optional>

namespace kelvane::ui {

// The only window of KVSrvrReStart, caption "Kelvane Service Relaunch", shown minimized. On creation it
// asks whether the Kelvane service should run again and on Yes starts it; one second later it closes,
// which ends the program. Failures of the start are silent: systemd's own tools show whether it runs.
class ServiceRelaunchWindow : public QWidget {
    Q_OBJECT
public:
    explicit ServiceRelaunchWindow(QWidget* parent = nullptr);

    // The exit status of the start request; nullopt when the answer was No.
    std::optional<int> startStatus() const { return m_startStatus; }

private:
    QTimer m_closeTimer;
    std::optional<int> m_startStatus;
};

} // namespace kelvane::ui
