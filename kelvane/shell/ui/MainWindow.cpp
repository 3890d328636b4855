/*
 * Runs the scheduler's main window: menus, tool bar and grid menu built from MainActions, the
 * schedule list as the central widget, a status bar and a tray icon. startup() must run once after
 * construction; it checks files, reads options, logs the user in and arms the due timer. From then
 * on a single-shot timer re-arms itself on each ten-second step and posts a due check to the
 * window's queue, which launches due items through the schedule list. Messages from other
 * instances arrive on the channel's socket and go through handleMessage, which also serves the
 * queued start-up messages. Closing asks ConfirmExit unless a silent close was requested, then
 * packs the schedule table and records the run's end.
 */
#include "MainWindow.h"

#include "AppPaths.h"
#include "AppSecrets.h"
#include "DocumentationWindow.h"
#include "HelpWindow.h"
#include "Hints.h"
#include "InstanceChannel.h"
#include "MOR002.h"
#include "MessageBoxes.h"
#include "PlainText.h"
#include "RunFiles.h"
#include "Workstation.h"
#include "engine/ApplicationInfo.h"
#include "engine/ItemCommands.h"
#include "engine/ui/CalendarView.h"
#include "engine/ui/ScheduleListWidget.h"
#include "logs/OperationRecords.h"
#include "logs/ui/OperationInformationDialog.h"
#include "settings/DisplayFormats.h"
#include "settings/ui/OptionsDialog.h"
#include "shell/StartupChecks.h"
#include "store/AppSettings.h"
#include "store/SchedItemInfo.h"
#include "users/Login.h"
#include "users/Passwords.h"
#include "users/UserRights.h"
#include "users/ui/LoginDialogs.h"
#include "users/ui/UserMaintenanceDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

MainWindow::MainWindow(const CommandLine& commandLine, InstanceChannel* channel, QWidget* parent)
    : QMainWindow(parent), m_commandLine(commandLine), m_channel(channel), m_actions(this) {
    setObjectName(QStringLiteral("TFormMORSchedulerMain"));
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true); // armed at the end of start-up, then after each check
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &MainWindow::onTimer);
    // buildMenus runs before the schedule list is created because the list's context-menu handler
    // uses m_gridMenu. routeActions must come after it, since it connects to m_schedule.
    buildMenus();
    m_schedule = new ScheduleListWidget(m_actions.panelCommands(), this);
    setCentralWidget(m_schedule);
    connect(m_schedule, &ScheduleListWidget::selectedItemChanged, this, &MainWindow::updateCommandStates);
    connect(m_schedule, &ScheduleListWidget::contextMenuRequested, this,
            [this](const QPoint& position) { m_gridMenu->exec(position); });
    routeActions();
    buildStatusBar();
    buildTrayIcon();
    resize(1000, 680);
}

MainWindow::~MainWindow() {
    // After a start that replaced the Kelvane service, offer to run the service again.
    if (m_restartServiceOnExit)
        MORLaunchNoWait((AppDir() + "/KVSrvrReStart").c_str(), " ", AppDir().c_str(), 7);
}

// The same stealth action sits in both File and Tools, and the grid menu reuses the Action menu's
// actions with gridSuspend in place of suspend. One apply call therefore covers every copy.
void MainWindow::buildMenus() {
    const MainActions& a = m_actions;
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addActions({a.logon, a.lock, a.stealth});
    file->addSeparator();
    file->addAction(a.exit);

    QMenu* action = menuBar()->addMenu(QStringLiteral("&Action"));
    action->addActions({a.view, a.add, a.run, a.remove, a.suspend, a.duplicate, a.documentation, a.logs, a.stopRun});
    action->addSeparator();
    action->addActions({a.print, a.exportList});

    QMenu* administration = menuBar()->addMenu(QStringLiteral("&Administration"));
    administration->setObjectName(QStringLiteral("AdministrationMenu"));
    administration->addAction(a.userIds);

    QMenu* info = menuBar()->addMenu(QStringLiteral("&System Info"));
    info->addAction(a.startupInfo);

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->addActions({a.options, a.sort});

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->addAction(a.calendar);
    tools->addSeparator();
    tools->addActions({a.screenSaver, a.maxSize});
    tools->addSeparator();
    tools->addActions({a.stealth, a.lockScheduler});

    QMenu* tutorial = menuBar()->addMenu(QStringLiteral("A&nimated Tutorial"));
    tutorial->setObjectName(QStringLiteral("TutorialMenu"));
    tutorial->addAction(a.tutorial);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addActions({a.help, a.documentationList});
    m_actions.setMenus({file, action, info, help, options, tools, tutorial}, administration);

    QToolBar* toolBar = addToolBar(QStringLiteral("Commands"));
    toolBar->setObjectName(QStringLiteral("ToolBar"));
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Null buttons in the tool list become separators.
    for (const MainActions::Tool& tool : m_actions.tools()) {
        if (tool.button)
            toolBar->addAction(tool.button);
        else
            toolBar->addSeparator();
    }

    m_gridMenu = new QMenu(this);
    m_gridMenu->addActions({a.view, a.add, a.run, a.gridSuspend, a.remove, a.duplicate, a.documentation, a.logs,
                            a.endRestarts, a.stopRun});
}

void MainWindow::routeActions() {
    const MainActions& a = m_actions;
    connect(a.logon, &QAction::triggered, this, &MainWindow::logonAsDifferentUser);
    connect(a.lock, &QAction::triggered, this, &MainWindow::showLockDialog);
    connect(a.lockScheduler, &QAction::triggered, this, &MainWindow::showLockDialog);
    connect(a.stealth, &QAction::triggered, this, &MainWindow::toggleStealth);
    connect(a.exit, &QAction::triggered, this, &QWidget::close);

    ScheduleListWidget* list = m_schedule;
    connect(a.add, &QAction::triggered, list, &ScheduleListWidget::addItem);
    connect(a.view, &QAction::triggered, list, &ScheduleListWidget::viewSelected);
    connect(a.run, &QAction::triggered, list, &ScheduleListWidget::runSelected);
    connect(a.remove, &QAction::triggered, list, &ScheduleListWidget::deleteSelected);
    connect(a.suspend, &QAction::triggered, list, &ScheduleListWidget::suspendSelected);
    connect(a.duplicate, &QAction::triggered, list, &ScheduleListWidget::duplicateSelected);
    connect(a.documentation, &QAction::triggered, list, &ScheduleListWidget::documentationOfSelected);
    connect(a.logs, &QAction::triggered, list, &ScheduleListWidget::logsOfSelected);
    connect(a.stopRun, &QAction::triggered, list, &ScheduleListWidget::stopRunOfSelected);
    connect(a.endRestarts, &QAction::triggered, list, &ScheduleListWidget::endRestartsOfSelected);
    connect(a.customDates, &QAction::triggered, list, &ScheduleListWidget::customDatesOfSelected);
    connect(a.print, &QAction::triggered, list, &ScheduleListWidget::printItems);
    connect(a.exportList, &QAction::triggered, list, &ScheduleListWidget::exportList);
    connect(a.sort, &QAction::triggered, list, &ScheduleListWidget::showSortOptions);

    connect(a.userIds, &QAction::triggered, this, &MainWindow::showUserMaintenance);
    connect(a.startupInfo, &QAction::triggered, this, &MainWindow::showOperationInformation);
    connect(a.options, &QAction::triggered, this, &MainWindow::showOptions);
    connect(a.calendar, &QAction::triggered, this, [this] { ShowCalendarView(this); });
    // The screen saver is started detached through the desktop's xdg-screensaver command, and its
    // result is not checked.
    connect(a.screenSaver, &QAction::triggered, this,
            [] { QProcess::startDetached(QStringLiteral("xdg-screensaver"), {QStringLiteral("activate")}); });
    connect(a.maxSize, &QAction::triggered, this, &MainWindow::maxSizeMoveableWindow);
    connect(a.tutorial, &QAction::triggered, this, [this] { ShowTutorial(this); });
    connect(a.help, &QAction::triggered, this, [this] { showHelp(QStringLiteral("Contents"), this); });
    connect(a.documentationList, &QAction::triggered, this, [this] { ShowDocumentationWindow(this); });
    connect(a.hints, &QAction::triggered, this, &MainWindow::toggleHints);
    connect(a.showWindow, &QAction::triggered, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    connect(a.minimize, &QAction::triggered, this, &QWidget::showMinimized);
}

// Called on every selection change and lock change. The states depend on the selected item, the
// lock and the current user.
void MainWindow::updateCommandStates() {
    m_actions.apply(MainCommandStates(m_schedule->selectedItem(), m_locked, CurrentUser()));
}

void MainWindow::buildStatusBar() {
    m_clock = TextLabel(this, "LabelCurrentTime");
    m_clock->setToolTip(QStringLiteral("The current date and time, as due items are checked."));
    m_account = TextLabel(this, "LabelAccount", QStringLiteral("Workstation Account:"));
    m_applicationId = TextLabel(this, "LabelApplicationId", QStringLiteral("Application ID:"));
    statusBar()->addWidget(m_clock, 1);
    statusBar()->addPermanentWidget(m_account);
    statusBar()->addPermanentWidget(m_applicationId);
}

// Returns false when start-up stops: on a second call, a missing file, an old schedule table or a
// cancelled login. The work folders are emptied before the file checks run.
bool MainWindow::startup() {
    if (m_startupRan)
        return false;
    m_startupRan = true;
    m_schedule->clearPanel();
    m_restartServiceOnExit = false;
    if (m_commandLine.restartServiceOnExit)
        m_restartServiceOnExit = true;
    m_serviceMode = m_commandLine.serviceMode;
    MessageBoxes::setServiceMode(m_serviceMode);
    applyCaption();

    EmptyWorkFolders();
    if (auto problem = CheckDatabaseFiles()) {
        MessageBoxes::information(this, q(*problem));
        return false;
    }
    if (auto problem = CheckScheduleTableFormat()) {
        MessageBoxes::information(this, q(*problem));
        return false;
    }

    // Options keep their defaults when the settings cannot be read. A failing SyncRunAtPCStartup
    // has the same effect, because GetOptions then never runs.
    TRecSchedOptions options;
    try {
        SyncRunAtPCStartup(AppDir());
        options = GetOptions();
    } catch (const std::exception&) {
        // an unreadable settings table leaves the defaults
    }
    m_exitConfirm = options.SchedExitConfirm;
    m_state = SchedulerState::Normal;
    SetDisplayFormats(options.NextRunDisplayOption, options.DateAndClockDisplayOption);

    updateClock();
    const auto [account, domain] = GetWorkstationAccount();
    m_account->setText(QStringLiteral("Workstation Account: ") + q(domain) + QStringLiteral("\\") + q(account));
    // Due checks start and the timer is armed before the login, so timed checks can already run
    // while the login dialog's event loop waits. m_checkBusy is cleared here for the first check.
    m_schedule->startDueChecks();
    armDueTimer();
    m_checkBusy = false;
    m_schedule->load();

    TCurrentUser& user = CurrentUser();
    // The stored user id is cut to kUserIdLength. The rights start empty and are filled by the
    // login or by LoadUserRights below.
    user = TCurrentUser{options.L234I.substr(0, kUserIdLength), options.L234P, {}};
    // Service mode never shows a login. It runs as the administrator, with every right and the
    // service password's hash.
    if (m_serviceMode) {
        user.userId = kAdministrator;
        user.password = HashPassword(serviceModePassword());
        user.rights.fill(true);
    } else {
        // When the login dialog is shown and not accepted, start-up ends. The exception is when
        // showLogin found no user table and disabled the scheduler; Kelvane then goes on in the
        // disabled state.
        if (LoginDialogAtStart(options.SkipLoginScreenWhenStarted, m_serviceMode) && !showLogin() &&
            m_state != SchedulerState::Disabled)
            return false; // Cancel ends Kelvane at once
        if (!options.L234I.empty()) {
            // Fills the rights when the login was skipped, and takes the stored password.
            try {
                LoadUserRights(user.userId, user);
            } catch (const std::exception&) {
            }
        }
    }
    showOperator();
    m_schedule->showSelectedItemInfo(); // with the commands the user may use

    // If any of these steps throws, the steps after it are skipped, one message is shown, and
    // start-up still returns true.
    try {
        m_title = TitleHold(AppDir(), kApplicationTitle);
        m_runStart = RecordRunStart();
        if (m_channel) {
            const int fd = m_channel->listen();
            if (fd >= 0) {
                m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
                connect(m_notifier, &QSocketNotifier::activated, this, &MainWindow::onSocketActivated);
            }
        }
        // These messages are queued, so they run only after startup() has returned and the event
        // loop is running. 2027 hides the window and its tray icon, and 2029 minimises the window.
        if (m_serviceMode)
            QMetaObject::invokeMethod(
                this, [this] { handleMessage(QStringLiteral("2027")); }, Qt::QueuedConnection);
        if (options.StartSchedMinimized == "Y")
            QMetaObject::invokeMethod(
                this, [this] { handleMessage(QStringLiteral("2029")); }, Qt::QueuedConnection);
        if (options.StartInStealth == "Y") {
            QMetaObject::invokeMethod(
                this, [this] { handleMessage(QStringLiteral("2027")); }, Qt::QueuedConnection);
            m_startedInStealth = true;
        }
        // Locking goes through setMainWindowLocked, so the list and the command states follow at
        // once.
        if (options.StartSchedInLockedMode == "Y")
            setMainWindowLocked(true);
    } catch (const std::exception&) {
        MessageBoxes::information(this, QStringLiteral("Error While setting options during startup"));
    }
    return true;
}

// Service mode and a stealth start both keep the window hidden at start.
bool MainWindow::showAtStart() const {
    return !m_serviceMode && !m_startedInStealth;
}

void MainWindow::applyCaption() {
    setWindowTitle(q(MainCaption(m_serviceMode)));
}

QString MainWindow::warningText() const {
    return m_schedule->warningText();
}

QString MainWindow::clockText() const {
    return m_clock->text();
}

void MainWindow::updateClock() {
    m_clock->setText(q(FormatDateTime(CurrentDisplayFormats().dateClock, Now())));
}

void MainWindow::armDueTimer() {
    // Checks at :00, :10, :20 ... of each minute (a little after, to be inside the second), so that a due
    // item starts within moments of its minute; measured anew each time, so a moved clock realigns them.
    static const bool unaligned = qEnvironmentVariableIntValue("KELVANE_UNALIGNED_DUE_TIMER") == 1;
    // The environment variable is read once per process. When it is set to 1, the timer simply
    // fires ten seconds after each check.
    if (unaligned) {
        m_timer->start(10000); // for measuring what the alignment gains
        return;
    }
    // Example: if the milliseconds within the ten-second step are 3400, the interval is 10000 −
    // 3400 + 150 = 6750 ms, so the check fires 150 ms past the next step. Every result lies
    // between 151 and 10150 ms.
    const auto ms = static_cast<long long>(UnixNow() * 1000);
    m_timer->start(static_cast<int>(10000 - ms % 10000 + 150));
}

void MainWindow::onTimer() {
    // The timer is re-armed before the check is posted, so a slow check does not push the next one
    // back.
    armDueTimer();
    // The timer only posts the due-check message, so a check always runs from the window's queue.
    QMetaObject::invokeMethod(this, &MainWindow::onDueCheckMessage, Qt::QueuedConnection);
}

void MainWindow::onDueCheckMessage() {
    // A check that opens a dialog runs a nested event loop, in which the timer or message 2028 can
    // start another check. This flag makes that second check return at once.
    if (m_checkBusy)
        return; // a check that opened a dialog is still running
    m_checkBusy = true;
    try {
        updateClock();
        // checkDue calls launchDue for each item it finds due.
        m_schedule->checkDue([this](std::int32_t recNo) { launchDue(recNo); });
    } catch (...) {
        // a failed check is tried again ten seconds later
    }
    // The running states are refreshed after every check that ran, including a failed one.
    m_schedule->updateRunning();
    m_checkBusy = false;
}

void MainWindow::launchDue(std::int32_t recNo) {
    LaunchCheckReport report;
    bool running = false;
    // A non-zero result means the controller program is missing. When running comes back set, no
    // notice is sent, whatever the report says.
    const bool missingController = LaunchController(recNo, false, &report, &running) != 0;
    if (!running && (missingController || !report.ok)) {
        if (missingController)
            report.reasons.emplace_back("its controller program is missing");
        // The record is read only for the notice's title. If reading fails, the notice goes out
        // with the title of a default record.
        TSchedRecord record;
        try {
            SchedItemGet(recNo, record);
        } catch (const std::exception&) {
        }
        sendNotice(recNo, AvoidedRunNotice(recNo, record.TITLE, report));
    }
}

void MainWindow::sendNotice(std::int32_t recNo, const RunNotice& notice) {
    // The throttle may hold back a notice for the same item; only an admitted notice is sent, in
    // the form admit returns.
    if (const auto admitted = m_noticeThrottle.admit(recNo, notice, RunNoticeThrottle::Clock::now()))
        SendRunNotice(*admitted, m_serviceMode);
}

bool MainWindow::launchEnded(const std::string& line) {
    int recNo = 0;
    std::string launch;
    // A line that is not a launch-ended message returns false, so handleMessage tries its next
    // kind.
    if (!parseLaunchEndedMessage(line, recNo, launch))
        return false;
    // A run's program has ended: the user hears of a failure; the panel shows the result.
    if (const auto notice = LaunchProblemNotice(recNo, launch))
        sendNotice(recNo, *notice);
    m_schedule->runEnded(recNo);
    return true;
}

void MainWindow::onSocketActivated() {
    if (!m_channel)
        return;
    // Each line received in one read is handled in order.
    for (const auto& line : m_channel->receive())
        handleMessage(q(line));
}

// Each line is tried against the fixed codes first, then the launch-ended form, the
// options-changed message, the list's own change messages and the stealth toggle; a line that none
// of them takes is ignored. 2024 shows and raises the window, 2025 switches to service mode and
// its caption, 2026 closes without asking, 2027 hides, 2028 runs a due check at once, and 2029
// minimises.
void MainWindow::handleMessage(const QString& line) {
    if (line == QLatin1String("2024")) {
        showNormal();
        raise();
        activateWindow();
    } else if (line == QLatin1String("2025")) {
        m_serviceMode = true;
        MessageBoxes::setServiceMode(true);
        setWindowTitle(q(ServiceCaption(windowTitle().toStdString())));
    } else if (line == QLatin1String("2026")) {
        m_silentClose = true;
        close();
    } else if (line == QLatin1String("2027")) {
        hideAll();
    } else if (line == QLatin1String("2028")) {
        onDueCheckMessage();
    } else if (line == QLatin1String("2029")) {
        showMinimized();
    } else if (launchEnded(line.toStdString())) {
        // told (a failure) and shown (the selected item) there
    } else if (line.toStdString() == OptionsChangedMessage()) {
        // Changed by kelvanectl: the formats and the exit question take effect now, as after the dialog.
        try {
            const TRecSchedOptions options = GetOptions();
            m_exitConfirm = options.SchedExitConfirm;
            SetDisplayFormats(options.NextRunDisplayOption, options.DateAndClockDisplayOption);
        } catch (const std::exception&) {
        }
        // The list is rebuilt so that the new formats show in it.
        m_schedule->refreshList(104);
        updateClock();
    } else if (m_schedule->applyChangeMessage(line.toStdString())) {
        // listed there
    } else if (line == QLatin1String("mor-kelvane")) {
        // The toggle hides a visible window or shows a hidden one, and brings the window to the
        // front when it ends up visible.
        toggleStealth();
        if (isVisible()) {
            raise();
            activateWindow();
        }
    }
}

void MainWindow::toggleStealth() {
    if (isVisible())
        hideAll();
    else
        showNormal();
}

// The tray icon is hidden along with the window, leaving nothing on the desktop. Showing the
// window brings the icon back through showEvent, outside service mode.
void MainWindow::hideAll() {
    hide();
    if (m_tray)
        m_tray->hide();
}

void MainWindow::maxSizeMoveableWindow() {
    if (QScreen* s = screen())
        setGeometry(s->availableGeometry()); // the screen beside the panels and task bars
    showNormal();
}

// The icon in the desktop's tray shows while Kelvane runs visibly; a hidden (stealth) Kelvane hides it too.
void MainWindow::buildTrayIcon() {
    // The theme's kelvane icon is preferred, with the bundled resource as the fallback. The window
    // gets the icon even where no tray exists.
    const QIcon icon = QIcon::fromTheme(QStringLiteral("kelvane"), QIcon(QStringLiteral(":/icons/kelvane.png")));
    setWindowIcon(icon);
    // Without a system tray m_tray stays null, and every later use checks for that.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(icon, this);
    m_tray->setObjectName(QStringLiteral("TrayIcon"));
    m_tray->setToolTip(QString::fromLatin1(kApplicationTitle));
    auto* menu = new QMenu(this);
    menu->addActions({m_actions.showWindow, m_actions.minimize});
    menu->addSeparator();
    menu->addAction(m_actions.exit);
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click toggles between minimised and shown; other activation reasons are
        // ignored here.
        if (reason != QSystemTrayIcon::Trigger)
            return;
        if (isMinimized()) {
            showNormal();
            raise();
            activateWindow();
        } else {
            showMinimized();
        }
    });
}

void MainWindow::showEvent(QShowEvent* event) {
    // In service mode, showing the window never brings the tray icon with it.
    if (m_tray && !m_serviceMode)
        m_tray->show();
    QMainWindow::showEvent(event);
}

void MainWindow::hideEvent(QHideEvent* event) {
    // A minimised window is still running visibly; only a hidden one takes the icon with it.
    if (m_tray && !isMinimized())
        m_tray->hide();
    QMainWindow::hideEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_silentClose) {
        // ConfirmExit decides from the scheduler state, service mode, the lock and the
        // exit-confirm option.
        const ExitDecision decision = ConfirmExit(m_state, m_serviceMode, m_locked, m_exitConfirm);
        // While the scheduler runs normally, the due timer is re-aligned before any question is
        // asked.
        if (m_state == SchedulerState::Normal)
            armDueTimer();
        if (decision == ExitDecision::Refuse) {
            event->ignore();
            return;
        }
        if (decision == ExitDecision::RefuseLocked) {
            MessageBoxes::information(this, QString::fromLatin1(LockedExitMessage()));
            event->ignore();
            return;
        }
        if (decision == ExitDecision::AskExitNotice) {
            bool showAgain = true;
            const auto answer = MessageBoxes::exitNotice(this, showAgain);
            // Unticking the box stores N both for this run and in the settings, so the notice is
            // not shown again. A failure to write the setting is ignored.
            if (!showAgain) {
                m_exitConfirm = "N";
                try {
                    PutSetting("OPTIONS", "SchedExitConfirm", "N");
                } catch (const std::exception&) {
                }
            }
            if (answer != MessageBoxes::Yes) {
                event->ignore();
                return;
            }
        }
    }
    // An orderly end, also when asked to end by message 2026: pack and record, so that only a real crash
    // leaves a run without its end.
    m_timer->stop();
    // The pack runs after the timer has stopped, so no due check can start while it works.
    packScheduleTableWithNotice();
    RecordRunEnd(m_runStart);
    event->accept();
    QCoreApplication::quit(); // also when the window was never shown, as in service mode
}

void MainWindow::packScheduleTableWithNotice() {
    // Shows a frameless, always-on-top notice centred on the primary screen, and runs the pack
    // from a local event loop 500 ms later, so the notice can be painted before the pack starts.
    // The method returns only after the pack has finished.
    QWidget notice(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    notice.setObjectName(QStringLiteral("PackNotice"));
    notice.setStyleSheet(QStringLiteral("#PackNotice { background: #0000c0; }"));
    auto* layout = new QVBoxLayout(&notice);
    auto* label = new QLabel(QStringLiteral("Processing Kelvane Records"), &notice);
    label->setStyleSheet(QStringLiteral("color: yellow; font-weight: bold; font-size: 14pt;"));
    layout->addWidget(label);
    notice.adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen())
        notice.move(s->geometry().center() - notice.rect().center());
    notice.show();
    QEventLoop loop;
    QTimer::singleShot(500, &loop, [&] {
        if (!PackScheduleTable())
            MessageBoxes::information(&notice, QStringLiteral("System Error.  Unable to pack database."));
        loop.quit();
    });
    loop.exec();
    notice.close();
}

void MainWindow::showOperator() {
    m_applicationId->setText(QStringLiteral("Application ID: ") + q(CurrentUser().userId));
}

// Outside the normal state, ConfirmExit refuses a close silently; the warning is shown in the
// list.
void MainWindow::disableScheduler() {
    m_state = SchedulerState::Disabled;
    m_schedule->showWarning(QString::fromLatin1(kSchedulerDisabled));
}

bool MainWindow::showLogin() {
    if (MessageBoxes::headless()) {
        // Nobody could type a password: refuse rather than wait for ever.
        MessageBoxes::information(this, QStringLiteral("Kelvane needs a display to show its login screen. Start it "
                                                       "in service mode (/S:Y), or set the option to start without "
                                                       "the login screen."));
        return false;
    }
    LoginDialog dialog(this);
    // A missing user table disables the scheduler and counts as a refused login.
    if (!dialog.loadUsers()) {
        MessageBoxes::information(this, QString::fromLatin1(kUserTableMissing));
        disableScheduler();
        return false;
    }
    return dialog.exec() == QDialog::Accepted;
}

void MainWindow::logonAsDifferentUser() {
    // A cancelled login keeps the current user and their rights.
    if (!showLogin())
        return;
    showOperator();
    m_schedule->showSelectedItemInfo(); // with the commands the new user may use
}

void MainWindow::showLockDialog() {
    LockDialog dialog(
        m_locked, [this](bool locked) { setMainWindowLocked(locked); }, this);
    dialog.exec();
}

void MainWindow::setMainWindowLocked(bool locked) {
    m_locked = locked;
    m_schedule->setLocked(locked);
    m_schedule->updateRunning();
    updateCommandStates();
}

void MainWindow::showUserMaintenance() {
    UserMaintenanceDialog dialog(this);
    // A user table that cannot be loaded disables the scheduler instead of opening the dialog.
    if (!dialog.load()) {
        disableScheduler();
        return;
    }
    dialog.exec();
}

void MainWindow::showOptions() {
    // The dialog is given m_exitConfirm, the value closeEvent uses to decide whether to ask.
    OptionsDialog dialog(m_exitConfirm, this);
    dialog.exec();
    // OK or Cancel: the list is built again in the display formats now in force.
    m_schedule->refreshList(104);
    updateClock();
}

void MainWindow::toggleHints() {
    // The message for the new state is shown at once, so the user sees whether hints are now on or
    // off.
    MessageBoxes::information(this, ToggleHints());
}

void MainWindow::showOperationInformation() {
    OperationInformationDialog dialog(this);
    dialog.exec();
}

} // namespace kelvane::ui
