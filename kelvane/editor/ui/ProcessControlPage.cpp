/*
 * Edits how a run is controlled: its time limit, how its window shows, tracking, several instances
 * and the grace window for missed runs. The time-limit box takes digits only, and this is held in
 * two places. eventFilter stops non-digit keys before they reach the box, and the textEdited
 * handler strips non-digits from pasted text; both tell the user with the same message. load()
 * fills the controls from the shared record and gather() reads them into EditorValues.
 * presetDisplayOption lets a caller pick the display choice for a new command and remembers that
 * command in m_command, so that Defaults can repeat the choice.
 */
#include "ProcessControlPage.h"

#include "IniFile.h"
#include "engine/MissedRuns.h"
#include "shell/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {

// The position of each entry is the index stored in SHOWOPTS. load() accepts only 0 to 5, the six
// entries here, and gather() passes the index back as is.
const char* const kShowOptions[] = {
    "Display As A Normal Active Window",        "Display As A Normal Non Active Window",
    "Display As A Minimized And Active Window", "Display As A Minimized Non Active Window",
    "Display As A Maximized Active Window",     "Do Not Display Window.  Run Hidden.  "};

// Notes wrap so that long text does not widen the page.
QLabel* note(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

ProcessControlPage::ProcessControlPage(EditorState& state, QWidget* parent) : EditorPage(state, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_maxSeconds = new QLineEdit(this);
    m_maxSeconds->setObjectName(QStringLiteral("EditMaxSecondsAllowedToRun"));
    m_maxSeconds->setMaxLength(11);
    m_maxSeconds->setToolTip(QStringLiteral("After this many seconds a run is stopped; 0 for no limit."));
    // This page sees the box's key presses before the box does; see eventFilter.
    m_maxSeconds->installEventFilter(this);
    connect(m_maxSeconds, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Pasted text goes through the same filter as typing: only digits stay.
        if (!IsDigitsOnly(text.toStdString())) {
            MessageBoxes::information(this, QString::fromLatin1(kDigitsOnlyMessage));
            // Keeps only the ASCII digits, in their order. For example, pasted "1a2 3" becomes
            // "123".
            QString digits;
            for (QChar c : text)
                if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                    digits += c;
            // setText does not emit textEdited, so replacing the text here does not run this
            // handler again.
            m_maxSeconds->setText(digits);
        }
        // Called for every edit, including one that was stripped down to nothing.
        markChanged();
    });
    form->addRow(QStringLiteral("Maximum seconds allowed for item to run:"), m_maxSeconds);
    form->addRow(note("Note:  A value of 0 indicates no time limit.", this));
    m_show = new QComboBox(this);
    m_show->setObjectName(QStringLiteral("ComboBoxShowOptions"));
    m_show->setToolTip(QStringLiteral("How the item's window shows when it runs."));
    for (const char* option : kShowOptions)
        m_show->addItem(QString::fromLatin1(option));
    // activated fires only on a user choice. The setCurrentIndex calls in load(),
    // presetDisplayOption and Defaults therefore mark nothing by themselves, which is why Defaults
    // calls markChanged itself.
    connect(m_show, &QComboBox::activated, this, [this] { markChanged(); });
    form->addRow(QStringLiteral("How The Scheduled Item Is To Be Displayed When It Runs:"), m_show);
    form->addRow(note("Note:  Items displayed as Active windows may consume more CPU than other tasks.  Active "
                      "windows may be needed for apps that receive macro keystrokes.",
                      this));
    layout->addLayout(form);

    m_track = new QCheckBox(QStringLiteral("Track scheduled item from start of run till end.  Required for complete "
                                           "log information."),
                            this);
    m_track->setObjectName(QStringLiteral("CheckBoxTrack"));
    m_track->setToolTip(QStringLiteral("Wait for the item to end, for its end time, time limit and restarts."));
    m_multiple = new QCheckBox(QStringLiteral("Allow Kelvane to run multiple instances of scheduled item."), this);
    m_multiple->setObjectName(QStringLiteral("CheckBoxMultipleInstances"));
    m_multiple->setToolTip(QStringLiteral("Start the item again while an earlier run still goes on."));
    m_grace =
        new QCheckBox(QStringLiteral("Use Grace Delay Startup (GDS) when scheduled item misses its start time."), this);
    m_grace->setObjectName(QStringLiteral("CheckBoxGrace"));
    m_grace->setToolTip(QStringLiteral("Start the item a few minutes late when its minute was missed."));
    layout->addWidget(m_track);
    layout->addWidget(
        note("Note:  If Kelvane's utility launcher appears to get stuck or will not exit after launching "
             "your scheduled item then you should try unchecking this option.  Removing this option tells "
             "Kelvane to not wait for your task to exit.  The drawback in doing this is that you will not "
             "get a completion time recorded in the logged run of your scheduled item. Additionally, you "
             "will not be able to use the task RESTART option if do not have this item checked.",
             this));
    layout->addWidget(m_multiple);
    m_graceMinutes = new QSpinBox(this);
    m_graceMinutes->setObjectName(QStringLiteral("SpinGraceMinutes"));
    // The box can't hold 0 or anything above kMaxGraceMinutes, so gather() always passes a value
    // in that range.
    m_graceMinutes->setRange(1, kMaxGraceMinutes);
    m_graceMinutes->setSuffix(QStringLiteral(" minutes"));
    m_graceMinutes->setToolTip(QStringLiteral("How late a missed run may still start: after the PC slept or "
                                              "Kelvane was not running,\nthe last run missed within this window "
                                              "starts once (5 minutes unless you choose)."));
    // valueChanged also fires on setValue, which is why load() blocks the box's signals while it
    // sets the value.
    connect(m_graceMinutes, &QSpinBox::valueChanged, this, [this] { markChanged(); });
    // The minutes follow every toggle of the grace box, including setChecked from load() and
    // Defaults.
    connect(m_grace, &QCheckBox::toggled, m_graceMinutes, &QWidget::setEnabled);
    auto* graceRow = new QHBoxLayout;
    graceRow->addWidget(m_grace);
    graceRow->addWidget(new QLabel(QStringLiteral("Grace window:"), this));
    graceRow->addWidget(m_graceMinutes);
    graceRow->addStretch(1);
    layout->addLayout(graceRow);
    for (QCheckBox* c : {m_track, m_multiple, m_grace})
        connect(c, &QCheckBox::clicked, this, [this] { markChanged(); });
    auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
    defaults->setObjectName(QStringLiteral("ButtonDefaults"));
    defaults->setToolTip(QStringLiteral("Put back the usual settings of this page."));
    connect(defaults, &QPushButton::clicked, this, [this] {
        // Uses the command last set by load() or presetDisplayOption, so Defaults picks the same
        // display choice a fresh command would get.
        m_show->setCurrentIndex(PresetDisplayOption(m_command.toStdString()));
        m_maxSeconds->setText(QStringLiteral("0"));
        // setChecked on the grace box emits toggled when its state changes, which enables the
        // minutes as well.
        for (QCheckBox* c : {m_track, m_multiple, m_grace})
            c->setChecked(true);
        m_graceMinutes->setValue(kDefaultGraceMinutes);
        // Marked even when every control already held its default value, so pressing Defaults
        // always counts as a change.
        markChanged();
    });
    layout->addWidget(defaults, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

bool ProcessControlPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_maxSeconds && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // A key with no text, or with a first character below 32, counts as a control key and
        // passes. For example, Backspace and Return pass, while "a" is stopped.
        const bool control = text.isEmpty() || text.at(0).unicode() < 32;
        const bool allowed = control || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Delete ||
                             key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Up ||
                             key->key() == Qt::Key_Down || (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9);
        if (!allowed) {
            MessageBoxes::information(this, QString::fromLatin1(kDigitsOnlyMessage));
            return true; // the character never reaches the box
        }
    }
    // Any other event, or any event of another object, goes to the base filter unchanged.
    return EditorPage::eventFilter(watched, event);
}

void ProcessControlPage::presetDisplayOption(const QString& command) {
    m_command = command;
    m_show->setCurrentIndex(PresetDisplayOption(command.toStdString()));
}

void ProcessControlPage::load() {
    const TSchedRecord& r = m_state.record;
    m_command = q(r.COMMAND);
    m_maxSeconds->setText(QString::number(r.MAXRUNTIME));
    // A blank SHOWOPTS means option 0. For example, "4" selects the maximized active window, while
    // "9" or "-1" fall back to 0 through the range check below.
    const int option = trimmed(r.SHOWOPTS).empty() ? 0 : std::atoi(r.SHOWOPTS.c_str());
    m_show->setCurrentIndex(option >= 0 && option < 6 ? option : 0);
    m_track->setChecked(r.TRACK_ITEM);
    m_multiple->setChecked(r.MULT_INST);
    m_grace->setChecked(r.GDS_USED);
    {
        // Blocked so that loading does not reach markChanged through valueChanged.
        const QSignalBlocker block(m_graceMinutes);
        m_graceMinutes->setValue(GraceWindowMinutes(r.GDSMINUTES));
    }
    // Set explicitly because setChecked emits toggled only when the state actually changes. A
    // disabled grace box also keeps the minutes disabled.
    m_graceMinutes->setEnabled(r.GDS_USED && m_grace->isEnabled());
}

void ProcessControlPage::gather(EditorValues& v) const {
    // A blank limit goes out as "0", which the note on the page describes as no limit.
    v.maxSecondsText = m_maxSeconds->text().isEmpty() ? std::string("0") : m_maxSeconds->text().toStdString();
    v.displayOption = m_show->currentIndex();
    v.track = m_track->isChecked();
    v.multipleInstances = m_multiple->isChecked();
    v.grace = m_grace->isChecked();
    v.graceMinutes = m_graceMinutes->value();
}

} // namespace kelvane::ui
