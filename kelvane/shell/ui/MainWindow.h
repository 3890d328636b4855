#pragma once

#include "DateTime.h"
#include "RuntimeDir.h"
#include "engine/DueCheck.h"
#include "engine/ScheduleList.h"
#include "logs/RunNotices.h"
#include "shell/CommandLine.h"
#include "shell/ShellRules.h"

#include <QMainWindow>
#include <QSystemTrayIcon>
#include <exception>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSocketNotifier;
class QStandardItemModel;
class QMenu;
class QTableView;
class QTimer;
class QToolBar;

namespace kelvane {
class InstanceChannel;
}

namespace kelvane::ui {

// The main window of kelvane (TFormMORSchedulerMain): start-up sequence, private messages, the 10-second
// timer that drives the due check, stealth and service mode, and the orderly exit.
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

    bool serviceMode() const { return m_serviceMode; }
    bool isLocked() const { return m_locked; }
    SchedulerState schedulerState() const { return m_state; }
    QString clockText() const;
    QString warningText() const;
    TDateTime runStart() const { return m_runStart; }

    // Tools menu commands.
    void toggleStealth();
    void maxSizeMoveableWindow();

    // The schedule list and the selected row (0 when none).
    ScheduleList& scheduleList() { return m_list; }
    void selectEntry(int index);
    int selectedEntry() const;
    // Item commands of the main window.
    void addItem();
    void viewSelected();
    void suspendSelected();
    void deleteSelected();
    void customDatesOfSelected();
    void duplicateSelected();
    void documentationOfSelected();
    void runSelected();
    void endRestartsOfSelected();
    void stopRunOfSelected();
    void launchDue(std::int32_t recNo);
    void buildTrayIcon();
    void hideAll();
    // The selected item's number when the user may run `command` on it; otherwise says why, and nullopt.
    std::optional<std::int32_t> permittedSelection(ItemCommand command);
    void updateStopRun();
    bool launchEnded(const std::string& line);
    // After any change of the list: repaint the grid and refill the information panel.
    void listChanged();

    // Users, lock, options and sort.
    // The login dialog; false when it was cancelled (or UserIds could not be opened).
    bool showLogin();
    void logonAsDifferentUser();
    void showLockDialog();
    // Disables (or enables again) everything but the Lock, Stealth and End Restarts tool buttons; the due
    // check goes on.
    void setMainWindowLocked(bool locked);
    void showUserMaintenance();
    void showOptions();
    void showSortOptions();
    void applySortSettings(const SortSettings& settings);
    void toggleHints();
    const std::string& exitConfirm() const { return m_exitConfirm; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void logsOfSelected();
    void printItems();
    void exportList();
    void onTimer();
    void armDueTimer();
    void onDueCheckMessage();
    void onSocketActivated();

private:
    void buildMenus();
    void buildCentralArea();
    void showWarning(const QString& text);
    // The schedule table could not be read: warn once; the due check keeps trying.
    void tableUnavailable();
    void tableAvailable();
    void clearInformationPanel();
    void updateClock();
    void applyCaption();
    void packScheduleTableWithNotice();
    void showOperationInformation();
    void refreshList(int code, const std::vector<std::int32_t>& recNos = {});
    // A change told by kelvanectl; a table error leaves a reload pending.
    bool applyChange(const QString& line);
    // The warning that the list cannot hold every item, when it cannot.
    void showItemsNotShown();
    // One message for an item command that met a table error; the list stays as it was.
    void commandFailed(const char* what, const std::exception& cause);
    void showSelectedItemInfo();
    void showGridMenu(const QPoint& position);
    void updateToolStates();
    void disableScheduler();
    void showOperator();

    CommandLine m_commandLine;
    InstanceChannel* m_channel;
    QSocketNotifier* m_notifier = nullptr;
    TitleHold m_title;

    SchedulerState m_state = SchedulerState::Starting;
    bool m_serviceMode = false;
    QSystemTrayIcon* m_tray = nullptr;
    RunNoticeThrottle m_noticeThrottle;
    void sendNotice(std::int32_t recNo, const RunNotice& notice);
    bool m_restartServiceOnExit = false;
    bool m_silentClose = false;
    bool m_startedInStealth = false;
    bool m_locked = false;
    bool m_checkBusy = false;
    bool m_tableWarning = false;
    bool m_startupRan = false;
    DueCheckState m_dueCheck;
    TDateTime m_runStart = 0;
    std::string m_exitConfirm = "Y";

    QTimer* m_timer = nullptr;
    QAction* m_logsAction = nullptr;
    QLabel* m_missedRuns = nullptr;
    QLabel* m_lastResult = nullptr;
    QAction* m_printAction = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMenu* m_administrationMenu = nullptr;
    std::vector<QMenu*> m_lockedMenus;
    // Tool buttons with the command they stand for; `keep` ones stay usable while locked.
    struct Tool {
        QAction* button;
        QAction* command; // nullptr: always usable unless locked
        bool keep;
    };
    std::vector<Tool> m_tools;
    ScheduleList m_list;
    QTableView* m_grid = nullptr;
    class ScheduleListModel* m_model = nullptr;
    QMenu* m_actionMenu = nullptr;
    QAction* m_suspendAction = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_duplicateAction = nullptr;
    QAction* m_docAction = nullptr;
    QAction* m_runAction = nullptr;
    QAction* m_addAction = nullptr;
    QAction* m_viewAction = nullptr;
    QAction* m_endRestartsAction = nullptr;
    QAction* m_stopRunAction = nullptr;
    QPushButton* m_zoomButton = nullptr;
    QPushButton* m_docButton = nullptr;
    QPushButton* m_customDatesButton = nullptr;
    QPushButton* m_endRestartsButton = nullptr;
    QPushButton* m_stopRunButton = nullptr;
    std::string m_panelDescription;
    QLabel* m_clock = nullptr;
    QLabel* m_account = nullptr;
    QLabel* m_applicationId = nullptr;
    QLabel* m_recNo = nullptr;
    QLabel* m_author = nullptr;
    QLabel* m_command = nullptr;
    QLabel* m_preConditions = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QFrame* m_warningPanel = nullptr;
    QLabel* m_warning = nullptr;
};

} // namespace kelvane::ui
