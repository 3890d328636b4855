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
#include "RunStops.h"
#include "Workstation.h"
#include "editor/ui/ItemEditor.h"
#include "engine/ApplicationInfo.h"
#include "engine/ItemCommands.h"
#include "engine/MissedRuns.h"
#include "engine/ui/CalendarView.h"
#include "engine/ui/ItemWindows.h"
#include "engine/ui/ScheduleListModel.h"
#include "logs/GeneralReport.h"
#include "logs/ListExport.h"
#include "logs/OperationLog.h"
#include "logs/OperationRecords.h"
#include "logs/RunNotices.h"
#include "logs/ui/ExportDefinitionDialog.h"
#include "logs/ui/GeneralReportWindow.h"
#include "logs/ui/OperationInformationDialog.h"
#include "logs/ui/RunLogHistoryDialog.h"
#include "settings/DisplayFormats.h"
#include "settings/ui/OptionsDialog.h"
#include "settings/ui/SortOptionsDialog.h"
#include "shell/StartupChecks.h"
#include "store/AppSettings.h"
#include "store/RecordNumbering.h"
#include "store/RestartMarker.h"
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
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstdio>

namespace kelvane::ui {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

MainWindow::MainWindow(const CommandLine& commandLine, InstanceChannel* channel, QWidget* parent)
    : QMainWindow(parent), m_commandLine(commandLine), m_channel(channel) {
    setObjectName(QStringLiteral("TFormMORSchedulerMain"));
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true); // armed at the end of start-up, then after each check
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &MainWindow::onTimer);
    buildMenus();
    buildCentralArea();
    buildTrayIcon();
    resize(1000, 680);
}

MainWindow::~MainWindow() {
    // After a start that replaced the Kelvane service, offer to run the service again.
    if (m_restartServiceOnExit)
        MORLaunchNoWait((AppDir() + "/KVSrvrReStart").c_str(), " ", AppDir().c_str(), 7);
}

void MainWindow::buildMenus() {
    auto* exitAction = new QAction(QStringLiteral("E&xit"), this);
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    auto* stealthAction = new QAction(QStringLiteral("&Stealth Mode (Hide From Desktop)"), this);
    connect(stealthAction, &QAction::triggered, this, &MainWindow::toggleStealth);

    auto* logonAction = new QAction(QStringLiteral("&Logon As Different User"), this);
    logonAction->setObjectName(QStringLiteral("LogonAction"));
    connect(logonAction, &QAction::triggered, this, &MainWindow::logonAsDifferentUser);
    auto* lockAction = new QAction(QStringLiteral("Loc&k Kelvane"), this);
    lockAction->setObjectName(QStringLiteral("LockAction"));
    connect(lockAction, &QAction::triggered, this, &MainWindow::showLockDialog);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(logonAction);
    file->addAction(lockAction);
    file->addAction(stealthAction);
    file->addSeparator();
    file->addAction(exitAction);

    auto itemAction = [this](const char* name, const char* text, const char* tip, void (MainWindow::*slot)()) {
        auto* action = new QAction(QString::fromLatin1(text), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(QString::fromLatin1(tip));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_addAction =
        itemAction("AddAction", "&Add New Scheduled Item", "Define a new scheduled item.", &MainWindow::addItem);
    m_viewAction = itemAction("ViewAction", "&View Or Edit Selected Item Properties",
                              "View or change the properties of the selected item.", &MainWindow::viewSelected);
    m_deleteAction = itemAction("DeleteAction", "&Delete Selected Item", "Delete the selected scheduled item.",
                                &MainWindow::deleteSelected);
    m_suspendAction =
        itemAction("SuspendAction", "Suspe&nd Selected Item",
                   "Suspend the selected item, or resume it when it is suspended.", &MainWindow::suspendSelected);
    m_duplicateAction =
        itemAction("DuplicateAction", "D&uplicate Selected Item",
                   "Make a copy of the selected item under a new record number.", &MainWindow::duplicateSelected);
    m_runAction =
        itemAction("RunAction", "Run\\&Open Selected Item",
                   "Run the selected item now, as a test run; its next run stays as it is.", &MainWindow::runSelected);
    m_docAction = itemAction("DocumentationAction", "Do&cumentation For Selected Item",
                             "Open the documentation file of the selected item.", &MainWindow::documentationOfSelected);
    m_endRestartsAction =
        itemAction("EndRestartsAction", "End Restarts", "Stop the selected item from restarting after its current run.",
                   &MainWindow::endRestartsOfSelected);
    m_stopRunAction = itemAction("StopRunAction", "S&top Run",
                                 "End the running program of the selected item now; it is not restarted.",
                                 &MainWindow::stopRunOfSelected);
    m_logsAction = itemAction("LogsAction", "View Or Edit Selected Item's &Logs",
                              "Show the runs of the selected item: those that started and those that were avoided.",
                              &MainWindow::logsOfSelected);
    m_printAction = itemAction("PrintAction", "&Print Scheduled Items",
                               "Show a report of every property of every scheduled item, to print or copy.",
                               &MainWindow::printItems);
    auto* exportAction =
        itemAction("ExportAction", "&Export Display List Of Schedules",
                   "Save the list as shown (number, title, schedule type, next run) to a text file or a FoxPro table.",
                   &MainWindow::exportList);
    m_actionMenu = menuBar()->addMenu(QStringLiteral("&Action"));
    for (QAction* a : {m_viewAction, m_addAction, m_runAction, m_deleteAction, m_suspendAction, m_duplicateAction,
                       m_docAction, m_logsAction, m_stopRunAction})
        m_actionMenu->addAction(a);
    m_actionMenu->addSeparator();
    m_actionMenu->addAction(m_printAction);
    m_actionMenu->addAction(exportAction);

    m_administrationMenu = menuBar()->addMenu(QStringLiteral("&Administration"));
    m_administrationMenu->setObjectName(QStringLiteral("AdministrationMenu"));
    auto* userIds = m_administrationMenu->addAction(QStringLiteral("User Ids"), this, &MainWindow::showUserMaintenance);
    userIds->setObjectName(QStringLiteral("UserIdsAction"));

    QMenu* info = menuBar()->addMenu(QStringLiteral("&System Info"));
    info->addAction(QStringLiteral("&Startup And Shutdown Info"), this, &MainWindow::showOperationInformation);

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    options->addAction(QStringLiteral("&Options..."), this, &MainWindow::showOptions)
        ->setObjectName(QStringLiteral("OptionsAction"));
    auto* sortAction =
        options->addAction(QStringLiteral("So&rt - Define Sort Order"), this, &MainWindow::showSortOptions);
    sortAction->setObjectName(QStringLiteral("SortAction"));

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    auto* calendarAction =
        tools->addAction(QStringLiteral("Multi-Month &Calendar View"), this, [this] { ShowCalendarView(this); });
    calendarAction->setObjectName(QStringLiteral("CalendarAction"));
    calendarAction->setToolTip(QStringLiteral("Show the months to come with the days on which scheduled items run."));
    tools->addSeparator();
    tools->addAction(QStringLiteral("Activate Screen Saver Now"), this,
                     [] { QProcess::startDetached(QStringLiteral("xdg-screensaver"), {QStringLiteral("activate")}); });
    tools->addAction(QStringLiteral("Max Size Moveable Window"), this, &MainWindow::maxSizeMoveableWindow);
    tools->addSeparator();
    auto* toolsStealth = tools->addAction(QStringLiteral("&Stealth Mode (Hide From Desktop)"));
    connect(toolsStealth, &QAction::triggered, this, &MainWindow::toggleStealth);
    tools->addAction(QStringLiteral("&Lock Scheduler"), this, &MainWindow::showLockDialog);

    QMenu* tutorial = menuBar()->addMenu(QStringLiteral("A&nimated Tutorial"));
    tutorial->setObjectName(QStringLiteral("TutorialMenu"));
    tutorial->addAction(QStringLiteral("&Getting Started Tutorial"), this, [this] { ShowTutorial(this); })
        ->setObjectName(QStringLiteral("TutorialAction"));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("Kelvane &Help"), this, [this] { showHelp(QStringLiteral("Contents"), this); });
    // "DocumentationAction" is the selected item's own document.
    help->addAction(QStringLiteral("Available Kelvane &Documentation"), this, [this] { ShowDocumentationWindow(this); })
        ->setObjectName(QStringLiteral("DocumentationListAction"));
    m_lockedMenus = {file, m_actionMenu, m_administrationMenu, info, help, options, tools, tutorial};

    m_toolBar = addToolBar(QStringLiteral("Commands"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto addTool = [this](const QString& text, QAction* command, bool keep = false) {
        QAction* tool = m_toolBar->addAction(text);
        tool->setObjectName(QStringLiteral("Tool") + text.trimmed().remove(QLatin1Char(' ')));
        if (command) {
            tool->setToolTip(command->toolTip());
            connect(tool, &QAction::triggered, command, &QAction::trigger);
            connect(command, &QAction::changed, this, &MainWindow::updateToolStates);
        }
        m_tools.push_back({tool, command, keep});
        return tool;
    };
    addTool(QStringLiteral("Add"), m_addAction);
    addTool(QStringLiteral("View"), m_viewAction);
    addTool(QStringLiteral("Run"), m_runAction);
    addTool(QStringLiteral("Delete"), m_deleteAction);
    addTool(QStringLiteral("Suspend"), m_suspendAction);
    addTool(QStringLiteral("Doc"), m_docAction);
    addTool(QStringLiteral("Dup"), m_duplicateAction);
    addTool(QStringLiteral("Logs"), m_logsAction);
    addTool(QStringLiteral("Print"), m_printAction);
    addTool(QStringLiteral("Calendar"), calendarAction);
    addTool(QStringLiteral("End Restarts"), m_endRestartsAction, true);
    addTool(QStringLiteral("Stop Run"), m_stopRunAction);
    m_toolBar->addSeparator();
    QAction* sortTool = addTool(QStringLiteral("Sort"), sortAction);
    sortTool->setToolTip(QStringLiteral("Define the order of the scheduled items in the list."));
    QAction* lockTool = addTool(QStringLiteral("Lock"), lockAction, true);
    lockTool->setToolTip(QStringLiteral("Lock or unlock Kelvane with the password you logged in with.\n"
                                        "Scheduled items go on running while Kelvane is locked."));
    QAction* stealthTool = addTool(QStringLiteral("Stealth"), nullptr, true);
    connect(stealthTool, &QAction::triggered, this, &MainWindow::toggleStealth);
    stealthTool->setToolTip(QStringLiteral("Hide Kelvane from the desktop.\nStart Kelvane again to show it."));
    QAction* hintsTool = addTool(QStringLiteral("  Hints  "), nullptr);
    connect(hintsTool, &QAction::triggered, this, &MainWindow::toggleHints);
    hintsTool->setToolTip(QStringLiteral("Switch these pop-up hints off or on."));
    QAction* exitTool = addTool(QStringLiteral("Exit"), nullptr);
    connect(exitTool, &QAction::triggered, this, &QWidget::close);
    exitTool->setToolTip(QStringLiteral("Close Kelvane.\nScheduled items no longer run while it is closed."));
    QAction* helpTool = addTool(QStringLiteral("Help"), nullptr);
    connect(helpTool, &QAction::triggered, this, [this] { showHelp(QStringLiteral("Contents"), this); });
    helpTool->setToolTip(QStringLiteral("Display help information about Kelvane."));
}

void MainWindow::updateToolStates() {
    for (const Tool& t : m_tools)
        t.button->setEnabled((t.keep || !m_locked) && (!t.command || t.command->isEnabled()));
}

void MainWindow::buildCentralArea() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    m_warningPanel = new QFrame(central);
    m_warningPanel->setObjectName(QStringLiteral("WarningPanel"));
    m_warningPanel->setStyleSheet(QStringLiteral("#WarningPanel { background: #ffe08a; border: 1px solid #c08000; }"));
    auto* warningLayout = new QHBoxLayout(m_warningPanel);
    m_warning = TextLabel(m_warningPanel, "WarningText");
    m_warning->setWordWrap(true);
    auto* warningOk = new QPushButton(QStringLiteral("OK"), m_warningPanel);
    connect(warningOk, &QPushButton::clicked, m_warningPanel, &QWidget::hide);
    warningLayout->addWidget(m_warning, 1);
    warningLayout->addWidget(warningOk);
    m_warningPanel->hide();
    layout->addWidget(m_warningPanel);

    m_model = new ScheduleListModel(m_list, this);
    m_grid = new QTableView(central);
    m_grid->setObjectName(QStringLiteral("ScheduleGrid"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setFixedHeight(21);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 380);
    m_grid->setColumnWidth(1, 260);
    m_grid->setToolTip(QStringLiteral("The scheduled items with their schedule type and next run.\n"
                                      "Right click an item for the commands on it."));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, &MainWindow::showGridMenu);
    m_grid->viewport()->installEventFilter(this);
    // selectionChanged comes once the selection holds the clicked row (currentRowChanged comes before it).
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { showSelectedItemInfo(); });
    layout->addWidget(m_grid, 1);

    auto* panel = new QGroupBox(QStringLiteral("Selected Item"), central);
    auto* form = new QFormLayout(panel);
    // The panel shows the item's text as the user typed it.
    m_recNo = TextLabel(panel, "LabelRecNo");
    m_author = TextLabel(panel, "LabelAuthor");
    m_command = TextLabel(panel, "LabelCommand");
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_preConditions = TextLabel(panel, "LabelPreConditions");
    m_description = new QPlainTextEdit(panel);
    m_description->setReadOnly(true);
    m_description->setMaximumHeight(70);
    m_description->setToolTip(QStringLiteral("The description of the selected item."));
    m_zoomButton = new QPushButton(QStringLiteral("Zoom..."), panel);
    m_zoomButton->setToolTip(QStringLiteral("Show the whole description in a window of its own."));
    connect(m_zoomButton, &QPushButton::clicked, this, [this] {
        DescriptionZoom zoom(QString::fromStdString(m_panelDescription), this);
        zoom.exec();
    });
    m_docButton = new QPushButton(QStringLiteral("Doc"), panel);
    m_docButton->setToolTip(m_docAction->toolTip());
    connect(m_docButton, &QPushButton::clicked, this, &MainWindow::documentationOfSelected);
    m_customDatesButton = new QPushButton(QStringLiteral("Custom Dates List"), panel);
    m_customDatesButton->setObjectName(QStringLiteral("ButtonCustomDatesList"));
    m_customDatesButton->setToolTip(QStringLiteral("List the dates and times the selected item runs at."));
    connect(m_customDatesButton, &QPushButton::clicked, this, &MainWindow::customDatesOfSelected);
    m_endRestartsButton = new QPushButton(QStringLiteral("End Restarts"), panel);
    m_endRestartsButton->setToolTip(m_endRestartsAction->toolTip());
    connect(m_endRestartsButton, &QPushButton::clicked, this, &MainWindow::endRestartsOfSelected);
    m_stopRunButton = new QPushButton(QStringLiteral("Stop Run"), panel);
    m_stopRunButton->setObjectName(QStringLiteral("ButtonStopRun"));
    m_stopRunButton->setToolTip(m_stopRunAction->toolTip());
    connect(m_stopRunButton, &QPushButton::clicked, this, &MainWindow::stopRunOfSelected);
    auto* descriptionRow = new QHBoxLayout;
    descriptionRow->addWidget(m_description, 1);
    descriptionRow->addWidget(m_zoomButton, 0, Qt::AlignTop);
    auto* buttonsRow = new QHBoxLayout;
    m_preConditions->setMinimumWidth(m_preConditions->fontMetrics().horizontalAdvance(QStringLiteral("Yes")) + 8);
    buttonsRow->addWidget(m_preConditions);
    buttonsRow->addStretch(1);
    buttonsRow->addWidget(m_docButton);
    buttonsRow->addWidget(m_customDatesButton);
    buttonsRow->addWidget(m_endRestartsButton);
    buttonsRow->addWidget(m_stopRunButton);
    form->addRow(QStringLiteral("Rec No:"), m_recNo);
    form->addRow(QStringLiteral("Author:"), m_author);
    form->addRow(QStringLiteral("Command:"), m_command);
    form->addRow(QStringLiteral("Description"), descriptionRow);
    form->addRow(QStringLiteral("Pre-Conditions Exist:"), buttonsRow);
    m_missedRuns = TextLabel(panel, "LabelMissedRuns");
    m_missedRuns->setToolTip(QStringLiteral("Runs of the item that never started: the PC was off or asleep, or "
                                            "Kelvane was not running."));
    form->addRow(QStringLiteral("Missed Runs:"), m_missedRuns);
    m_lastResult = TextLabel(panel, "LabelLastResult");
    m_lastResult->setToolTip(QStringLiteral("How the item's last tracked run ended, and how many of its runs "
                                            "ended well (exit status 0)."));
    form->addRow(QStringLiteral("Last Result:"), m_lastResult);
    layout->addWidget(panel);
    setCentralWidget(central);

    m_clock = TextLabel(this, "LabelCurrentTime");
    m_clock->setToolTip(QStringLiteral("The current date and time, as due items are checked."));
    m_account = TextLabel(this, "LabelAccount", QStringLiteral("Workstation Account:"));
    m_applicationId = TextLabel(this, "LabelApplicationId", QStringLiteral("Application ID:"));
    statusBar()->addWidget(m_clock, 1);
    statusBar()->addPermanentWidget(m_account);
    statusBar()->addPermanentWidget(m_applicationId);
}

bool MainWindow::startup() {
    if (m_startupRan)
        return false;
    m_startupRan = true;
    clearInformationPanel();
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
    m_dueCheck = DueCheckState{};
    m_recNo->clear();

    TRecSchedOptions options;
    try {
        SyncRunAtPCStartup(AppDir());
        options = GetOptions();
    } catch (const std::exception&) {
        // an unreadable settings table leaves the defaults
    }
    m_exitConfirm = options.SchedExitConfirm;
    m_state = SchedulerState::Normal;
    m_list.ResetScheduleList();
    SetDisplayFormats(options.NextRunDisplayOption, options.DateAndClockDisplayOption);

    updateClock();
    const auto [account, domain] = GetWorkstationAccount();
    m_account->setText(QStringLiteral("Workstation Account: ") + q(domain) + QStringLiteral("\\") + q(account));
    m_dueCheck.previousRunLastCheck = LoadLastDueCheck();
    m_dueCheck.storeLastCheck = [](double unixSeconds) { StoreLastDueCheck(unixSeconds); };
    armDueTimer();
    m_checkBusy = false;

    m_list.sort = LoadSortSettings(ConfigIniPath());
    try {
        CalibrateNextRecNo();
    } catch (const std::exception&) {
        // numbers are issued above every stored item anyway
    }
    refreshList(102); // a table that cannot be read now is read by the due check once it can

    TCurrentUser& user = CurrentUser();
    user = TCurrentUser{options.L234I.substr(0, kUserIdLength), options.L234P, {}};
    if (m_serviceMode) {
        user.userId = kAdministrator;
        user.password = HashPassword(serviceModePassword());
        user.rights.fill(true);
    } else {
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
        m_administrationMenu->menuAction()->setEnabled(AdministrationAllowed(user));
    }
    showOperator();
    showSelectedItemInfo();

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
        if (options.StartSchedInLockedMode == "Y")
            setMainWindowLocked(true);
    } catch (const std::exception&) {
        MessageBoxes::information(this, QStringLiteral("Error While setting options during startup"));
    }
    return true;
}

bool MainWindow::showAtStart() const {
    return !m_serviceMode && !m_startedInStealth;
}

void MainWindow::applyCaption() {
    setWindowTitle(q(MainCaption(m_serviceMode)));
}

void MainWindow::clearInformationPanel() {
    m_author->clear();
    m_command->clear();
    m_description->clear();
    m_preConditions->setText(QStringLiteral("No"));
}

void MainWindow::showWarning(const QString& text) {
    m_warning->setText(text);
    m_warningPanel->show();
}

QString MainWindow::warningText() const {
    return m_warningPanel->isHidden() ? QString() : m_warning->text();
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
    if (unaligned) {
        m_timer->start(10000); // for measuring what the alignment gains
        return;
    }
    const auto ms = static_cast<long long>(UnixNow() * 1000);
    m_timer->start(static_cast<int>(10000 - ms % 10000 + 150));
}

void MainWindow::onTimer() {
    armDueTimer();
    // The timer only posts the due-check message, so a check always runs from the window's queue.
    QMetaObject::invokeMethod(this, &MainWindow::onDueCheckMessage, Qt::QueuedConnection);
}

void MainWindow::onDueCheckMessage() {
    if (m_checkBusy)
        return; // a check that opened a dialog is still running
    m_checkBusy = true;
    try {
        updateClock();
        const DueCheckResult result =
            RunDueCheck(m_list, m_dueCheck, Now(), UnixNow(), [this](std::int32_t recNo) { launchDue(recNo); });
        if (result.refresh.tableUnavailable)
            tableUnavailable();
        else if (result.reloaded)
            tableAvailable();
        if (!result.dispatched.empty() || result.late || result.reloaded || result.missedRuns > 0)
            listChanged();
    } catch (...) {
        // a failed check is tried again ten seconds later
    }
    updateStopRun();
    m_checkBusy = false;
}

// Runs start and end without the window knowing: Stop Run follows at each check.
void MainWindow::updateStopRun() {
    bool running = false;
    if (const int index = selectedEntry(); index > 0 && m_list.entry(index).recNo > 0) {
        try {
            running = ActiveRunCount(AppDir(), m_list.entry(index).recNo) > 0;
        } catch (const std::exception&) {
        }
    }
    m_stopRunAction->setEnabled(running && !m_locked);
    m_stopRunButton->setEnabled(running && !m_locked);
}

void MainWindow::launchDue(std::int32_t recNo) {
    LaunchCheckReport report;
    bool running = false;
    const bool missingController = LaunchController(recNo, false, &report, &running) != 0;
    if (!running && (missingController || !report.ok)) {
        if (missingController)
            report.reasons.emplace_back("its controller program is missing");
        TSchedRecord record;
        try {
            SchedItemGet(recNo, record);
        } catch (const std::exception&) {
        }
        sendNotice(recNo, AvoidedRunNotice(recNo, record.TITLE, report));
    }
}

void MainWindow::sendNotice(std::int32_t recNo, const RunNotice& notice) {
    if (const auto admitted = m_noticeThrottle.admit(recNo, notice, RunNoticeThrottle::Clock::now()))
        SendRunNotice(*admitted, m_serviceMode);
}

bool MainWindow::launchEnded(const std::string& line) {
    int recNo = 0;
    std::string launch;
    if (!parseLaunchEndedMessage(line, recNo, launch))
        return false;
    // A run's program has ended: the user hears of a failure; the panel shows the result.
    if (const auto notice = LaunchProblemNotice(recNo, launch))
        sendNotice(recNo, *notice);
    // Only the selected item's result is on show.
    if (const int index = selectedEntry(); index > 0 && m_list.entry(index).recNo == recNo)
        showSelectedItemInfo();
    return true;
}

void MainWindow::onSocketActivated() {
    if (!m_channel)
        return;
    for (const auto& line : m_channel->receive())
        handleMessage(q(line));
}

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
        refreshList(104);
        updateClock();
    } else if (const int hidden = m_list.itemsNotShown(); applyChange(line)) {
        listChanged();
        if (m_list.lastRefreshFailed()) {
            m_dueCheck.reloadPending = true; // the change is listed once the table can be read again
            tableUnavailable();
        } else if (m_list.itemsNotShown() > hidden) {
            showItemsNotShown();
        }
    } else if (line == QLatin1String("mor-kelvane")) {
        toggleStealth();
        if (isVisible()) {
            raise();
            activateWindow();
        }
    }
}

bool MainWindow::applyChange(const QString& line) {
    try {
        return ApplyChangeMessage(m_list, line.toStdString());
    } catch (const std::exception&) {
        m_dueCheck.reloadPending = true;
        return true;
    }
}

void MainWindow::refreshList(int code, const std::vector<std::int32_t>& recNos) {
    RefreshResult result;
    try {
        result = m_list.RefreshScheduleList(code, recNos);
    } catch (const std::exception&) {
        result.tableUnavailable = true;
    }
    if (result.tableUnavailable) {
        m_dueCheck.reloadPending = true; // the due check reloads the list as soon as the table is back
        tableUnavailable();
    }
    listChanged();
    if (result.itemsNotShown > 0)
        showItemsNotShown();
}

void MainWindow::showItemsNotShown() {
    if (m_list.itemsNotShown() <= 0)
        return;
    showWarning(QStringLiteral("The list holds %1 scheduled items; %2 further item(s) are not shown and do "
                               "not run.")
                    .arg(ScheduleList::kMaxItems)
                    .arg(m_list.itemsNotShown()));
}

void MainWindow::tableUnavailable() {
    if (m_tableWarning)
        return; // said once per outage; the due check goes on trying
    m_tableWarning = true;
    showWarning(QString::fromLatin1(kTableUnavailable));
    if (MessageBoxes::headless()) {
        WriteOperationLog(std::string("mainscreen^RefreshScheduleList^^") + kTableUnavailable);
        std::fprintf(stderr, "kelvane: %s\n", kTableUnavailable);
    }
}

void MainWindow::tableAvailable() {
    if (!m_tableWarning)
        return;
    m_tableWarning = false;
    if (m_warning->text() == QString::fromLatin1(kTableUnavailable))
        m_warningPanel->hide();
    if (MessageBoxes::headless())
        std::fprintf(stderr, "kelvane: the table of schedules can be read again; scheduling goes on\n");
}

void MainWindow::listChanged() {
    const int selected = selectedEntry();
    const std::int32_t recNo = selected ? m_list.entry(selected).recNo : -1;
    m_model->listChanged();
    // The selection follows its item to wherever the sort put it.
    const int at = recNo > 0 ? m_list.FindListEntry(recNo) : -1;
    if (at > 0)
        m_grid->selectRow(at - 1);
    showSelectedItemInfo();
}

void MainWindow::selectEntry(int index) {
    if (index >= 1 && index <= m_list.count())
        m_grid->selectRow(index - 1);
    else
        m_grid->clearSelection();
    showSelectedItemInfo();
}

int MainWindow::selectedEntry() const {
    const auto rows = m_grid->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return 0;
    const int index = rows.first().row() + 1;
    return index <= m_list.count() ? index : 0;
}

void MainWindow::showSelectedItemInfo() {
    const int index = selectedEntry();
    SelectedItemInfo info;
    try {
        info = ShowSelectedItemInfo(m_list, index, CurrentUser());
    } catch (const std::exception&) {
        info.hasItem = index > 0;
    }
    m_recNo->setText(q(info.recNo));
    m_author->setText(q(info.author));
    m_command->setText(q(info.command));
    m_panelDescription = info.description;
    m_description->setPlainText(q(info.description));
    m_preConditions->setText(q(info.preConditions));
    m_missedRuns->setText(q(info.missedRuns));
    m_lastResult->setText(q(info.lastResult));
    m_zoomButton->setEnabled(info.zoomEnabled);
    for (QAction* a : {m_viewAction, m_runAction, m_deleteAction, m_suspendAction, m_duplicateAction, m_logsAction})
        a->setEnabled(info.hasItem);
    m_docAction->setEnabled(info.docEnabled);
    m_docButton->setEnabled(info.docEnabled);
    m_customDatesButton->setEnabled(info.customDatesEnabled);
    m_endRestartsAction->setEnabled(info.endRestartsEnabled);
    m_endRestartsButton->setEnabled(info.endRestartsEnabled);
    // Stopping a run is an item command: a locked window offers none.
    m_stopRunAction->setEnabled(info.stopEnabled && !m_locked);
    m_stopRunButton->setEnabled(info.stopEnabled && !m_locked);
}

void MainWindow::showGridMenu(const QPoint& position) {
    const QModelIndex index = m_grid->indexAt(position);
    if (index.isValid())
        selectEntry(index.row() + 1);
    QMenu menu(this);
    menu.addAction(m_viewAction);
    menu.addAction(m_addAction);
    menu.addAction(m_runAction);
    auto* suspend = menu.addAction(QStringLiteral("Suspe&nd"));
    suspend->setEnabled(m_suspendAction->isEnabled());
    connect(suspend, &QAction::triggered, m_suspendAction, &QAction::trigger);
    for (QAction* a :
         {m_deleteAction, m_duplicateAction, m_docAction, m_logsAction, m_endRestartsAction, m_stopRunAction})
        menu.addAction(a);
    menu.exec(m_grid->viewport()->mapToGlobal(position));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A double click on an item opens it; on an empty row it adds a new one.
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonDblClick && !m_locked) {
        const QModelIndex index = m_grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index.isValid() && index.row() < m_list.count()) {
            selectEntry(index.row() + 1);
            viewSelected();
        } else {
            addItem();
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::addItem() {
    std::int32_t recNo = 0;
    if (const int code = ItemEditor::AddScheduledItem(this, &recNo))
        refreshList(code, {recNo});
}

void MainWindow::viewSelected() {
    const int index = selectedEntry();
    if (!index) {
        MessageBoxes::information(this, q(NoSelectionMessage(ItemCommand::ViewEdit)));
        return;
    }
    const std::int32_t recNo = m_list.entry(index).recNo;
    if (const int code = ItemEditor::EditScheduledItem(recNo, this))
        refreshList(code, {recNo});
    else
        showSelectedItemInfo();
}

std::optional<std::int32_t> MainWindow::permittedSelection(ItemCommand command) {
    const int index = selectedEntry();
    if (!index) {
        MessageBoxes::information(this, q(NoSelectionMessage(command)));
        return std::nullopt;
    }
    const std::int32_t recNo = m_list.entry(index).recNo;
    std::string author;
    try {
        SchedItemGetAuthor(recNo, author);
    } catch (const std::exception&) {
    }
    if (auto refusal = AccessRefusal(CurrentUser(), command, author)) {
        MessageBoxes::information(this, q(*refusal));
        return std::nullopt;
    }
    return recNo;
}

void MainWindow::logsOfSelected() {
    const auto recNo = permittedSelection(ItemCommand::ViewLogs);
    if (!recNo)
        return;
    ShowRunLogHistory(*recNo, this);
}

void MainWindow::printItems() {
    ShowGeneralReport(kAllItems, this);
}

void MainWindow::exportList() {
    ExportScheduleList(ListExportRows(m_list), this);
}

void MainWindow::suspendSelected() {
    const int index = selectedEntry();
    if (!index)
        return;
    const std::int32_t recNo = m_list.entry(index).recNo;
    const bool suspending = m_list.entry(index).activeFlag != "N";
    try {
        SuspendOrResume(m_list, recNo);
    } catch (const std::exception& e) {
        commandFailed(suspending ? "suspended" : "resumed", e);
    }
    if (m_list.lastRefreshFailed())
        m_dueCheck.reloadPending = true; // resumed, but its next run is computed once the table is back
    listChanged();
}

void MainWindow::commandFailed(const char* what, const std::exception& cause) {
    MessageBoxes::information(this, q(ItemCommandFailure(what, cause)));
}

void MainWindow::customDatesOfSelected() {
    const int index = selectedEntry();
    if (!index)
        return;
    std::vector<std::pair<std::string, std::string>> rows;
    try {
        rows = CustomRunDateRows(m_list.entry(index).recNo);
    } catch (const std::exception& e) {
        commandFailed("read", e);
        return;
    }
    CustomDatesBrowse browse(rows, this);
    browse.exec();
}

void MainWindow::deleteSelected() {
    const int index = selectedEntry();
    if (!index) {
        MessageBoxes::information(this, q(NoSelectionMessage(ItemCommand::Delete)));
        return;
    }
    std::string author;
    try {
        SchedItemGetAuthor(m_list.entry(index).recNo, author);
    } catch (const std::exception&) {
    }
    if (auto refusal = AccessRefusal(CurrentUser(), ItemCommand::Delete, author)) {
        MessageBoxes::information(this, q(*refusal));
        return;
    }
    // The item confirmed is the one deleted, wherever the list has moved it while the question was open.
    const std::int32_t recNo = m_list.entry(index).recNo;
    QString question = q(ConfirmItemDeletionText(m_list.entry(index).title));
    question.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (MessageBoxes::question(this, QStringLiteral("Confirm Deletion Of Selected Item"), question) !=
        MessageBoxes::Yes)
        return;
    try {
        DeleteListedItem(m_list, recNo);
    } catch (const std::exception& e) {
        listChanged();
        if (m_list.FindListEntry(recNo) < 0) // the item is gone; only some of what belonged to it stays
            MessageBoxes::information(this, QStringLiteral("The scheduled item was deleted, but not everything that "
                                                           "belonged to it could be removed: ") +
                                                QString::fromUtf8(e.what()));
        else
            commandFailed("deleted", e);
        return;
    }
    clearInformationPanel();
    m_grid->clearSelection();
    listChanged();
}

void MainWindow::duplicateSelected() {
    const int index = selectedEntry();
    if (!index)
        return;
    const std::int32_t original = m_list.entry(index).recNo;
    std::int32_t copy = 0;
    try {
        copy = DuplicateListedItem(m_list, original, m_panelDescription);
    } catch (const std::exception& e) {
        commandFailed("duplicated", e);
        return;
    }
    listChanged();
    showItemsNotShown();
    MessageBoxes::information(this, q(DuplicatedMessage(original, copy)));
}

void MainWindow::documentationOfSelected() {
    const int index = selectedEntry();
    if (!index)
        return;
    try {
        OpenDocumentation(m_list.entry(index).recNo);
    } catch (const std::exception& e) {
        commandFailed("read", e);
    }
}

void MainWindow::runSelected() {
    const auto selected = permittedSelection(ItemCommand::Test);
    if (!selected)
        return;
    const std::int32_t recNo = *selected;
    LaunchCheckReport report;
    bool running = false;
    try {
        if (LaunchController(recNo, true, &report, &running) != 0)
            MessageBoxes::information(this, QStringLiteral("The item could not be started: its controller program is "
                                                           "missing.  See the operation log."));
        else if (running)
            MessageBoxes::information(this, QStringLiteral("The item was not started: a run of it is still active."));
        else if (!report.ok || !report.reasons.empty()) {
            QString why;
            for (const auto& reason : report.reasons)
                why += (why.isEmpty() ? QString() : QStringLiteral("; ")) + q(reason);
            if (!why.isEmpty())
                MessageBoxes::information(this, QStringLiteral("The item was not started: ") + why);
        }
    } catch (const std::exception& e) {
        commandFailed("started", e);
    }
    m_list.RefreshScheduleList(3); // a test run leaves the next run as it is
}

void MainWindow::endRestartsOfSelected() {
    const int index = selectedEntry();
    if (!index)
        return;
    const std::int32_t recNo = m_list.entry(index).recNo;
    if (MessageBoxes::question(this, QStringLiteral("Kelvane"), QString::fromLatin1(kEndRestartsQuestion)) !=
        MessageBoxes::Yes)
        return;
    bool ended = false;
    try {
        ended = EndRestarts(recNo);
    } catch (const std::exception&) {
    }
    if (ended) {
        showSelectedItemInfo();
        MessageBoxes::information(this, QString::fromLatin1(kRestartsEnded));
    } else {
        MessageBoxes::information(this, QString::fromLatin1(kRestartsNotEnded));
    }
}

void MainWindow::stopRunOfSelected() {
    // Whoever may start an item may stop it.
    const auto selected = permittedSelection(ItemCommand::Test);
    if (!selected)
        return;
    const std::int32_t recNo = *selected;
    if (MessageBoxes::question(this, QStringLiteral("Kelvane"), QString::fromLatin1(kStopRunQuestion)) !=
        MessageBoxes::Yes)
        return;
    StopRunOutcome outcome;
    try {
        // A short wait: most programs end at once on SIGTERM; the window does not wait for the others.
        outcome = StopItemRun(recNo, CurrentUser().userId, std::chrono::milliseconds(1500));
    } catch (const std::exception& e) {
        commandFailed("stopped", e);
        return;
    }
    showSelectedItemInfo();
    MessageBoxes::information(this, q(StopRunMessage(recNo, outcome)));
}

void MainWindow::toggleStealth() {
    if (isVisible())
        hideAll();
    else
        showNormal();
}

// Stealth: the window and its tray icon go, a minimised window too.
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
    const QIcon icon = QIcon::fromTheme(QStringLiteral("kelvane"), QIcon(QStringLiteral(":/icons/kelvane.png")));
    setWindowIcon(icon);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(icon, this);
    m_tray->setObjectName(QStringLiteral("TrayIcon"));
    m_tray->setToolTip(QString::fromLatin1(kApplicationTitle));
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("&Show Kelvane"), this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    menu->addAction(QStringLiteral("&Minimize"), this, &QWidget::showMinimized);
    menu->addSeparator();
    menu->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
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
        const ExitDecision decision = ConfirmExit(m_state, m_serviceMode, m_locked, m_exitConfirm);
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
    packScheduleTableWithNotice();
    RecordRunEnd(m_runStart);
    event->accept();
    QCoreApplication::quit(); // also when the window was never shown, as in service mode
}

void MainWindow::packScheduleTableWithNotice() {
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

void MainWindow::disableScheduler() {
    m_state = SchedulerState::Disabled;
    showWarning(QString::fromLatin1(kSchedulerDisabled));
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
    if (!dialog.loadUsers()) {
        MessageBoxes::information(this, QString::fromLatin1(kUserTableMissing));
        disableScheduler();
        return false;
    }
    return dialog.exec() == QDialog::Accepted;
}

void MainWindow::logonAsDifferentUser() {
    if (!showLogin())
        return;
    m_administrationMenu->menuAction()->setEnabled(AdministrationAllowed(CurrentUser()) && !m_locked);
    showOperator();
    showSelectedItemInfo();
}

void MainWindow::showLockDialog() {
    LockDialog dialog(
        m_locked, [this](bool locked) { setMainWindowLocked(locked); }, this);
    dialog.exec();
}

void MainWindow::setMainWindowLocked(bool locked) {
    m_locked = locked;
    m_grid->setEnabled(!locked);
    for (QMenu* menu : m_lockedMenus)
        menu->menuAction()->setEnabled(!locked);
    if (!locked)
        m_administrationMenu->menuAction()->setEnabled(AdministrationAllowed(CurrentUser()));
    updateStopRun();
    updateToolStates();
}

void MainWindow::showUserMaintenance() {
    UserMaintenanceDialog dialog(this);
    if (!dialog.load()) {
        disableScheduler();
        return;
    }
    dialog.exec();
}

void MainWindow::showOptions() {
    OptionsDialog dialog(m_exitConfirm, this);
    dialog.exec();
    // OK or Cancel: the list is built again in the display formats now in force.
    refreshList(104);
    updateClock();
}

void MainWindow::showSortOptions() {
    SortOptionsDialog dialog(
        m_list.sort, [this](const SortSettings& s) { applySortSettings(s); }, this);
    dialog.exec();
}

void MainWindow::applySortSettings(const SortSettings& settings) {
    m_list.sort = settings;
    try {
        SaveSortSettings(ConfigIniPath(), settings);
    } catch (const std::exception& e) {
        MessageBoxes::information(this, q(e.what()));
    }
    m_list.SortScheduleList();
    listChanged();
}

void MainWindow::toggleHints() {
    MessageBoxes::information(this, ToggleHints());
}

void MainWindow::showOperationInformation() {
    OperationInformationDialog dialog(this);
    dialog.exec();
}

} // namespace kelvane::ui
