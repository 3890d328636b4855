#include "MainWindow.h"

#include "AppPaths.h"
#include "AppSecrets.h"
#include "HelpWindow.h"
#include "MOR002.h"
#include "MessageBoxes.h"
#include "logs/OperationRecords.h"
#include "logs/ui/OperationInformationDialog.h"
#include "settings/DisplayFormats.h"
#include "shell/InstanceChannel.h"
#include "shell/StartupChecks.h"
#include "store/AppSettings.h"
#include "store/RecordNumbering.h"
#include "users/Passwords.h"
#include "users/UserRights.h"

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
#include <QMenuBar>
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

namespace kelvane::ui {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
} // namespace

MainWindow::MainWindow(const CommandLine& commandLine, InstanceChannel* channel, QWidget* parent)
    : QMainWindow(parent), m_commandLine(commandLine), m_channel(channel) {
    setObjectName(QStringLiteral("TFormMORSchedulerMain"));
    m_timer = new QTimer(this);
    m_timer->setInterval(10000); // enabled at the end of start-up
    connect(m_timer, &QTimer::timeout, this, &MainWindow::onTimer);
    buildMenus();
    buildCentralArea();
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

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(stealthAction);
    file->addSeparator();
    file->addAction(exitAction);

    QMenu* info = menuBar()->addMenu(QStringLiteral("&System Info"));
    info->addAction(QStringLiteral("&Startup And Shutdown Info"), this, &MainWindow::showOperationInformation);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->addAction(QStringLiteral("Activate Screen Saver Now"), this,
                     [] { QProcess::startDetached(QStringLiteral("xdg-screensaver"), {QStringLiteral("activate")}); });
    tools->addAction(QStringLiteral("Max Size Moveable Window"), this, &MainWindow::maxSizeMoveableWindow);
    tools->addSeparator();
    auto* toolsStealth = tools->addAction(QStringLiteral("&Stealth Mode (Hide From Desktop)"));
    connect(toolsStealth, &QAction::triggered, this, &MainWindow::toggleStealth);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("Kelvane &Help"), this, [this] { showHelp(QStringLiteral("Contents"), this); });

    m_toolBar = addToolBar(QStringLiteral("Commands"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* stealthButton = m_toolBar->addAction(QStringLiteral("Stealth"), this, &MainWindow::toggleStealth);
    stealthButton->setToolTip(QStringLiteral("Hide Kelvane from the desktop.\nStart Kelvane again to show it."));
    auto* exitButton = m_toolBar->addAction(QStringLiteral("Exit"), this, &QWidget::close);
    exitButton->setToolTip(QStringLiteral("Close Kelvane.\nScheduled items no longer run while it is closed."));
    auto* helpButton =
        m_toolBar->addAction(QStringLiteral("Help"), this, [this] { showHelp(QStringLiteral("Contents"), this); });
    helpButton->setToolTip(QStringLiteral("Display help information about Kelvane."));
}

void MainWindow::buildCentralArea() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    m_warningPanel = new QFrame(central);
    m_warningPanel->setObjectName(QStringLiteral("WarningPanel"));
    m_warningPanel->setStyleSheet(QStringLiteral("#WarningPanel { background: #ffe08a; border: 1px solid #c08000; }"));
    auto* warningLayout = new QHBoxLayout(m_warningPanel);
    m_warning = new QLabel(m_warningPanel);
    m_warning->setWordWrap(true);
    auto* warningOk = new QPushButton(QStringLiteral("OK"), m_warningPanel);
    connect(warningOk, &QPushButton::clicked, m_warningPanel, &QWidget::hide);
    warningLayout->addWidget(m_warning, 1);
    warningLayout->addWidget(warningOk);
    m_warningPanel->hide();
    layout->addWidget(m_warningPanel);

    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("Title"), QStringLiteral("Schedule Type"), QStringLiteral("Next Run")});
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
                                      "Double click an item to view or change it."));
    layout->addWidget(m_grid, 1);

    auto* panel = new QGroupBox(QStringLiteral("Selected Item"), central);
    auto* form = new QFormLayout(panel);
    m_recNo = new QLabel(panel);
    m_author = new QLabel(panel);
    m_command = new QLabel(panel);
    m_command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_preConditions = new QLabel(panel);
    m_description = new QPlainTextEdit(panel);
    m_description->setReadOnly(true);
    m_description->setMaximumHeight(70);
    m_description->setToolTip(QStringLiteral("The description of the selected item."));
    form->addRow(QStringLiteral("Rec No:"), m_recNo);
    form->addRow(QStringLiteral("Author:"), m_author);
    form->addRow(QStringLiteral("Command:"), m_command);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QStringLiteral("Pre-Conditions Exist:"), m_preConditions);
    layout->addWidget(panel);
    setCentralWidget(central);

    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("LabelCurrentTime"));
    m_clock->setToolTip(QStringLiteral("The current date and time, as due items are checked."));
    m_account = new QLabel(QStringLiteral("Workstation Account:"), this);
    m_applicationId = new QLabel(QStringLiteral("Application ID:"), this);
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
    m_lastCheckTime = 0;
    m_recNo->clear();

    TRecSchedOptions options;
    try {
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
    m_timer->start();
    m_checkBusy = false;

    try {
        CalibrateNextRecNo();
    } catch (const std::exception&) {
    }

    TCurrentUser& user = CurrentUser();
    user = TCurrentUser{options.L234I.substr(0, kUserIdLength), options.L234P, {}};
    if (m_serviceMode) {
        user.userId = kAdministrator;
        user.password = HashPassword(serviceModePassword());
        user.rights.fill(true);
    } else if (!options.L234I.empty()) {
        // The last user, as with the login screen skipped.
        try {
            LoadUserRights(options.L234I, user);
        } catch (const std::exception&) {
        }
    }
    m_applicationId->setText(QStringLiteral("Application ID: ") + q(user.userId));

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
            QMetaObject::invokeMethod(this, [this] { handleMessage(QStringLiteral("2027")); }, Qt::QueuedConnection);
        if (options.StartSchedMinimized == "Y")
            QMetaObject::invokeMethod(this, [this] { handleMessage(QStringLiteral("2029")); }, Qt::QueuedConnection);
        if (options.StartInStealth == "Y") {
            QMetaObject::invokeMethod(this, [this] { handleMessage(QStringLiteral("2027")); }, Qt::QueuedConnection);
            m_startedInStealth = true;
        }
    } catch (const std::exception&) {
        MessageBoxes::information(this, QStringLiteral("Error While setting options during startup"));
    }
    return true;
}

bool MainWindow::showAtStart() const { return !m_serviceMode && !m_startedInStealth; }

void MainWindow::applyCaption() { setWindowTitle(q(MainCaption(m_serviceMode))); }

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

QString MainWindow::warningText() const { return m_warningPanel->isVisible() ? m_warning->text() : QString(); }

QString MainWindow::clockText() const { return m_clock->text(); }

void MainWindow::updateClock() { m_clock->setText(q(FormatDateTime(CurrentDisplayFormats().dateClock, Now()))); }

void MainWindow::onTimer() {
    // The timer only posts the due-check message, so a check always runs from the window's queue.
    QMetaObject::invokeMethod(this, &MainWindow::onDueCheckMessage, Qt::QueuedConnection);
}

void MainWindow::onDueCheckMessage() {
    if (m_checkBusy)
        return; // a check that opened a dialog is still running
    m_checkBusy = true;
    try {
        updateClock();
    } catch (...) {
    }
    m_checkBusy = false;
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
        setWindowTitle(q(ServiceCaption(windowTitle().toStdString())));
    } else if (line == QLatin1String("2026")) {
        m_silentClose = true;
        close();
    } else if (line == QLatin1String("2027")) {
        hide();
    } else if (line == QLatin1String("2028")) {
        onDueCheckMessage();
    } else if (line == QLatin1String("2029")) {
        showMinimized();
    } else if (line == QLatin1String("mor-kelvane")) {
        toggleStealth();
        if (isVisible()) {
            raise();
            activateWindow();
        }
    }
}

void MainWindow::toggleStealth() {
    if (isVisible())
        hide();
    else
        showNormal();
}

void MainWindow::maxSizeMoveableWindow() {
    if (QScreen* s = screen())
        setGeometry(s->availableGeometry()); // the screen beside the panels and task bars
    showNormal();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_silentClose) {
        const ExitDecision decision = ConfirmExit(m_state, m_serviceMode, m_locked, m_exitConfirm);
        if (m_state == SchedulerState::Normal)
            m_timer->start();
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

void MainWindow::showOperationInformation() {
    OperationInformationDialog dialog(this);
    dialog.exec();
}

} // namespace kelvane::ui
