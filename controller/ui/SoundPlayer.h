#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

namespace kelvane::controller::ui {

// Plays a sound file through the sound player command (ControllerRun's SoundPlayerCommand), which plays
// through the desktop's sound service and ends with the sound.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;

    // Starts playing in the background; false when the player cannot be started. `ended` follows.
    bool start(const QString& file);
    // Plays to the end (the window keeps painting meanwhile); false when the sound could not be played.
    bool playToEnd(const QString& file);
    // Stops a sound that is playing; `ended` follows with true.
    void stop();
    bool playing() const { return m_process.state() != QProcess::NotRunning; }

signals:
    // The sound is over: played to its end or stopped (true), or the player failed (false).
    void ended(bool played);

private:
    QProcess m_process;
    bool m_stopped = false;
};

} // namespace kelvane::controller::ui
