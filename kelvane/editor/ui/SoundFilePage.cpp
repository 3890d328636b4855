/*
 * Builds the editor page for the sound played with an item: a path field with a file picker, play
 * and stop buttons for a test, and a choice between playing before the item or while it runs. load
 * copies WAV_FILE and WAV_PLAY from the editor state's record into the controls, and gather reads
 * them back into EditorValues. Each user edit calls markChanged. A test goes through a SoundPlayer
 * child: play starts it and swaps which button is enabled, and the player's ended signal reaches
 * played, which swaps them back and reports a failure using the path kept in m_playing.
 */
#include "SoundFilePage.h"

#include "IniFile.h"
#include "SoundCommand.h"
#include "SoundPlayer.h"
#include "shell/ui/FilePickers.h"
#include "shell/ui/MessageBoxes.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kelvane::ui {

SoundFilePage::SoundFilePage(EditorState& state, QWidget* parent) : EditorPage(state, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Location Of Sound File To Play For Scheduled Item"), this));
    auto* row = new QHBoxLayout;
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("EditWavFilePath"));
    m_path->setMaxLength(255);
    m_path->setToolTip(QStringLiteral("A sound to play when the item runs; leave it empty for none."));
    connect(m_path, &QLineEdit::textEdited, this, [this] { markChanged(); });
    // Leaving the field only warns about a missing file. The text stays as typed, so the path is
    // still gathered.
    connect(m_path, &QLineEdit::editingFinished, this, [this] {
        if (auto message = MissingSoundFileMessage(m_path->text().toStdString()))
            MessageBoxes::information(this, q(*message));
    });
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("ButtonBrowseSound"));
    browse->setToolTip(QStringLiteral("Locate the sound file."));
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString file =
            FilePickers::openFile(this, QStringLiteral("Please Locate And Select A Sound File To Play"), QString(),
                                  QStringLiteral("All Sound Files (*.wav *.rmi *.mid)"));
        // An empty result leaves the field and the changed flag as they were.
        if (!file.isEmpty()) {
            m_path->setText(file);
            markChanged();
        }
    });
    row->addWidget(m_path, 1);
    row->addWidget(browse);
    layout->addLayout(row);

    auto* buttons = new QHBoxLayout;
    m_play = new QPushButton(QStringLiteral("Play Sound File"), this);
    m_play->setObjectName(QStringLiteral("ButtonPlaySound"));
    m_play->setToolTip(QStringLiteral("Listen to the sound."));
    m_stop = new QPushButton(QStringLiteral("Stop Sound File Playing"), this);
    m_stop->setObjectName(QStringLiteral("ButtonStopSound"));
    m_stop->setToolTip(QStringLiteral("Stop the sound."));
    // Stop starts disabled because nothing plays until play succeeds.
    m_stop->setEnabled(false);
    buttons->addWidget(m_play);
    buttons->addWidget(m_stop);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_player = new controller::ui::SoundPlayer(this);
    connect(m_play, &QPushButton::clicked, this, &SoundFilePage::play);
    // Stop goes straight to the player. The buttons change back only in played, when the player
    // emits ended.
    connect(m_stop, &QPushButton::clicked, m_player, &controller::ui::SoundPlayer::stop);
    connect(m_player, &controller::ui::SoundPlayer::ended, this, &SoundFilePage::played);

    auto* when = new QGroupBox(QStringLiteral("When Sound File Plays"), this);
    auto* whenLayout = new QVBoxLayout(when);
    m_before = new QRadioButton(QStringLiteral("Play sound file before scheduled item runs. "), when);
    m_before->setObjectName(QStringLiteral("RadioSoundBefore"));
    m_before->setToolTip(QStringLiteral("The sound plays to its end, then the item starts."));
    m_during = new QRadioButton(QStringLiteral("Play sound file while scheduled item runs.  "), when);
    m_during->setObjectName(QStringLiteral("RadioSoundDuring"));
    m_during->setToolTip(QStringLiteral("The sound plays while the item runs."));
    for (QRadioButton* b : {m_before, m_during}) {
        whenLayout->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this] { markChanged(); });
    }
    layout->addWidget(when);
    layout->addStretch(1);
}

void SoundFilePage::play() {
    const std::string path = m_path->text().toStdString();
    // A path made only of spaces counts as empty, so the user is asked for a file instead of the
    // page trying to open one.
    if (trimmed(path).empty()) {
        MessageBoxes::information(
            this, QStringLiteral("Please provide the location of a sound file before pressing the play button. "));
        return;
    }
    // The player is started only when the file opens. Either failure gives the same message and
    // leaves both buttons as they were.
    if (!SoundFileOpens(path) || !m_player->start(m_path->text())) {
        MessageBoxes::information(this, q(SoundProblemMessage(path)));
        return;
    }
    // The path is kept for played, which may report a failure after the field has been edited
    // again.
    m_playing = path;
    m_play->setEnabled(false);
    m_stop->setEnabled(true);
}

// The player's end arrives as a signal: the window stays live while the sound plays. A player that started
// but could not play (no sound device, a file it cannot read) ends with a failure and says so here.
void SoundFilePage::played(bool ok) {
    m_play->setEnabled(true);
    m_stop->setEnabled(false);
    if (!ok)
        MessageBoxes::information(this, q(SoundProblemMessage(m_playing)));
}

void SoundFilePage::load() {
    m_path->setText(q(m_state.record.WAV_FILE));
    (m_state.record.WAV_PLAY == "b" ? m_before : m_during)->setChecked(true);
}

void SoundFilePage::gather(EditorValues& v) const {
    v.soundFile = m_path->text().toStdString();
    // Only the before button is read, so a page with neither button checked gathers false, the
    // same as while-running.
    v.playBefore = m_before->isChecked();
}

void SoundFilePage::setViewOnly() {
    // Only the path field is painted. The buttons are left as they are.
    paintSilver(m_path);
}

} // namespace kelvane::ui
