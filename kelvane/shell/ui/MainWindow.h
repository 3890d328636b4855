#pragma once

#include "DateTime.h"
#include "RuntimeDir.h"
#include "engine/ui/ScheduleListWidget.h"
#include "logs/RunNotices.h"
#include "shell/CommandLine.h"
#include "shell/ShellRules.h"
#include "shell/ui/MainActions.h"

#include <QMainWindow>
#include <QSystemTrayIcon>

class QLabel;
class QMenu;
class QSocketNotifier;
class QTimer;

namespace kelvane {
class InstanceChannel;
}

namespace kelvane::ui {

// The main window of kelvane (TFormMORSchedulerMain), a frame around the list of scheduled items: its menus
// and tool bar over the actions, the start-up sequence, private messages, the 10-second timer that drives the
// due check, users and the lock, stealth and service mode, and the orderly exit. The list and the commands
// on its items are the ScheduleListWidget's.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    MainWindow(const CommandLine& commandLine, InstanceChannel* channel, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs the start-up sequence; false when the program must end (a message was shown).
    bool startup();
    // Whether the window is to be shown once start-up is over (not in service mode, not hidden at start).
    bool showAtStart() const;

    // The private messages (2024 to 2029), "mor-kelvane", and the commands of kelvanectl.
    void handleMessage(const QString& line);

    ScheduleListWidget& scheduleWidget() { return *m_schedule; }
    bool serviceMode() const { return m_serviceMode; }
    bool isLocked() const { return m_locked; }
    SchedulerState schedulerState() const { return m_state; }
    QString clockText() const;
    QString warningText() const;

    // Disables (or enables again) everything but the Lock, Stealth and End Restarts tool buttons; the due
    // check goes on.
    void setMainWindowLocked(bool locked);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildMenus();
    void routeActions();
    void buildStatusBar();
    void buildTrayIcon();
    // The one place that sets what can be used, from the selected item, the lock and the user.
    void updateCommandStates();

    void onTimer();
    void armDueTimer();
    void onDueCheckMessage();
    void onSocketActivated();
    void launchDue(std::int32_t recNo);
    bool launchEnded(const std::string& line);
    void sendNotice(std::int32_t recNo, const RunNotice& notice);

    void updateClock();
    void applyCaption();
    void showOperator();
    void disableScheduler();
    void packScheduleTableWithNotice();

    void toggleStealth();
    // Stealth: the window and its tray icon go, a minimised window too.
    void hideAll();
    void maxSizeMoveableWindow();
    // The login dialog; false when it was cancelled (or UserIds could not be opened).
    bool showLogin();
    void logonAsDifferentUser();
    void showLockDialog();
    void showUserMaintenance();
    void showOptions();
    void toggleHints();
    void showOperationInformation();

    CommandLine m_commandLine;
    InstanceChannel* m_channel;
    QSocketNotifier* m_notifier = nullptr;
    TitleHold m_title;

    SchedulerState m_state = SchedulerState::Starting;
    bool m_serviceMode = false;
    bool m_restartServiceOnExit = false;
    bool m_silentClose = false;
    bool m_startedInStealth = false;
    bool m_locked = false;
    bool m_checkBusy = false;
    bool m_startupRan = false;
    TDateTime m_runStart = 0;
    std::string m_exitConfirm = "Y";
    RunNoticeThrottle m_noticeThrottle;

    MainActions m_actions;
    ScheduleListWidget* m_schedule = nullptr;
    QMenu* m_gridMenu = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QTimer* m_timer = nullptr;
    QLabel* m_clock = nullptr;
    QLabel* m_account = nullptr;
    QLabel* m_applicationId = nullptr;
};

} // namespace kelvane::ui
