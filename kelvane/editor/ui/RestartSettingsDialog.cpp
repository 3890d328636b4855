/*
 * Edits how an item restarts after it ends: not at all, a given number of times, or without limit.
 * It also holds the pause between runs and an optional stop date and time. The constructor builds
 * the controls and fills them from RestartValuesFromRecord for the current time. updateControls
 * then shows only the controls that RestartControlsFor allows for the chosen option and stop
 * check. saveClicked collects the controls into RestartValues and runs SaveRestartSettings inside
 * InItemDraft. A refusal puts focus on the control the result names, warnings are shown one by
 * one, and the dialog closes only when the save went through.
 */
#include "RestartSettingsDialog.h"

#include "editor/RestartSettings.h"
#include "shell/ui/HelpWindow.h"
#include "shell/ui/Hints.h"
#include "shell/ui/MessageBoxes.h"
#include "store/ItemDraft.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kelvane::ui {

namespace {

QDate pickerDate(TDateTime value) {
    // Only the year, month and day of the decoded value are used.
    const DateParts p = DecodeDateTime(value);
    return QDate(p.year, p.month, p.day);
}

QTime pickerTime(TDateTime value) {
    // Only the hour and minute are kept, to match the hh:mm display; saveClicked encodes the same
    // two parts.
    const DateParts p = DecodeDateTime(value);
    return QTime(p.hour, p.minute);
}

// Blank boxes show "0", as the values they stand for.
void zeroWhenBlank(QLineEdit* box) {
    // Trimmed first, so a box holding only spaces also becomes "0".
    if (box->text().trimmed().isEmpty())
        box->setText(QStringLiteral("0"));
}

} // namespace

RestartSettingsDialog::RestartSettingsDialog(std::int32_t recNo, TSchedRecord& record, EditorMode mode, QWidget* parent)
    : QDialog(parent), m_recNo(recNo), m_record(record), m_mode(mode) {
    setWindowTitle(QStringLiteral("Restart Settings"));
    setObjectName(QStringLiteral("RestartSettingsDialog"));
    auto* layout = new QVBoxLayout(this);

    // Each radio's id is its RestartChoice cast to int, so checkedId() can be cast straight back
    // in updateControls and saveClicked.
    m_choice = new QButtonGroup(this);
    struct Choice {
        RestartChoice id;
        const char* name;
        const char* text;
        const char* hint;
    };
    // The array order sets only the order on screen; the ids, not the positions, tie each radio to
    // its choice.
    const Choice choices[] = {
        {RestartChoice::DoNotRestart, "RadioNoRestart", "Do not restart scheduled item",
         "Choose this to run your scheduled item\nonce each time it is due, without restarts."},
        {RestartChoice::SpecifiedNumber, "RadioSpecifiedRestarts", "Restart scheduled item a specified number of times",
         "Choose this to start your scheduled item\nagain after it ends, until it has run\nthe number of times given "
         "below."},
        {RestartChoice::Unlimited, "RadioUnlimitedRestarts", "Restart scheduled item an unlimited number of times",
         "Choose this to start your scheduled item\nagain every time it ends, until the restarts\nare ended from the "
         "main window or the\nstop date below is reached."},
    };
    for (const Choice& c : choices) {
        auto* radio = new QRadioButton(QString::fromLatin1(c.text), this);
        radio->setObjectName(QString::fromLatin1(c.name));
        radio->setToolTip(QString::fromLatin1(c.hint));
        m_choice->addButton(radio, static_cast<int>(c.id));
        layout->addWidget(radio);
    }

    auto* boxes = new QGridLayout;
    m_secondsLabel = new QLabel(QStringLiteral("Total seconds to pause between restarts"), this);
    m_secondsLabel->setObjectName(QStringLiteral("LabelPauseSeconds"));
    m_seconds = new QLineEdit(this);
    // The object name comes from a shared constant, so the control name in a refused save's result
    // can find this box through findChild.
    m_seconds->setObjectName(QString::fromLatin1(kRestartSecondsControl));
    m_seconds->setToolTip(QStringLiteral("Type the number of seconds to wait after\nyour scheduled item ends "
                                         "before it is\nstarted again."));
    m_numberLabel = new QLabel(QStringLiteral("Specified number of times to restart the scheduled item"), this);
    m_numberLabel->setObjectName(QStringLiteral("LabelRestartCount"));
    m_number = new QLineEdit(this);
    // Named from a shared constant for the same findChild lookup on a refused save.
    m_number->setObjectName(QString::fromLatin1(kRestartNumberControl));
    m_number->setToolTip(QStringLiteral("Type the total number of times your\nscheduled item is to run, the first "
                                        "run\nincluded."));
    m_secondsLabel->setBuddy(m_seconds);
    m_numberLabel->setBuddy(m_number);
    boxes->addWidget(m_secondsLabel, 0, 0);
    boxes->addWidget(m_seconds, 0, 1);
    boxes->addWidget(m_numberLabel, 1, 0);
    boxes->addWidget(m_number, 1, 1);
    layout->addLayout(boxes);

    m_stopOn = new QCheckBox(
        QStringLiteral("Use a date and time to stop scheduled item from restarting an unlimited number of times "),
        this);
    m_stopOn->setObjectName(QStringLiteral("CheckUseStopDate"));
    m_stopOn->setToolTip(QStringLiteral("Check this box to stop the restarts at\nthe date and time given below."));
    m_stopLine = new QLabel(QStringLiteral("or from reaching a specified total restart count"), this);
    m_stopLine->setObjectName(QStringLiteral("LabelStopLine"));
    layout->addWidget(m_stopOn);
    layout->addWidget(m_stopLine);

    // The date and time sit on one panel so that updateControls can show or hide them together.
    m_stopPanel = new QWidget(this);
    m_stopPanel->setObjectName(QStringLiteral("PanelStop"));
    auto* panel = new QHBoxLayout(m_stopPanel);
    m_stopDate = new QDateEdit(m_stopPanel);
    m_stopDate->setObjectName(QStringLiteral("DateStop"));
    m_stopDate->setCalendarPopup(true);
    m_stopDate->setToolTip(QStringLiteral("The date on which the restarts stop."));
    m_stopTime = new QTimeEdit(m_stopPanel);
    m_stopTime->setObjectName(QStringLiteral("TimeStop"));
    m_stopTime->setDisplayFormat(QStringLiteral("hh:mm"));
    m_stopTime->setToolTip(QStringLiteral("The time of day at which the restarts stop;\nno restart begins after it."));
    auto* dateLabel = new QLabel(QStringLiteral("Stop date:"), m_stopPanel);
    dateLabel->setBuddy(m_stopDate);
    auto* timeLabel = new QLabel(QStringLiteral("Stop time:"), m_stopPanel);
    timeLabel->setBuddy(m_stopTime);
    panel->addWidget(dateLabel);
    panel->addWidget(m_stopDate);
    panel->addWidget(timeLabel);
    panel->addWidget(m_stopTime);
    panel->addStretch();
    layout->addWidget(m_stopPanel);

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("ButtonSave"));
    save->setDefault(true);
    save->setToolTip(QStringLiteral("Press this button to save your settings."));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->setToolTip(QStringLiteral("Press this button to close this window\nwithout saving."));
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("ButtonHelp"));
    help->setToolTip(QStringLiteral("Press this button to read about\nrestart settings."));
    auto* hints = new QPushButton(QStringLiteral("Hints"), this);
    hints->setObjectName(QStringLiteral("ButtonHints"));
    hints->setToolTip(QStringLiteral("Press this button to switch these\npop-up hints off or on."));
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addWidget(hints);
    layout->addLayout(buttons);

    // Now() is passed in, so the values shown can depend on the current time. The controls are
    // filled from this result, not read from the record directly.
    const RestartValues shown = RestartValuesFromRecord(record, Now());
    // button() returns null for an id with no radio, in which case no radio starts checked.
    if (QAbstractButton* b = m_choice->button(static_cast<int>(shown.choice)))
        b->setChecked(true);
    m_seconds->setText(QString::fromStdString(shown.secondsText));
    m_number->setText(QString::fromStdString(shown.numberText));
    zeroWhenBlank(m_seconds);
    zeroWhenBlank(m_number);
    m_stopOn->setChecked(shown.stopOn);
    m_stopDate->setDate(pickerDate(shown.stopDate));
    m_stopTime->setTime(pickerTime(shown.stopTime));
    // Run once by hand before the signals are connected, so the first layout matches the loaded
    // choice.
    updateControls();

    // idToggled fires both for the radio turned off and for the one turned on. Acting only on
    // checked runs the update once per switch.
    connect(m_choice, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            updateControls();
    });
    // The stop check changes which stop controls belong on screen, so it runs the same update.
    connect(m_stopOn, &QCheckBox::toggled, this, &RestartSettingsDialog::updateControls);
    connect(save, &QPushButton::clicked, this, &RestartSettingsDialog::saveClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { showHelp(QStringLiteral("Restart_Settings"), this); });
    connect(hints, &QPushButton::clicked, this, [this] { MessageBoxes::information(this, ToggleHints()); });
}

void RestartSettingsDialog::updateControls() {
    // Cast back from the radio's id; see where the ids are assigned in the constructor.
    const auto choice = static_cast<RestartChoice>(m_choice->checkedId());
    const RestartControls shown = RestartControlsFor(choice, m_stopOn->isChecked());
    m_secondsLabel->setVisible(shown.seconds);
    m_seconds->setVisible(shown.seconds);
    m_numberLabel->setVisible(shown.number);
    m_number->setVisible(shown.number);
    m_stopOn->setVisible(shown.stopCheck);
    m_stopLine->setVisible(shown.stopCheck);
    m_stopPanel->setVisible(shown.stopPanel);
}

void RestartSettingsDialog::saveClicked() {
    // Blanks become "0" before the text is read, so SaveRestartSettings never gets empty text for
    // these two boxes.
    zeroWhenBlank(m_seconds);
    zeroWhenBlank(m_number);
    RestartValues values;
    values.choice = static_cast<RestartChoice>(m_choice->checkedId());
    values.secondsText = m_seconds->text().toStdString();
    values.numberText = m_number->text().toStdString();
    values.stopOn = m_stopOn->isChecked();
    const QDate date = m_stopDate->date();
    const QTime time = m_stopTime->time();
    // The date and the time are encoded separately, each from its own picker.
    values.stopDate = EncodeDate(date.year(), date.month(), date.day());
    values.stopTime = EncodeTime(time.hour(), time.minute());

    // The dialog's mode goes in with the values, so the same input may be handled differently in
    // each mode.
    const RestartSaveResult result =
        InItemDraft(m_recNo, [&] { return SaveRestartSettings(m_recNo, m_record, m_mode, values); });
    if (!result.saved) {
        MessageBoxes::information(this, QString::fromStdString(result.message));
        // The control is looked up by the object name the result gives. If no child has that name,
        // focus stays where it was.
        if (auto* refused = findChild<QWidget*>(QString::fromStdString(result.control)))
            refused->setFocus();
        return;
    }
    // Warnings do not stop the save; each one is shown in its own box before the dialog closes.
    for (const std::string& warning : result.warnings)
        MessageBoxes::information(this, QString::fromStdString(warning));
    accept();
}

} // namespace kelvane::ui
