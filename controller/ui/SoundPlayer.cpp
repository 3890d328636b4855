/*
 * Wraps one QProcess that runs the sound player command. start() launches it and waits only for it
 * to begin. The process's finished signal becomes ended(played), where a deliberate stop counts as
 * played. playToEnd() builds on start() with a local event loop that waits for ended.
 */
#include "SoundPlayer.h"

#include "SoundCommand.h"

#include <QEventLoop>

namespace kelvane::controller::ui {

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {
    // Player errors reach the controller's stderr; its standard output is discarded.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // m_stopped, set by stop(), makes a terminated player report success rather than failure.
        emit ended(m_stopped || (status == QProcess::NormalExit && code == 0));
    });
}

SoundPlayer::~SoundPlayer() {
    if (playing()) {
        // Disconnecting first keeps ended from being emitted while the owner is being destroyed.
        m_process.disconnect(this);
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool SoundPlayer::start(const QString& file) {
    const std::vector<std::string> argv = SoundPlayerCommand(file.toStdString());
    QStringList arguments;
    // Element 0 is the program and the rest are its arguments.
    for (std::size_t i = 1; i < argv.size(); ++i)
        arguments << QString::fromStdString(argv[i]);
    m_stopped = false;
    m_process.start(QString::fromStdString(argv.front()), arguments);
    // Gives the player up to 5 seconds to start; otherwise the sound counts as not playable.
    return m_process.waitForStarted(5000);
}

bool SoundPlayer::playToEnd(const QString& file) {
    if (!start(file))
        return false;
    bool played = false;
    QEventLoop loop;
    connect(this, &SoundPlayer::ended, &loop, [&](bool ok) {
        played = ok;
        loop.quit();
    });
    // If the player has already exited there is no ended signal left to wait for, so its exit
    // status and code decide.
    if (playing())
        loop.exec();
    else
        played = m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    return played;
}

void SoundPlayer::stop() {
    if (!playing())
        return;
    // Set before terminating so the resulting ended(true) reports a stop, not a failure.
    m_stopped = true;
    m_process.terminate();
    // A player that ignores terminate gets 2 seconds, then is killed.
    if (!m_process.waitForFinished(2000))
        m_process.kill();
}

} // namespace kelvane::controller::ui
