#pragma once

#include "ControllerRun.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace kelvane::controller::ui {

class ControllerPrompts;
class SoundPlayer;

// TFormMain: carries out one run of one item, then closes. It starts minimised; on its second tick it
// reads the profile, asks for confirmation when the item wants it, plays the item's sound and dispatches
// the command; on a later tick it closes, unless a sound still plays in the background.
class ControllerWindow : public QWidget {
    Q_OBJECT
public:
    ControllerWindow(QString appDir, QString recordNumber, ControllerPrompts& prompts, QWidget* parent = nullptr);
    ~ControllerWindow() override;

    // Starts the timer; the run follows on the second tick.
    void start();
    int ticks() const { return m_ticks; }
    bool finished() const { return m_finished; }
    // 0, or kFailedRunStatus after a run that failed (its problem is in the operation log).
    int exitStatus() const { return m_exitStatus; }
    QPushButton* stopMusicButton() const { return m_stopMusic; }
    // Seconds the notice about a missing working folder stays up before the controller ends.
    static constexpr int kNoticeSeconds = 8;

signals:
    void runDone();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void tick();
    void performRun();
    void playSound(const ControllerProfile& profile);
    void dispatch(const ControllerProfile& profile);
    // Runs `work` on a worker thread while this window keeps answering (Stop Music, repaint).
    void runInBackground(const std::function<void()>& work);
    // Records the problem, tells it, and marks the controller's exit status.
    void failRun(const std::string& problem);
    void soundEnded(bool played);
    void finish();

    QString m_appDir, m_recordNumber;
    int m_recNo = 0;
    ControllerPrompts& m_prompts;
    QTimer m_timer;
    int m_ticks = 0;
    int m_osFamily = 1000;
    int m_exitStatus = 0;
    bool m_soundGiven = false, m_playBefore = false, m_running = false, m_soundOver = false, m_finished = false;
    QString m_soundFile;
    SoundPlayer* m_player = nullptr;
    QPushButton* m_stopMusic = nullptr;
    QLabel* m_label = nullptr;
};

} // namespace kelvane::controller::ui
