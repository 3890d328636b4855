/*
 * Drives a single run from a one-second QTimer. On the second tick the window reads the profile
 * and honours a stop request or a refused confirmation. It then starts the item's sound and
 * dispatches by command kind, handing long launches to a worker thread while a nested event loop
 * keeps the window live. Closing happens once, through finish(), either on a later tick or when a
 * background sound ends. closeEvent refuses to close while a worker runs. Failures set the exit
 * status that main returns.
 */
#include "ControllerWindow.h"

#include "ControllerPrompts.h"
#include "MOR002.h"
#include "RunFiles.h"
#include "RunStops.h"
#include "SoundPlayer.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <unistd.h>

namespace kelvane::controller::ui {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

ControllerWindow::ControllerWindow(QString appDir, QString recordNumber, ControllerPrompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint),
      m_appDir(std::move(appDir)), m_recordNumber(std::move(recordNumber)), m_prompts(prompts) {
    // A record number that is not a number gives 0.
    m_recNo = m_recordNumber.trimmed().toInt();
    setWindowTitle(q(ControllerCaption(m_recordNumber.toStdString())));
    setObjectName(QStringLiteral("TFormMain"));
    auto* layout = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->hide();
    m_stopMusic = new QPushButton(QString::fromLatin1(kStopMusicCaption), this);
    m_stopMusic->hide();
    layout->addWidget(m_label);
    layout->addWidget(m_stopMusic);
    resize(280, 90);

    // Linux counts as the NT family.
    m_osFamily = MORGetOperatingSystemVer() == 2 ? 2000 : 1000;
    m_player = new SoundPlayer(this);
    // Background sounds report their end through soundEnded; Stop Music only stops the player, and
    // the end arrives through the same signal.
    connect(m_player, &SoundPlayer::ended, this, &ControllerWindow::soundEnded);
    connect(m_stopMusic, &QPushButton::clicked, m_player, &SoundPlayer::stop);
    // One-second ticks: the run starts about two seconds after start(), and the earliest close is
    // about three.
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &ControllerWindow::tick);
}

ControllerWindow::~ControllerWindow() = default;

void ControllerWindow::start() {
    m_ticks = 0;
    m_playBefore = false;
    m_timer.start();
}

void ControllerWindow::tick() {
    ++m_ticks;
    // The timer is stopped during the run because dialogs and runInBackground spin nested event
    // loops; a live timer would re-enter tick() there.
    if (m_ticks == 2) {
        m_timer.stop();
        performRun();
        // A stop, a refusal or a failure may already have closed the window; restarting the timer
        // would then tick a closed window.
        if (m_finished)
            return;
        m_timer.start();
    }
    // Without a sound, or with a sound played before the run, the third tick closes (tick 1 idle,
    // tick 2 run, tick 3 finish). A background sound keeps the controller open until soundEnded or
    // performRun ends it.
    if (m_ticks >= 3 && (m_playBefore || !m_soundGiven))
        finish();
}

void ControllerWindow::performRun() {
    // The description is read separately, sized by the profile's descSize.
    const ControllerProfile profile = ReadControllerProfile(m_appDir.toStdString(), m_recNo);
    m_soundGiven = profile.soundGiven();
    const std::string description = ReadDescription(m_appDir.toStdString(), m_recNo, profile.descSize);
    // Stopped while it waited to start, or while it was being confirmed: nothing is launched.
    auto stopped = [this] {
        // Checked twice, before and after confirmation, because the user may take any time to
        // answer and a stop may arrive meanwhile.
        if (!RunStopRequested(m_appDir.toStdString(), m_recNo))
            return false;
        m_soundGiven = false;
        // The stop consumes the run: its profile, description and simple run list are removed so
        // nothing is left to launch.
        DeleteProfile(m_appDir.toStdString(), m_recNo);
        ::unlink(runfiles::description(m_appDir.toStdString(), m_recNo).c_str());
        ::unlink(runfiles::simpleRunList(m_appDir.toStdString(), m_recNo).c_str());
        finish();
        return true;
    };
    if (stopped())
        return;
    if (profile.mustConfirm() && !m_prompts.confirmLaunch(this, q(profile.title), q(profile.command), q(description))) {
        m_soundGiven = false; // nothing plays: the run ends here
        finish();
        return;
    }
    if (stopped())
        return;
    // Must be set before playSound, which picks blocking or background play from it.
    m_playBefore = profile.playBefore();
    if (m_soundGiven)
        playSound(profile);
    // Nothing a run meets may escape the timer's slot: that would end the controller without a word.
    try {
        dispatch(profile);
    } catch (const std::exception& e) {
        failRun(e.what());
    } catch (...) {
        failRun("an unexpected failure");
    }
    // Emitted whether the run succeeded, failed or launched nothing.
    emit runDone();
    // A background sound that ended during the run ends the controller now that the run is over.
    if (m_soundGiven && !m_playBefore && m_soundOver)
        finish();
}

void ControllerWindow::playSound(const ControllerProfile& profile) {
    m_soundFile = q(profile.wavFile);
    // The message is built up front because three failure paths below share it.
    const QString problem = q(SoundProblemMessage(profile.wavFile));
    // An unreadable file sets m_soundOver so the check at the end of performRun closes the
    // controller; otherwise nothing would, since tick 3 waits while m_soundGiven is true.
    if (!SoundFileOpens(profile.wavFile)) {
        m_prompts.information(this, problem);
        m_soundOver = true;
        return;
    }
    if (m_playBefore) {
        // Blocks until the sound ends, so the command starts only after it; tick 3 then closes, so
        // no m_soundOver is needed here.
        if (!m_player->playToEnd(m_soundFile))
            m_prompts.information(this, problem);
        return;
    }
    if (!m_player->start(m_soundFile)) {
        m_prompts.information(this, problem);
        m_soundOver = true;
        return;
    }
    // Only a background sound gets the button; soundEnded hides it again.
    m_stopMusic->show();
}

void ControllerWindow::soundEnded(bool played) {
    if (m_playBefore)
        return; // playToEnd reports on its own
    m_stopMusic->hide();
    // A stop counts as played, so only a player failure is reported.
    if (!played)
        m_prompts.information(this, q(SoundProblemMessage(m_soundFile.toStdString())));
    m_soundOver = true;
    // Ending during a run would leave its log line half written and let a second run start; the run's
    // end closes the controller instead.
    if (!m_running && m_ticks >= 2)
        finish();
}

// Each command kind decides for itself whether the profile is deleted and whether the run counts
// as failed.
void ControllerWindow::dispatch(const ControllerProfile& profile) {
    const std::string appDir = m_appDir.toStdString();
    switch (const CommandKind kind = CommandKindOf(profile.command)) {
    case CommandKind::Shutdown:
    case CommandKind::ShutdownForce:
    case CommandKind::Restart:
    case CommandKind::RestartForce:
        // The OS family from the constructor (2000 or 1000) picks how the power command is issued.
        RunPowerCommand(kind, m_osFamily, appDir, m_recNo);
        break;
    case CommandKind::Popup:
        try {
            PreparePopupProfile(appDir, m_recNo);
            // The lambda captures by reference; this is sound because runInBackground does not
            // return until the work has ended.
            runInBackground([&] { LaunchAndWait(appDir, m_recNo); });
        } catch (const std::exception&) {
            // A popup that cannot be prepared is only reported; the exit status stays 0.
            m_prompts.information(this, QString::fromLatin1(kProblemMessage));
        }
        break;
    case CommandKind::Print: {
        const PrintOutcome outcome = PrintFromList(appDir, m_recNo);
        if (!outcome.problem.empty()) {
            DeleteProfile(appDir, m_recNo);
            failRun(outcome.problem);
        } else if (outcome.completed) {
            // With no problem and not completed, the profile is kept.
            DeleteProfile(appDir, m_recNo);
        }
        break;
    }
    case CommandKind::Monitor: {
        const MonitorOutcome outcome = CheckMonitoredFiles(
            appDir, m_recNo, [this] { m_prompts.information(this, QString::fromLatin1(kProblemMessage)); });
        if (outcome.changed > 0)
            m_prompts.changeReport(this, q(ChangeReportText(outcome.reportPath)));
        ::unlink(outcome.reportPath.c_str());
        DeleteProfile(appDir, m_recNo);
        if (!outcome.problem.empty())
            failRun(outcome.problem);
        break;
    }
    case CommandKind::CloseApps:
        if (const std::string problem = CloseApplications(appDir, m_recNo); !problem.empty())
            failRun(problem);
        break;
    case CommandKind::Missing:
        // Nothing is dispatched; the run just ends on the next tick.
        break;
    case CommandKind::Ordinary:
        if (const auto problem = EnterWorkingDirectory(profile.workingDirectory, profile.title)) {
            // Nothing runs; the notice closes by itself so that the controller does not stay open.
            m_prompts.timedNotice(this, q(*problem), kNoticeSeconds);
            DeleteProfile(appDir, m_recNo);
            break;
        }
        runInBackground([&] { LaunchAndWait(appDir, m_recNo); });
        break;
    }
}

void ControllerWindow::failRun(const std::string& problem) {
    // Set first, so the status holds even if recording or notifying goes wrong.
    m_exitStatus = kFailedRunStatus;
    RecordRunFailure(m_appDir.toStdString(), m_recNo, problem);
    // Closes by itself, so that the controller does not stay open for an answer.
    m_prompts.timedNotice(this, QStringLiteral("The run of item %1 failed: %2").arg(m_recNo).arg(q(problem)),
                          kNoticeSeconds);
}

void ControllerWindow::runInBackground(const std::function<void()>& work) {
    // While set, closeEvent ignores closes, and soundEnded leaves closing to the end of the run.
    m_running = true;
    // The local loop keeps this window painting and its Stop Music button working while the worker
    // runs.
    QEventLoop loop;
    QThread* thread = QThread::create(work);
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // The finished signal can arrive before the thread has fully returned; waiting makes the
    // delete safe.
    thread->wait();
    delete thread;
    m_running = false;
}

void ControllerWindow::finish() {
    // finish() can be reached more than once; for example, stopping the player below may emit
    // ended and lead back here through soundEnded.
    if (m_finished)
        return;
    m_finished = true;
    m_timer.stop();
    m_player->stop();
    // With quit-on-last-window-closed set, closing this window ends the event loop in main.
    close();
}

void ControllerWindow::closeEvent(QCloseEvent* event) {
    // The run must come to its end: its log line and the guard against a second run depend on it.
    if (m_running) {
        event->ignore();
        return;
    }
    // Also covers a close from the title bar, so later ticks and finish() do nothing.
    m_finished = true;
    m_timer.stop();
    event->accept();
}

} // namespace kelvane::controller::ui
